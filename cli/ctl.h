#pragma once

#include "common/reporter.h"
#include "image/bmpimage.h"
#include "link/link.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

namespace tavik {

class QtSerialControl;

// Exit statuses of tavikctl.
inline constexpr int ExitOk = 0;
inline constexpr int ExitModule = 1; // the module answered wrongly or not at all
inline constexpr int ExitUsage = 2;  // bad usage or bad input

QTextStream &out();
QTextStream &err();

// The global options, read before the command.
struct CtlOptions {
    QString port = QStringLiteral("COM1"); // COM1..COM4 or a device path
    QString baud;                          // empty: the command's default
    QString address = QStringLiteral("0"); // read like the main window's address box
    QString trace;                         // the wire trace's file; empty: no trace
};

// Reporter for the command line: messages go to standard error.
class CtlReporter : public Reporter {
public:
    void message(const QString &text) override;
};

// A session with the module as the command line sees it: one link on the chosen port, the
// address box standing for --address.
class CtlSession : public LinkHost {
public:
    explicit CtlSession(const CtlOptions &options);
    ~CtlSession() override;

    // Checks the options; prints why and gives false when they are unusable.
    bool valid() const;

    Link &link() { return *m_link; }
    QString addressText() const override { return m_options.address; }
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

// A bitmap loaded as the chooser's OK loads it; a refused file's message goes to standard error.
std::optional<BmpImage> loadBitmap(const QString &path);

// Writes bytes to the file name names, whole or not at all (writeFileWhole); a device or a FIFO
// (/dev/stdout) is written in place. On failure prints why on standard error, with the system's
// own reason, and gives false.
bool writeOutputFile(const QString &name, const QByteArray &bytes);

// Standard output flushed and checked at the end of a command: a command that succeeded but
// whose output could not be written (a full device, a closed pipe) fails with ExitUsage and a
// message. Gives the exit status to end with.
int finishOutput(int status);

int ctlPorts(const CtlOptions &options, const QStringList &args);
int ctlProbe(const CtlOptions &options, const QStringList &args);
int ctlSearch(const CtlOptions &options, const QStringList &args);

// For commands that talk to the module: when --baud was not given, runs the start-up search and
// sets the rate it ended on. False (with the exit status in *status) when the search failed.
bool settleBaud(CtlSession &session, const CtlOptions &options, int *status);

// Runs exchange on a session with the module at the options' port once the rate is settled;
// gives the exchange's exit status, or the session's or the search's when those fail first.
int withModule(const CtlOptions &options, const std::function<int(CtlSession &)> &exchange);

// The exit status for how an exchange ended: a value refused before anything was sent is bad
// input, a module that answered wrongly or not at all is the module's failure.
int outcomeStatus(Outcome outcome);

} // namespace tavik
