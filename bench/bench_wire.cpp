// The speed of the wire: an upload of a 64 kB image to tavik-sim over a pseudo-terminal.
//
// With --line-timing the simulator lets every byte take 10/baud seconds in each direction, as a
// real line at that rate would. The bound is every byte the host puts on the wire (frame bytes
// and escape fill bytes included) sent back to back at line rate; the figure is how close the
// upload, paced by a DC4 per 64 data bytes, comes to it, and how much CPU the host spends.
// Without emulation the pseudo-terminal runs as fast as the two processes can move bytes.
//
// Usage: bench_wire [kilobytes] [rates...]   (default: 64 kB at 115200 and 9600)

#include "benchtools.h"
#include "common/reporter.h"
#include "image/imagedocument.h"
#include "image/imagetransfer.h"
#include "link/link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

using namespace tavik;

namespace {

// A picture-like 8-bpp image of about the given size, rows 256 bytes wide, with the odd byte 3.
BmpImage image(int kilobytes)
{
    BmpImage img;
    img.Width = 256;
    img.Height = kilobytes * 4;
    img.BitsPerPixel = 8;
    img.RowBytes = 256;
    img.Stride = 256;
    img.Pixels.resize(qsizetype(img.Height) * img.Stride);
    QRandomGenerator random(7);
    for (char &c : img.Pixels)
        c = char(random.bounded(256));
    return img;
}

// Bytes the host writes for the upload: the memory-address frame with its lead pair, the write
// frame's head, the data with a fill byte after every 3, and the end pair.
qint64 wireBytes(const QByteArray &data)
{
    return 10 + 3 + data.size() + data.count('\x03') + 2;
}

struct Run {
    double seconds = 0;
    double cpu = 0;
    bool ok = false;
    QString failure;
};

Run upload(const QString &rate, bool lineTiming, const BmpImage &img)
{
    QProcess sim;
    QStringList options{QStringLiteral("--quiet")};
    options << QStringLiteral("--baud-code") << QString::number(baudCode(rate));
    if (lineTiming)
        options << QStringLiteral("--line-timing");
    Run run;
    const QString device = startSim(sim, options);
    if (device.isEmpty()) {
        run.failure = QStringLiteral("tavik-sim did not start");
        return run;
    }
    SimLink link(device, rate);
    Link &m = link.m;
    ImageDocument image;
    image.setBitmap(img, QString());
    QuietReporter reporter;
    const ImageBoxes boxes{QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), false};

    const double cpuStart = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    run.ok = senduncompressed(m, image, boxes, reporter) == Outcome::Done;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.cpu = cpuSeconds() - cpuStart;
    run.failure = reporter.last;

    sim.terminate();
    sim.waitForFinished(3000);
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const int kilobytes = args.isEmpty() ? 64 : args.first().toInt();
    QStringList rates = args.mid(1);
    if (rates.isEmpty())
        rates = {QStringLiteral("115200"), QStringLiteral("9600")};

    const BmpImage img = image(kilobytes);
    const QByteArray flat = img.Pixels; // rows carry no padding here, so nothing is dropped
    const qint64 wire = wireBytes(flat);
    out << QStringLiteral("upload of %1 data bytes: %2 bytes on the wire (%3 fill bytes)\n")
               .arg(flat.size())
               .arg(wire)
               .arg(flat.count('\x03'));

    for (const QString &rate : rates) {
        const Run run = upload(rate, true, img);
        if (!run.ok) {
            out << rate << " baud: failed: " << run.failure << Qt::endl;
            continue;
        }
        const double bound = double(wire) * 10.0 / rate.toDouble();
        out << QStringLiteral("%1 baud, emulated line: %2 s against a bound of %3 s: %4% of line "
                              "rate (goal >= 97%); CPU %5 s = %6% of wall (goal < 5%)\n")
                   .arg(rate, 6)
                   .arg(run.seconds, 0, 'f', 3)
                   .arg(bound, 0, 'f', 3)
                   .arg(bound / run.seconds * 100, 0, 'f', 1)
                   .arg(run.cpu, 0, 'f', 3)
                   .arg(run.cpu / run.seconds * 100, 0, 'f', 2);
        out.flush();
    }

    const Run raw = upload(QStringLiteral("115200"), false, img);
    if (raw.ok) {
        out << QStringLiteral("pseudo-terminal without emulation: %1 s, %2 bytes/s, host time "
                              "%3 us per 64-byte block (CPU %4 us)\n")
                   .arg(raw.seconds, 0, 'f', 3)
                   .arg(double(wire) / raw.seconds, 0, 'f', 0)
                   .arg(raw.seconds / (double(flat.size()) / 64) * 1e6, 0, 'f', 1)
                   .arg(raw.cpu / (double(flat.size()) / 64) * 1e6, 0, 'f', 1);
    } else {
        out << "without emulation: failed: " << raw.failure << '\n';
    }
    return 0;
}
