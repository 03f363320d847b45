#include "cli/portcommands.h"

#include "cli/session.h"
#include "link/portmap.h"
#include "startup/devicesearch.h"

namespace tavik {

int ctlPorts(const CtlOptions &, const QStringList &args)
{
    if (!args.isEmpty()) {
        err() << "usage: tavikctl ports" << Qt::endl;
        return ExitUsage;
    }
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

int ctlProbe(const CtlOptions &options, const QStringList &args)
{
    if (!args.isEmpty()) {
        err() << "usage: tavikctl [--port PORT] [--baud RATE] [--address TEXT] probe" << Qt::endl;
        return ExitUsage;
    }
    CtlOptions o = options;
    if (o.baud.isEmpty())
        o.baud = QString::number(SearchRates.front());
    CtlSession session(o);
    if (!session.valid())
        return ExitUsage;
    Link &m = session.link();
    quint8 reply = 0;
    PortError error;
    if (!probe(m, &reply, &error)) {
        err() << Link::openErrorText(m.commport, error) << Qt::endl;
        return ExitUsage;
    }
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

int ctlSearch(const CtlOptions &options, const QStringList &args)
{
    if (!args.isEmpty()) {
        err() << "usage: tavikctl [--port PORT] [--address TEXT] search" << Qt::endl;
        return ExitUsage;
    }
    CtlSession session(options);
    if (!session.valid())
        return ExitUsage;
    return searchStatus(search(session, false));
}

} // namespace tavik
