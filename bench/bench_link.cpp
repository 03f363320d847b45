// Speed of the link over a pseudo-terminal with tavik-sim at the other end:
//   - probe round trips per second, and host CPU time per round trip;
//   - CPU time the process spends in a 2 s reply wait that gets no reply (the module is set to
//     another speed, so it stays silent). A busy pump would burn a whole core here.
// Usage: bench_link [seconds-of-probing]

#include "benchtools.h"
#include "link/link.h"
#include "startup/devicesearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

using namespace tavik;
using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const double probeSeconds = argc > 1 ? QByteArray(argv[1]).toDouble() : 3.0;

    QProcess sim;
    const QString device = startSim(sim, {QStringLiteral("--quiet")});
    if (device.isEmpty()) {
        out << "tavik-sim did not start" << Qt::endl;
        return 1;
    }
    SimLink link(device, QStringLiteral("19200"));
    Link &m = link.m;

    // Round trips.
    quint8 reply = 0;
    PortError error;
    int trips = 0;
    int answered = 0;
    QElapsedTimer clock;
    const double cpuStart = cpuSeconds();
    clock.start();
    while (clock.elapsed() < qint64(probeSeconds * 1000)) {
        if (!probe(m, &reply, &error)) {
            out << Link::openErrorText(1, error) << Qt::endl;
            return 1;
        }
        ++trips;
        answered += reply == ACK;
    }
    const double wall = double(clock.elapsed()) / 1000;
    const double cpu = cpuSeconds() - cpuStart;
    m.closeport();
    out << "probe round trips over a pseudo-terminal at 19200 baud (setupport, frame, ACK)\n";
    out << QStringLiteral("  %1 round trips in %2 s: %3 per second, %4 answered ACK\n")
               .arg(trips)
               .arg(wall, 0, 'f', 2)
               .arg(double(trips) / wall, 0, 'f', 0)
               .arg(answered);
    out << QStringLiteral("  host CPU time per round trip: %1 us (wall %2 us)\n")
               .arg(cpu / trips * 1e6, 0, 'f', 1)
               .arg(wall / trips * 1e6, 0, 'f', 1);

    // An unanswered wait.
    m.baudrate = 9600; // the module listens at 19200 and hears garbage
    m.setReplyTimeouts(2s, 2s);
    if (!m.setupport(&error))
        return 1;
    m.sendetx();
    m.sendstx();
    const double waitCpuStart = cpuSeconds();
    clock.restart();
    reply = m.getreply();
    const double waitWall = double(clock.elapsed()) / 1000;
    const double waitCpu = cpuSeconds() - waitCpuStart;
    m.closeport();
    out << "a 2 s reply wait that gets no reply\n";
    out << QStringLiteral("  reply %1 after %2 s; CPU time %3 ms = %4% of one core (goal < 1%)\n")
               .arg(reply)
               .arg(waitWall, 0, 'f', 3)
               .arg(waitCpu * 1000, 0, 'f', 2)
               .arg(waitCpu / waitWall * 100, 0, 'f', 3);
    out.flush();

    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
