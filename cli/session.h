#pragma once

#include "cli/ctl.h"
#include "link/link.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavik {

class QtSerialControl;
enum class SearchOutcome;

// The global options, read before the command, their numbers already checked.
struct CtlOptions {
    QString port = QStringLiteral("COM1"); // COM1..COM4 or a device path
    std::optional<qint32> baud;            // empty: the command's default
    int address = 0;                       // the module address, 0..255
    QString trace;                         // the wire trace's file; empty: no trace
};

// A session with the module as the command line sees it: one link on the chosen port, the
// address box standing for --address.
class CtlSession : public LinkHost {
public:
    explicit CtlSession(const CtlOptions &options);
    ~CtlSession() override;

    // Checks the port and opens the trace, before anything is sent; prints why and gives false
    // when either is unusable. A trace that cannot be written later on tells so once and makes
    // the exit status not 0 (outputFailed); the exchange goes on.
    bool valid() const;

    Link &link() { return *m_link; }
    QString addressText() const override { return QString::number(m_options.address); }
    bool mainWindowVisible() const override { return !m_hidden; }
    // The start-up search waits as briefly as it does behind the splash window.
    void setSearching(bool on) { m_hidden = on; }

    CtlReporter reporter;

private:
    CtlOptions m_options;
    std::unique_ptr<Link> m_link;
    QtSerialControl *m_control = nullptr;
    bool m_hidden = false;
    bool m_valid = true;
};

// The start-up search on the session's port, its lines printed as the splash window shows them
// (quiet: only a failure, on standard error), and the exit status for how it ended.
SearchOutcome search(CtlSession &session, bool quiet);
int searchStatus(SearchOutcome outcome);

// For commands that talk to the module: when --baud was not given, runs the start-up search and
// sets the rate it ended on. False (with the exit status in *status) when the search failed.
bool settleBaud(CtlSession &session, const CtlOptions &options, int *status);

// Runs exchange on a session with the module at the options' port once the rate is settled;
// gives the exchange's exit status, or the session's or the search's when those fail first.
int withModule(const CtlOptions &options, const std::function<int(CtlSession &)> &exchange);

// withModule for one exchange of the core, its outcome the exit status (outcomeStatus).
int withExchange(const CtlOptions &options,
                 const std::function<Outcome(Link &, Reporter &)> &exchange);

} // namespace tavik
