// The register set over a pseudo-terminal: a full read and a full write of the 124 registers to
// tavik-sim with --line-timing, which lets every byte take 10/baud seconds in each direction.
//
// Every register is a round trip: one byte out, one byte back, nothing sent until the answer is
// in. The bound is every byte the host writes plus every byte the module answers, one after the
// other at line rate; the figure is how close each exchange comes to it. Where the rest goes is
// split into the host's own turn-around (from a reply's arrival to the next byte written), the
// reopening of the port between the four runs, and what is left: the wake-ups of the two
// processes on either side of the pseudo-terminal.
//
// Usage: bench_regs [rounds] [rate]   (default: 5 rounds at 19200)

#include "benchtools.h"
#include "link/qtserialcontrol.h"
#include "registers/plainregisterboxes.h"
#include "registers/registerexchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <functional>

using namespace tavik;

namespace {

struct Run {
    bool ok = false;
    double wall = 0;  // s
    double bound = 0; // s
    double cpu = 0;   // s
    qint64 replies = 0;
    double turnaround = 0; // s, summed
    double opening = 0;    // s, summed
    int openings = 0;
};

Run measure(TimedControl &control, double byteSeconds, const std::function<Outcome()> &exchange)
{
    control.reset();
    Run run;
    const double cpuStart = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    run.ok = exchange() == Outcome::Done;
    run.wall = double(clock.nsecsElapsed()) / 1e9;
    run.cpu = cpuSeconds() - cpuStart;
    run.bound = double(control.bytesOut + control.bytesIn) * byteSeconds;
    run.replies = control.bytesIn;
    run.turnaround = double(control.turnaroundNs) / 1e9;
    run.opening = double(control.openNs) / 1e9;
    run.openings = control.openings;
    return run;
}

QString percent(double v)
{
    return QString::number(v * 100, 'f', 1) + u'%';
}

void report(QTextStream &out, const QString &what, QList<Run> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Run &a, const Run &b) { return a.bound / a.wall < b.bound / b.wall; });
    const Run &median = runs.at(runs.size() / 2);
    const double trips = double(median.replies);
    const double excess = median.wall - median.bound;
    out << what << ":\n";
    out << QStringLiteral("  %1 ms against a bound of %2 ms: %3 of line rate (runs: %4 to %5; "
                          "goal >= 85%)\n")
               .arg(median.wall * 1e3, 0, 'f', 1)
               .arg(median.bound * 1e3, 0, 'f', 1)
               .arg(percent(median.bound / median.wall))
               .arg(percent(runs.first().bound / runs.first().wall))
               .arg(percent(runs.last().bound / runs.last().wall));
    out << QStringLiteral("  per round trip (%1 replies): wall %2 us, of which the line %3 us; "
                          "host turn-around %4 us (%5 of the round trip), host CPU %6 us\n")
               .arg(median.replies)
               .arg(median.wall / trips * 1e6, 0, 'f', 0)
               .arg(median.bound / trips * 1e6, 0, 'f', 0)
               .arg(median.turnaround / trips * 1e6, 0, 'f', 0)
               .arg(percent(median.turnaround / median.wall))
               .arg(median.cpu / trips * 1e6, 0, 'f', 0);
    out << QStringLiteral("  time beyond the bound %1 ms: host turn-around %2 ms, %3 port "
                          "openings %4 ms, the rest (pseudo-terminal wake-ups) %5 ms\n")
               .arg(excess * 1e3, 0, 'f', 1)
               .arg(median.turnaround * 1e3, 0, 'f', 1)
               .arg(median.openings)
               .arg(median.opening * 1e3, 0, 'f', 1)
               .arg((excess - median.turnaround - median.opening) * 1e3, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const int rounds = std::max(1, args.isEmpty() ? 5 : args.at(0).toInt());
    const QString rate = args.size() > 1 ? args.at(1) : QStringLiteral("19200");
    const int code = baudCode(rate);
    if (code < 0) {
        out << "rate must be one of " << tavik::rateList() << Qt::endl;
        return 2;
    }

    QProcess sim;
    const QString device =
        startSim(sim, {QStringLiteral("--quiet"), QStringLiteral("--line-timing"),
                       QStringLiteral("--baud-code"), QString::number(code)});
    if (device.isEmpty()) {
        out << "tavik-sim did not start" << Qt::endl;
        return 1;
    }
    TimedSimLink link(device, rate);
    Link &m = link.m;
    TimedControl &control = link.control;
    const double byteSeconds = 10.0 / rate.toDouble();

    QList<Run> reads;
    QList<Run> writes;
    QuietReporter reporter;
    PlainRegisterBoxes boxes;
    for (int i = 0; i < rounds; ++i) {
        reads << measure(control, byteSeconds, [&] { return readregisters(m, boxes, reporter); });
        writes << measure(control, byteSeconds, [&] { return writeregisters(m, boxes, reporter); });
        if (!reads.last().ok || !writes.last().ok) {
            out << "failed: " << reporter.last << Qt::endl;
            return 1;
        }
    }
    out << QStringLiteral("register set over a pseudo-terminal, tavik-sim --line-timing at %1 "
                          "baud, %2 rounds (median shown)\n")
               .arg(rate)
               .arg(rounds);
    report(out, QStringLiteral("full read (124 registers, four runs)"), reads);
    report(out, QStringLiteral("full write (124 registers, four runs)"), writes);

    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
