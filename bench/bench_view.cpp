// The simulated display's window under load: tavik-sim --view at 115200 baud with --line-timing.
//
// For each run the benchmark uploads a picture the size of the display (320 x 240 at 4 bits,
// 38400 bytes) with "Send image to EEprom", then has the module copy it to the display again and
// again for a while with "Transfer image to display". With the window it reads the frames the
// window drew from the simulator's state (SIGUSR1) before and after each phase: while the upload
// runs only the window's line of received bytes changes; while the copies run the whole display
// does, far more often than the window may redraw. Without the window it times the same upload,
// to show what the window costs the line.
//
// The window is drawn on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
//
// Usage: bench_view [runs] [seconds of copies]   (default: 3 runs, 2 s)

#include "benchtools.h"
#include "common/reporter.h"
#include "image/imagedocument.h"
#include "image/imagetransfer.h"
#include "link/link.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>

using namespace tavik;
using namespace std::chrono_literals;

namespace {

constexpr int Width = 320;
constexpr int Height = 240;
constexpr int RowBytes = Width / 2;
constexpr auto StateWait = 5s;
constexpr auto StatePoll = 5ms;

class QuietReporter final : public Reporter {
public:
    QString last;
    void message(const QString &text) override { last = text; }
};

// Bands of the sixteen colours, with the odd byte 3 that the link escapes.
BmpImage picture()
{
    BmpImage img;
    img.Width = Width;
    img.Height = Height;
    img.BitsPerPixel = 4;
    img.RowBytes = RowBytes;
    img.Stride = RowBytes;
    img.Pixels.resize(qsizetype(Height) * RowBytes);
    for (qsizetype i = 0; i < img.Pixels.size(); ++i) {
        const int colour = int(i % RowBytes / 10 + i / RowBytes / 15) % 16;
        img.Pixels[i] = char(colour << 4 | colour);
    }
    return img;
}

struct Frames {
    qint64 frames = 0;
    double paintSeconds = 0;
};

// The window's count so far: SIGUSR1 has the simulator write its state afresh.
Frames frames(const QProcess &sim, const QString &state)
{
    QFile::remove(state);
    ::kill(pid_t(sim.processId()), SIGUSR1);
    const QDeadlineTimer deadline(StateWait);
    while (!QFile::exists(state) && !deadline.hasExpired())
        QThread::msleep(ulong(StatePoll.count()));
    QFile file(state);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject view =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("view")).toObject();
    return {view.value(QStringLiteral("frames")).toInteger(),
            view.value(QStringLiteral("paintSeconds")).toDouble()};
}

struct Phase {
    double seconds = 0;
    qint64 frames = 0;
    double paintSeconds = 0;
    int copies = 0;
};

struct Run {
    bool ok = false;
    QString failure;
    Phase upload;
    Phase copies;
};

Run run(bool view, double copySeconds)
{
    Run r;
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    sim.setProcessEnvironment(env);
    QStringList options{QStringLiteral("--quiet"), QStringLiteral("--baud-code"),
                        QStringLiteral("4"),       QStringLiteral("--line-timing"),
                        QStringLiteral("--state"), state};
    if (view)
        options << QStringLiteral("--view");
    const QString device = startSim(sim, options);
    if (device.isEmpty()) {
        r.failure = QStringLiteral("tavik-sim did not start");
        return r;
    }
    SimLink link(device, QStringLiteral("115200"));
    ImageDocument image;
    image.setBitmap(picture(), QString());
    QuietReporter reporter;
    const ImageBoxes boxes{QStringLiteral("0"), QStringLiteral("0"), QString::number(RowBytes),
                           QString::number(Height), false};

    const auto measure = [&](Phase &phase, const auto &work) {
        const Frames before = view ? frames(sim, state) : Frames{};
        QElapsedTimer clock;
        clock.start();
        const bool ok = work();
        phase.seconds = double(clock.nsecsElapsed()) / 1e9;
        const Frames after = view ? frames(sim, state) : Frames{};
        phase.frames = after.frames - before.frames;
        phase.paintSeconds = after.paintSeconds - before.paintSeconds;
        return ok;
    };
    r.ok = measure(r.upload,
                   [&] { return sendimage(link.m, image, boxes, reporter) == Outcome::Done; }) &&
           measure(r.copies, [&] {
               QElapsedTimer clock;
               clock.start();
               while (double(clock.nsecsElapsed()) / 1e9 < copySeconds) {
                   if (transferimage(link.m, boxes, reporter) != Outcome::Done)
                       return false;
                   ++r.copies.copies;
               }
               return true;
           });
    r.failure = reporter.last;
    sim.terminate();
    sim.waitForFinished(3000);
    return r;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const int runs = args.isEmpty() ? 3 : std::max(1, args[0].toInt());
    const double copySeconds = args.size() < 2 ? 2.0 : args[1].toDouble();

    QList<double> with;
    QList<double> without;
    for (int i = 0; i < runs; ++i) {
        for (const bool view : {false, true}) {
            const Run r = run(view, copySeconds);
            if (!r.ok) {
                out << (view ? "with" : "without") << " the window: failed: " << r.failure
                    << Qt::endl;
                continue;
            }
            (view ? with : without).append(r.upload.seconds);
            out << QStringLiteral("run %1 %2 the window: upload %3 s")
                       .arg(i + 1)
                       .arg(view ? "with" : "without")
                       .arg(r.upload.seconds, 0, 'f', 3);
            if (view) {
                const auto perFrame = [](const Phase &p) {
                    return p.frames > 0 ? p.paintSeconds / double(p.frames) * 1e3 : 0.0;
                };
                out << QStringLiteral(", %1 frames/s during it (%2 ms a frame); %3 copies/s, "
                                      "%4 frames/s during them (%5 ms a frame)")
                           .arg(double(r.upload.frames) / r.upload.seconds, 0, 'f', 1)
                           .arg(perFrame(r.upload), 0, 'f', 3)
                           .arg(double(r.copies.copies) / r.copies.seconds, 0, 'f', 0)
                           .arg(double(r.copies.frames) / r.copies.seconds, 0, 'f', 1)
                           .arg(perFrame(r.copies), 0, 'f', 3);
            }
            out << Qt::endl;
        }
    }
    // Every byte of the upload on the wire: the memory-address frame with its lead pair (10),
    // the write frame's head (3) and end pair (2), the data and a fill byte after every 3.
    const QByteArray data = picture().Pixels;
    const double bound = double(10 + 3 + data.size() + data.count('\x03') + 2) * 10 / 115200;
    out << QStringLiteral("upload, median of %1: %2 s without the window, %3 s with it (%4%); "
                          "the line's bound is %5 s\n")
               .arg(runs)
               .arg(median(without), 0, 'f', 3)
               .arg(median(with), 0, 'f', 3)
               .arg((median(with) / median(without) - 1) * 100, 0, 'f', 1)
               .arg(bound, 0, 'f', 3);
    return 0;
}
