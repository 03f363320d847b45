#include "cli/portcommands.h"

#include "cli/session.h"
#include "link/portmap.h"
#include "startup/devicesearch.h"

namespace tavik {

namespace {

int ports(const CtlOptions &, const CommandLine &)
{
    for (int n = 1; n <= 4; ++n) {
        const QString device = deviceForPort(n);
        out() << portName(n) << "  " << (device.isEmpty() ? QStringLiteral("(none)") : device)
              << Qt::endl;
    }
    const QStringList ports = systemSerialPorts();
    out() << "Serial ports on this system:";
    if (ports.isEmpty())
        out() << " none";
    out() << Qt::endl;
    for (const QString &port : ports)
        out() << "  " << port << Qt::endl;
    return ExitOk;
}

int probeOnce(const CtlOptions &options, const CommandLine &)
{
    CtlOptions o = options;
    if (!o.baud)
        o.baud = SearchRates.front();
    CtlSession session(o);
    if (!session.valid())
        return ExitUsage;
    Link &m = session.link();
    quint8 reply = 0;
    PortError error;
    if (!probe(m, &reply, &error))
        return refuse(Link::openErrorText(m.commport, error));
    m.closeport();
    switch (reply) {
    case ACK:
        out() << "ACK" << Qt::endl;
        return ExitOk;
    case NAK:
        out() << "NAK" << Qt::endl;
        return ExitOk;
    case NOREPLY:
        out() << "no reply" << Qt::endl;
        return ExitModule;
    default:
        out() << "byte " << reply << Qt::endl;
        return ExitModule;
    }
}

int searchRates(const CtlOptions &options, const CommandLine &)
{
    CtlSession session(options);
    if (!session.valid())
        return ExitUsage;
    return searchStatus(search(session, false));
}

} // namespace

CommandRow portsCommand()
{
    return {.name = "ports",
            .words = "",
            .summary = "list the COM1..COM4 mapping and the serial ports",
            .description = "Lists the devices COM1 to COM4 stand for (the environment variables "
                           "TAVIK_COM1..TAVIK_COM4, or else the serial ports in the system's "
                           "order, USB adapters first), then every serial port the system lists.",
            .examples = {"tavikctl ports"},
            .run = ports};
}

CommandRow probeCommand()
{
    return {.name = "probe",
            .words = "",
            .summary = "send one search probe at --baud (default 19200)",
            .description = "Sends one probe of the start-up search at --baud (19200 when it is "
                           "not given) to --address and prints what came back: ACK, NAK, \"no "
                           "reply\" or the byte received. Exit status 0 for ACK or NAK, 1 for "
                           "anything else.",
            .examples = {"tavikctl --port /dev/ttyUSB0 --baud 115200 probe"},
            .module = true,
            .run = probeOnce};
}

CommandRow searchCommand()
{
    return {.name = "search",
            .words = "",
            .summary = "search for the module at the five rates",
            .description = "Runs the start-up search on --port, each of the five rates twice, "
                           "and prints each status line as the splash window shows it. Exit "
                           "status 0 when the module is found, 1 when it is not, 2 when the port "
                           "cannot be opened.",
            .examples = {"tavikctl --port COM2 search"},
            .module = true,
            .run = searchRates};
}

} // namespace tavik
