#include "cli/session.h"

#include "cli/commandline.h"
#include "link/qtserialcontrol.h"
#include "link/wiretrace.h"
#include "startup/devicesearch.h"

#include <QDir>
#include <QRegularExpression>

namespace tavik {

namespace {

// Prints the search's lines as the splash window would show them.
class PrintingSearchView final : public SearchView {
public:
    explicit PrintingSearchView(bool quiet)
        : m_quiet(quiet)
    {
    }
    // Every status line on standard output; when the search only settles the rate for another
    // command, just the failure, on standard error.
    void setStatus(const QString &text) override
    {
        if (!m_quiet)
            out() << text << Qt::endl;
        else if (text == QLatin1String(NotFoundText))
            messageLine() << text << Qt::endl;
    }
    void setWaitLine(const QString &) override {}
    void enableModuleButtons() override {}
    void setPortCaption(const QString &) override {}
    void showError(const QString &text) override { messageLine() << text << Qt::endl; }

private:
    bool m_quiet;
};

} // namespace

SearchOutcome search(CtlSession &session, bool quiet)
{
    PrintingSearchView view(quiet);
    session.setSearching(true);
    const SearchOutcome outcome = runsearch(session.link(), view);
    session.setSearching(false);
    return outcome;
}

int searchStatus(SearchOutcome outcome)
{
    switch (outcome) {
    case SearchOutcome::Found:
        return ExitOk;
    case SearchOutcome::NotFound:
        return ExitModule;
    case SearchOutcome::Error:
    case SearchOutcome::Refused:
        break;
    }
    return ExitUsage;
}

CtlSession::CtlSession(const CtlOptions &options)
    : m_options(options)
    , m_link(std::make_unique<Link>())
{
    m_control = new QtSerialControl(m_link.get());
    static const QRegularExpression comPort(QStringLiteral("^COM([1-4])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = comPort.match(options.port);
    if (match.hasMatch()) {
        m_link->commport = quint8(match.captured(1).toInt());
    } else if (options.port.startsWith(u'/') || options.port.startsWith(u'.')) {
        m_control->setDevice(options.port);
        m_link->commport = 1;
    } else {
        messageLine() << "--port takes COM1..COM4 or a device path, not "
                      << quotedValue(options.port) << Qt::endl;
        m_valid = false;
    }
    m_control->setPortNumber(m_link->commport);
    m_link->setControl(m_control);
    m_link->setHost(this);
    m_link->baudrate = options.baud.value_or(0);
    if (m_valid && !options.trace.isEmpty()) {
        QString reason;
        std::unique_ptr<WireTrace> trace = WireTrace::appendTo(options.trace, &reason);
        const QString file = QDir::toNativeSeparators(options.trace);
        if (trace) {
            trace->onWriteFailure([file](const QString &why) {
                messageLine() << "cannot write the trace file " << file << ": " << why
                              << "; the trace ends here" << Qt::endl;
                outputFailed();
            });
            m_link->setTrace(std::move(trace));
        } else {
            messageLine() << "cannot open the trace file " << file << ": " << reason << Qt::endl;
            m_valid = false;
        }
    }
}

CtlSession::~CtlSession()
{
    m_link->closeport();
}

bool CtlSession::valid() const
{
    return m_valid;
}

bool settleBaud(CtlSession &session, const CtlOptions &options, int *status)
{
    if (options.baud)
        return true;
    const SearchOutcome outcome = search(session, true);
    *status = searchStatus(outcome);
    return outcome == SearchOutcome::Found;
}

int withModule(const CtlOptions &options, const std::function<int(CtlSession &)> &exchange)
{
    CtlSession session(options);
    if (!session.valid())
        return ExitUsage;
    int code = ExitOk;
    if (!settleBaud(session, options, &code))
        return code;
    return exchange(session);
}

int withExchange(const CtlOptions &options,
                 const std::function<Outcome(Link &, Reporter &)> &exchange)
{
    return withModule(options, [&](CtlSession &session) {
        return outcomeStatus(exchange(session.link(), session.reporter));
    });
}

} // namespace tavik
