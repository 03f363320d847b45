// Picture conversion figures: the import window's preview update for a 320 x 240 target at each
// dithering mode, and a 4000 x 3000 photograph (a JPEG made here) to 4 bits, step by step and as
// a whole against ImageMagick's convert on the same machine in the same run, when it is
// installed. Prints; asserts nothing.
//
//   bench_convert [runs]   (default 3; the best run of each is printed)

#include "image/convert.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <functional>

using namespace tavik;

namespace {

using Clock = std::chrono::steady_clock;
constexpr QSize PictureSize(4000, 3000);
constexpr QSize Target(320, 240);
constexpr int JpegQuality = 90;
// The import window's goal for a preview update at a 320 x 240 target.
constexpr double PreviewGoalMs = 100;
constexpr int ProcessWaitMs = 120000;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Best wall time of work over runs, in milliseconds.
double bestMillis(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = Clock::now() - t0;
        best = std::min(best, took.count());
    }
    return best;
}

QString millis(double ms)
{
    return ms < 10 ? QString::number(ms, 'f', 1) + QStringLiteral(" ms")
                   : QString::number(qRound(ms)) + QStringLiteral(" ms");
}

// Something like a photograph: a sky-to-ground gradient, soft coloured blobs and fine noise, so
// the JPEG coder and the colour mapping see many colours.
QImage photoLike()
{
    QImage image(PictureSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, PictureSize.height());
    sky.setColorAt(0, QColor(90, 150, 230));
    sky.setColorAt(0.6, QColor(230, 220, 200));
    sky.setColorAt(1, QColor(60, 110, 40));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(11);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        const QPointF centre(random.bounded(PictureSize.width()),
                             random.bounded(PictureSize.height()));
        const qreal radius = 100 + random.bounded(500);
        QRadialGradient blob(centre, radius);
        blob.setColorAt(0, QColor::fromHsv(random.bounded(360), 200, 230, 200));
        blob.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setBrush(blob);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] =
                qRgb(std::clamp(qRed(c) + noise, 0, 255), std::clamp(qGreen(c) + noise, 0, 255),
                     std::clamp(qBlue(c) + noise, 0, 255));
        }
    }
    return image;
}

const char *modeName(Dithering dithering)
{
    switch (dithering) {
    case Dithering::None:
        return "none";
    case Dithering::Diffuse:
        return "error diffusion";
    case Dithering::Ordered:
        return "ordered";
    }
    return "";
}

constexpr Dithering AllModes[] = {Dithering::None, Dithering::Diffuse, Dithering::Ordered};

// What the import window does when a choice changes: the picture converted for a 320 x 240
// target (fit inside), the preview and the stored and compressed sizes.
void previewUpdates(const QString &source, const QImage &picture, int depth, int runs)
{
    out() << "  from " << source << ", "
          << (depth == 1 ? QStringLiteral("1 bit") : QStringLiteral("%1 bits").arg(depth)) << ":";
    for (const Dithering dithering : AllModes) {
        ConvertSettings settings;
        settings.depth = depth;
        settings.sizeMode = SizeMode::Fit;
        settings.target = Target;
        settings.dithering = dithering;
        qint64 sizes = 0;
        const double ms = bestMillis(runs, [&] {
            const ConvertedPicture converted = convertForModule(picture, settings);
            sizes = converted.storedBytes() + converted.compressedBytes();
        });
        out() << "  " << modeName(dithering) << " " << millis(ms)
              << (ms <= PreviewGoalMs ? "" : " (over the goal)");
    }
    out() << Qt::endl;
}

// ImageMagick's convert, when this machine has it: the command, or empty.
QString imageMagick()
{
    QProcess probe;
    probe.start(QStringLiteral("convert"), {QStringLiteral("-version")});
    if (!probe.waitForFinished(ProcessWaitMs))
        return QString();
    const QString version = QString::fromLocal8Bit(probe.readAllStandardOutput());
    if (!version.contains(QLatin1String("ImageMagick")))
        return QString();
    out() << version.section(QLatin1Char('\n'), 0, 0) << Qt::endl;
    return QStringLiteral("convert");
}

