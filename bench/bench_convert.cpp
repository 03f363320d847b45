// tavikctl convert figures: a 4000 x 3000 JPEG, made here, to 4 bits with and without dithering,
// and the steps of it. Prints; asserts nothing.
//
//   bench_convert [runs]   (default 3; the best run of each step is printed)

#include "image/convert.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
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
constexpr int JpegQuality = 90;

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    QImageWriter writer(jpeg, "jpeg");
    writer.setQuality(JpegQuality);
    if (!writer.write(photoLike())) {
        out() << "cannot write the JPEG: " << writer.errorString() << Qt::endl;
        return 1;
    }
    out() << "picture: " << PictureSize.width() << " x " << PictureSize.height() << " JPEG, "
          << QFileInfo(jpeg).size() / 1024 << " kB, best of " << runs << " runs\n";

    QImage picture;
    const double read = bestMillis(runs, [&] { picture = QImageReader(jpeg).read(); });
    out() << "  read the JPEG:                  " << qRound(read) << " ms\n";

    ConvertSettings settings;
    settings.depth = 4;
    QImage indexed;
    for (const bool dither : {false, true}) {
        settings.dither = dither;
        const double map = bestMillis(runs, [&] { indexed = convertPicture(picture, settings); });
        out() << "  map to 4 bits, " << (dither ? "dithered:        " : "nearest colour:  ")
              << qRound(map) << " ms\n";
    }
    QByteArray file;
    const double write = bestMillis(
        runs, [&] { file = bmpFile(packPixels(indexed, settings.depth), indexed.colorTable()); });
    out() << "  pack and make the BMP (" << file.size() / 1024 << " kB):  " << qRound(write)
          << " ms\n";

    ConvertResult result;
    const double whole = bestMillis(runs, [&] { result = convertFile(jpeg, settings); });
    if (!result.ok()) {
        out() << result.error << Qt::endl;
        return 1;
    }
    out() << "convert to 4 bits with dithering, file to bytes: " << qRound(whole) << " ms"
          << Qt::endl;
    return 0;
}
