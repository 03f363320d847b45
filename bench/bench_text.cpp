// "Display Character Set" against the line's bound: tavik-sim with --line-timing on a
// pseudo-terminal, every byte taking 10/baud seconds in each direction.
//
// The frame is a strict exchange of turns: the host sends a code and waits for its DC4 before
// the next, so the line carries the host's 233 bytes (lead pair, STX, address, command, the 226
// codes 30..255 and the end pair) and the module's 227 replies (226 DC4s and the ACK) one after
// the other, never at once. The bound is those 460 bytes back to back at line rate; the figure is
// how close the exchange comes to it, and the host's CPU time.
//
// Usage: bench_text [runs] [rates...]   (default: 5 runs at 19200)

#include "benchtools.h"
#include "common/reporter.h"
#include "link/link.h"
#include "link/qtserialcontrol.h"
#include "text/textexchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <algorithm>

using namespace tavik;

namespace {

constexpr int HostBytes = 5 + (LastCharacterSetCode - FirstCharacterSetCode + 1) + 2;
constexpr int ReplyBytes = (LastCharacterSetCode - FirstCharacterSetCode + 1) + 1;

struct Run {
    double seconds = 0;
    double cpu = 0;
    double turnaroundUs = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const int runs = args.isEmpty() ? 5 : std::max(1, args.first().toInt());
    QStringList rates = args.mid(1);
    if (rates.isEmpty())
        rates = {QStringLiteral("19200")};

    out << QStringLiteral("Display Character Set: %1 host bytes and %2 replies in turn\n")
               .arg(HostBytes)
               .arg(ReplyBytes);
    for (const QString &rate : rates) {
        const int code = baudCode(rate);
        if (code < 0) {
            out << rate << ": not one of the module's rates\n";
            continue;
        }
        QProcess sim;
        const QString device =
            startSim(sim, {QStringLiteral("--quiet"), QStringLiteral("--line-timing"),
                           QStringLiteral("--baud-code"), QString::number(code)});
        if (device.isEmpty()) {
            out << "tavik-sim did not start\n";
            return 1;
        }
        TimedSimLink link(device, rate);
        Link &m = link.m;
        TimedControl &control = link.control;
        QuietReporter reporter;

        QList<Run> results;
        for (int i = 0; i < runs; ++i) {
            const double cpuStart = cpuSeconds();
            QElapsedTimer clock;
            clock.start();
            control.reset();
            if (displaycharset(m, reporter) != Outcome::Done) {
                out << rate << " baud: failed: " << reporter.last << Qt::endl;
                break;
            }
            results.append(Run{double(clock.nsecsElapsed()) / 1e9, cpuSeconds() - cpuStart,
                               control.turnaroundUs()});
        }
        m.closeport();
        sim.terminate();
        sim.waitForFinished(3000);
        if (results.isEmpty())
            continue;

        std::sort(results.begin(), results.end(),
                  [](const Run &a, const Run &b) { return a.seconds < b.seconds; });
        const Run median = results.at(results.size() / 2);
        const double bound = double(HostBytes + ReplyBytes) * 10.0 / rate.toDouble();
        const double turns = ReplyBytes;
        // The same exchange if only the host's turn-around came on top of the line's time.
        const double hostOnly = bound + median.turnaroundUs / 1e6 * turns;
        out << QStringLiteral("%1 baud: median of %2 runs %3 s (best %4 s) against a bound of "
                              "%5 s: %6% of line rate (goal >= 85%)\n"
                              "    %7 us lost per reply, of which %8 us the host's turn-around "
                              "(%9% of line rate with that alone); CPU %10 s = %11% of wall\n")
                   .arg(rate, 6)
                   .arg(results.size())
                   .arg(median.seconds, 0, 'f', 4)
                   .arg(results.first().seconds, 0, 'f', 4)
                   .arg(bound, 0, 'f', 4)
                   .arg(bound / median.seconds * 100, 0, 'f', 1)
                   .arg((median.seconds - bound) / turns * 1e6, 0, 'f', 0)
                   .arg(median.turnaroundUs, 0, 'f', 0)
                   .arg(bound / hostOnly * 100, 0, 'f', 1)
                   .arg(median.cpu, 0, 'f', 4)
                   .arg(median.cpu / median.seconds * 100, 0, 'f', 1);
        out.flush();
    }
    return 0;
}
