// Image preparation figures: flatten and compress throughput, and the time to load the largest
// bitmap the limits allow. Prints; asserts nothing.

#include "image/bmploader.h"
#include "image/compressor.h"
#include "link/runlength.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <functional>

using namespace tavik;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto MinMeasureTime = std::chrono::milliseconds(300);

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Best time of one call in microseconds, over repeats that together take at least MinMeasureTime.
double bestMicros(const std::function<void()> &work)
{
    double best = 1e300;
    const auto start = Clock::now();
    int runs = 0;
    while (runs < 3 || Clock::now() - start < MinMeasureTime) {
        const auto t0 = Clock::now();
        work();
        const std::chrono::duration<double, std::micro> took = Clock::now() - t0;
        best = std::min(best, took.count());
        ++runs;
    }
    return best;
}

double megabytesPerSecond(qsizetype bytes, double micros)
{
    return micros > 0 ? double(bytes) / micros : 0;
}

// An 8-bpp image of the given size with its stored rows filled from the flattened bytes.
BmpImage imageOf(qint16 width, qint32 height, const QByteArray &flat)
{
    BmpImage image;
    image.Width = width;
    image.Height = height;
    image.BitsPerPixel = 8;
    image.Stride = stride(width, 8);
    image.RowBytes = rowbytes(width, 8);
    image.Pixels = QByteArray(qsizetype(image.Stride) * height, '\0');
    for (qint32 r = 0; r < height; ++r)
        std::copy_n(flat.constData() + qsizetype(r) * image.RowBytes, image.RowBytes,
                    image.Pixels.data() + qsizetype(image.Stride) * (height - 1 - r));
    return image;
}

// The pattern A A B over and over: five stream bytes for every three.
QByteArray worstCase(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = (i % 3 == 2) ? 'B' : 'A';
    return bytes;
}

// Something like a drawn picture at 8 bpp: flat areas of a few colours across each row, a
// gradient band, and a little noise.
QByteArray pictureLike(qsizetype width, qsizetype height)
{
    QRandomGenerator random(7);
    QByteArray bytes(width * height, Qt::Uninitialized);
    for (qsizetype r = 0; r < height; ++r) {
        qsizetype c = 0;
        while (c < width) {
            const qsizetype span = std::min<qsizetype>(width - c, 1 + random.bounded(60));
            const char colour = static_cast<char>(random.bounded(16));
            std::fill_n(bytes.data() + r * width + c, span, colour);
            c += span;
        }
        for (qsizetype g = width / 2; g < width / 2 + 32 && g < width; ++g)
            bytes[r * width + g] = static_cast<char>(g - width / 2 + r % 8);
        for (int n = 0; n < 4; ++n)
            bytes[r * width + random.bounded(int(width))] = static_cast<char>(random.bounded(256));
    }
    return bytes;
}

void compressFigures(const char *name, const QByteArray &flat)
{
    QByteArray stream;
    const double micros = bestMicros([&] { stream = compressStream(flat); });
    QByteArray back;
    const double expandMicros = bestMicros([&] { back = expandStream(stream, flat.size()); });
    out() << QStringLiteral(
                 "  %1: %2 bytes -> %3 bytes, compress %4 us (%5 MB/s), expand %6 MB/s%7")
                 .arg(QLatin1String(name))
                 .arg(flat.size())
                 .arg(stream.size())
                 .arg(micros, 0, 'f', 1)
                 .arg(megabytesPerSecond(flat.size(), micros), 0, 'f', 0)
                 .arg(megabytesPerSecond(flat.size(), expandMicros), 0, 'f', 0)
                 .arg(back == flat ? QString() : QStringLiteral("  ROUND TRIP FAILED"))
          << Qt::endl;
}

void putU16(char *at, quint16 value)
{
    qToLittleEndian(value, at);
}

void putU32(char *at, quint32 value)
{
    qToLittleEndian(value, at);
}

QString writeLargest(const QTemporaryDir &dir)
{
    constexpr qint32 width = 4095;
    constexpr qint32 height = 4095;
    constexpr quint32 offset = 14 + 40 + 1024;
    const qint64 stored = qint64(stride(width, 8)) * height;
    QByteArray file(offset + stored, '\0');
    char *d = file.data();
    d[0] = 'B';
    d[1] = 'M';
    putU32(d + 2, quint32(file.size()));
    putU32(d + 10, offset);
    putU32(d + 14, 40);
    putU32(d + 18, width);
    putU32(d + 22, height);
    putU16(d + 26, 1);
    putU16(d + 28, 8);
    const QByteArray picture = pictureLike(4096, height);
    std::copy(picture.begin(), picture.end(), d + offset);

    const QString path = dir.filePath(QStringLiteral("largest.bmp"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return {};
    return path;
}

} // namespace

int main()
{
    constexpr qsizetype MB = 1 << 20;

    out() << "Flatten (8 bpp, 4095 x 256, 1 MB):" << Qt::endl;
    const BmpImage wide = imageOf(4095, 256, pictureLike(4095, 256));
    QByteArray flat;
    const double flattenMicros = bestMicros([&] { flat = flatten(wide); });
    out() << QStringLiteral("  %1 bytes in %2 us (%3 MB/s)")
                 .arg(flat.size())
                 .arg(flattenMicros, 0, 'f', 1)
                 .arg(megabytesPerSecond(flat.size(), flattenMicros), 0, 'f', 0)
          << Qt::endl;

    out() << "Compress and expand:" << Qt::endl;
    compressFigures("worst case A A B, 1 MB", worstCase(MB));
    compressFigures("picture-like, 1 MB", pictureLike(1024, 1024));
    compressFigures("worst case A A B, 200 kB", worstCase(200000));
    compressFigures("picture-like, 200 kB", pictureLike(400, 500));
    out() << "  goal: a 200 kB image well under 1000 us" << Qt::endl;

    out() << "Load (4095 x 4095, 8 bpp, 16 MB file):" << Qt::endl;
    QTemporaryDir dir;
    const QString path = dir.isValid() ? writeLargest(dir) : QString();
    if (path.isEmpty()) {
        out() << "  cannot write the file" << Qt::endl;
        return 1;
    }
    LoadResult loaded;
    const double loadMicros = bestMicros([&] { loaded = loadBmp(path); });
    if (!loaded.ok()) {
        out() << "  " << loaded.error << Qt::endl;
        return 1;
    }
    out() << QStringLiteral("  %1 in %2 ms (%3 MB/s)")
                 .arg(attributeLine(*loaded.image))
                 .arg(loadMicros / 1000, 0, 'f', 2)
                 .arg(megabytesPerSecond(loaded.image->Pixels.size(), loadMicros), 0, 'f', 0)
          << Qt::endl;
    QByteArray largestFlat;
    const double largestFlattenMicros = bestMicros([&] { largestFlat = flatten(*loaded.image); });
    QByteArray largestStream;
    const double largestCompressMicros =
        bestMicros([&] { largestStream = compressStream(largestFlat); });
    out() << QStringLiteral("  then flatten %1 ms, compress %2 ms to %3 bytes")
                 .arg(largestFlattenMicros / 1000, 0, 'f', 2)
                 .arg(largestCompressMicros / 1000, 0, 'f', 2)
                 .arg(largestStream.size())
          << Qt::endl;
    return 0;
}