// One picture file to a 4-bit BMP file with error diffusion, ours and ImageMagick's, each from
// the file to the written file.
void againstImageMagick(const QString &im, const QTemporaryDir &dir, const QString &jpeg,
                        const QString &palette, const QSize &fit, int runs)
{
    ConvertSettings settings;
    settings.depth = 4;
    settings.dithering = Dithering::Diffuse;
    if (fit.isValid()) {
        settings.sizeMode = SizeMode::Fit;
        settings.target = fit;
    }
    const QString ours = dir.filePath(QStringLiteral("ours.bmp"));
    const double ourMs = bestMillis(runs, [&] {
        const ConvertResult result = convertFile(jpeg, settings);
        QFile file(ours);
        if (!result.ok() || !file.open(QIODevice::WriteOnly) || file.write(result.file) < 0)
            out() << "our conversion failed: " << result.error << Qt::endl;
    });
    const QString what =
        fit.isValid() ? QStringLiteral("fitted to %1 x %2").arg(fit.width()).arg(fit.height())
                      : QStringLiteral("at full size");
    out() << "  " << what << ": ours " << millis(ourMs);
    if (im.isEmpty()) {
        out() << Qt::endl;
        return;
    }
    QStringList arguments{jpeg};
    if (fit.isValid())
        arguments << QStringLiteral("-resize")
                  << QStringLiteral("%1x%2").arg(fit.width()).arg(fit.height());
    arguments << QStringLiteral("-dither") << QStringLiteral("FloydSteinberg")
              << QStringLiteral("-remap") << palette
              << QStringLiteral("BMP3:") + dir.filePath(QStringLiteral("theirs.bmp"));
    bool failed = false;
    const double theirMs = bestMillis(runs, [&] {
        QProcess process;
        process.start(im, arguments);
        failed = failed || !process.waitForFinished(ProcessWaitMs) || process.exitCode() != 0;
    });
    if (failed) {
        out() << ", ImageMagick failed: " << im << ' ' << arguments.join(QLatin1Char(' '))
              << Qt::endl;
        return;
    }
    out() << ", ImageMagick " << millis(theirMs) << " (" << QString::number(theirMs / ourMs, 'f', 1)
          << "x ours)" << Qt::endl;
    out()
        << "    ImageMagick: convert " << QFileInfo(jpeg).fileName() << ' '
        << arguments.mid(1).join(QLatin1Char(' ')).replace(dir.path() + QLatin1Char('/'), QString())
        << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    QImageWriter writer(jpeg, "jpeg");
    writer.setQuality(JpegQuality);
    const QImage made = photoLike();
    if (!writer.write(made)) {
        out() << "cannot write the JPEG: " << writer.errorString() << Qt::endl;
        return 1;
    }
    // The module's sixteen colours as a picture, for ImageMagick's -remap.
    const QString palette = dir.filePath(QStringLiteral("palette.png"));
    QImage colours(ColourCount, 1, QImage::Format_RGB32);
    for (int c = 0; c < ColourCount; ++c)
        colours.setPixel(c, 0, defaultColourTable()[size_t(c)]);
    colours.save(palette);

    out() << "best of " << runs << " runs\n";
    out() << "preview update for a " << Target.width() << " x " << Target.height()
          << " target (goal " << PreviewGoalMs << " ms):" << Qt::endl;
    const QImage small = made.scaled(Target);
    const QImage medium = made.scaled(1600, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const int depth : {1, 2, 4, 8})
        previewUpdates(QStringLiteral("a 320 x 240 picture"), small, depth, runs);
    previewUpdates(QStringLiteral("a 1600 x 1200 picture"), medium, 4, runs);
    previewUpdates(QStringLiteral("a 4000 x 3000 picture"), made, 4, runs);

    out() << "a " << PictureSize.width() << " x " << PictureSize.height() << " JPEG, "
          << QFileInfo(jpeg).size() / 1024 << " kB, to 4 bits:" << Qt::endl;
    QImage picture;
    out() << "  read the JPEG: "
          << millis(bestMillis(runs, [&] { picture = QImageReader(jpeg).read(); })) << Qt::endl;
    ConvertSettings settings;
    settings.depth = 4;
    QImage indexed;
    for (const Dithering dithering : AllModes) {
        settings.dithering = dithering;
        out() << "  map to the 16 colours, " << modeName(dithering) << ": "
              << millis(bestMillis(runs, [&] { indexed = convertPicture(picture, settings); }))
              << Qt::endl;
    }
    QByteArray file;
    const double pack = bestMillis(
        runs, [&] { file = bmpFile(packPixels(indexed, settings.depth), indexed.colorTable()); });
    out() << "  pack and make the BMP (" << file.size() / 1024 << " kB): " << millis(pack)
          << Qt::endl;

    const QString im = imageMagick();
    out() << "the whole conversion with error diffusion, JPEG file to BMP file";
    if (im.isEmpty())
        out() << " (ImageMagick's convert is not installed here: its figures are left out)";
    out() << ':' << Qt::endl;
    againstImageMagick(im, dir, jpeg, palette, QSize(), runs);
    againstImageMagick(im, dir, jpeg, palette, Target, runs);
    return 0;
}
