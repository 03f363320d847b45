#include "image/bmploader.h"

#include "common/regularfile.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace tavik {

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr quint32 CoreHeaderSize = 12; // 16-bit width and height
constexpr quint32 Os2FullHeaderSize = 64;
constexpr quint32 WindowsMinHeaderSize = 40;

// Offsets in the file.
constexpr int OffsetPixelOffset = 10;
constexpr int OffsetHeaderSize = 14;
constexpr int OffsetWidth = 18;
constexpr int OffsetHeight = 22;
constexpr int OffsetCoreHeight = 20;
constexpr int OffsetCoreBits = 24;
constexpr int OffsetBits = 28;
constexpr int OffsetCompression = 30;

quint16 u16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

qint32 i32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

LoadResult refuse(const QString &path, BmpRefusal refusal, const QString &reason)
{
    LoadResult result;
    result.refusal = refusal;
    result.error =
        QStringLiteral("%1 cannot be loaded: %2.").arg(QDir::toNativeSeparators(path), reason);
    return result;
}

// Opens path for reading, refusing anything but a regular file: a FIFO or a device could keep the
// open waiting, and neither a directory nor a socket holds pixels. Empty when the file is open in
// file.
std::optional<LoadResult> openRegular(const QString &path, QFile &file)
{
    const RegularOpen opened = openRegularFile(path, file);
    switch (opened.result) {
    case RegularOpen::Result::Opened:
        return std::nullopt;
    case RegularOpen::Result::NotRegular:
        return refuse(path, BmpRefusal::NotRegularFile,
                      QStringLiteral("it is %1, not a regular file").arg(opened.reason));
    case RegularOpen::Result::Missing:
    case RegularOpen::Result::Failed:
        break;
    }
    return refuse(path, BmpRefusal::CannotOpen,
                  QStringLiteral("the file cannot be opened (%1)").arg(opened.reason));
}

// What a compression code means, or an empty text where the bytes are raw pixels.
QString compressionName(quint32 code, bool os2)
{
    if (os2) {
        switch (code) {
        case 0:
            return {};
        case 1:
            return QStringLiteral("RLE8");
        case 2:
            return QStringLiteral("RLE4");
        case 3:
            return QStringLiteral("Huffman 1D");
        case 4:
            return QStringLiteral("RLE24");
        default:
            break;
        }
    } else {
        switch (code) {
        case 0: // none
        case 3: // bit fields
        case 6: // alpha bit fields
            return {};
        case 1:
            return QStringLiteral("RLE8");
        case 2:
            return QStringLiteral("RLE4");
        case 4:
            return QStringLiteral("JPEG");
        case 5:
            return QStringLiteral("PNG");
        default:
            break;
        }
    }
    return QStringLiteral("unknown code %1").arg(code);
}

// Reverses the order of the rows in place.
void reverseRows(QByteArray &pixels, qsizetype rowLength, qsizetype rows)
{
    char *data = pixels.data();
    for (qsizetype top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(data + top * rowLength, data + (top + 1) * rowLength,
                         data + bottom * rowLength);
}

} // namespace

qint16 rowbytes(qint16 w, qint16 b)
{
    const auto bits = static_cast<qint16>(w * b);
    const auto q = static_cast<qint16>(bits / 8);
    return q * 8 != bits ? static_cast<qint16>(q + 1) : q;
}

qint16 stride(qint16 w, qint16 b)
{
    return static_cast<qint16>((qint32(w) * b + 31) / 32 * 4);
}

LoadResult loadBmp(const QString &path)
{
    QFile file;
    if (std::optional<LoadResult> refused = openRegular(path, file))
        return std::move(*refused);

    const qint64 fileSize = file.size();
    // Nothing beyond the compression field is read as header.
    const QByteArray head = file.read(std::min<qint64>(fileSize, OffsetCompression + 4));
    if (head.size() >= 2 && !head.startsWith("BM"))
        return refuse(path, BmpRefusal::NotBitmap,
                      QStringLiteral("it is not a bitmap (it does not start with \"BM\")"));
    const QString shortHeaders = QStringLiteral("the file is shorter than its headers");
    if (head.size() < FileHeaderSize + 4)
        return refuse(path, BmpRefusal::Truncated, shortHeaders);

    // The size only tells the OS/2 core header, with its 16-bit fields, from the others; every
    // other size has its fields where the Windows header has them.
    const quint32 headerSize = u32(head, OffsetHeaderSize);
    const bool core = headerSize == CoreHeaderSize;
    const int needed = core ? OffsetCoreBits + 2 : OffsetBits + 2;
    if (head.size() < needed)
        return refuse(path, BmpRefusal::Truncated, shortHeaders);

    qint64 width = 0;
    qint64 height = 0;
    quint16 bits = 0;
    quint32 compression = 0;
    if (core) {
        width = u16(head, OffsetWidth);
        height = u16(head, OffsetCoreHeight);
        bits = u16(head, OffsetCoreBits);
    } else {
        width = i32(head, OffsetWidth);
        height = i32(head, OffsetHeight);
        bits = u16(head, OffsetBits);
        // A header that ends before the compression field (16 bytes, or a size of no known kind
        // under 20) has none: what lies there is the colour table or the pixels.
        if (headerSize >= OffsetCompression + 4 - FileHeaderSize) {
            if (head.size() < OffsetCompression + 4)
                return refuse(path, BmpRefusal::Truncated, shortHeaders);
            compression = u32(head, OffsetCompression);
        }
    }

    // OS/2 2.x headers number their codings differently.
    const bool os2 = !core && headerSize >= 16 &&
                     (headerSize < WindowsMinHeaderSize || headerSize == Os2FullHeaderSize);
    const QString coding = compressionName(compression, os2);
    if (!coding.isEmpty())
        return refuse(
            path, BmpRefusal::Compressed,
            QStringLiteral("its pixels are compressed (%1), not stored as raw bytes").arg(coding));
    if (bits > MaxBmpBitsPerPixel)
        return refuse(
            path, BmpRefusal::BitsPerPixel,
            QStringLiteral("%1 bits per pixel is over %2").arg(bits).arg(MaxBmpBitsPerPixel));
    if (width < 0)
        return refuse(path, BmpRefusal::Dimensions,
                      QStringLiteral("its width of %1 pixels is negative").arg(width));
    if (width > MaxBmpWidth)
        return refuse(
            path, BmpRefusal::Dimensions,
            QStringLiteral("its width of %1 pixels is over %2").arg(width).arg(MaxBmpWidth));
    if (width * bits > MaxBmpRowBits)
        return refuse(path, BmpRefusal::Dimensions,
                      QStringLiteral("a row of %1 pixels at %2 bits per pixel is over %3 bits")
                          .arg(width)
                          .arg(bits)
                          .arg(MaxBmpRowBits));
    const bool topDown = height < 0;
    const qint64 rows = topDown ? -height : height;
    if (rows > MaxBmpRows)
        return refuse(path, BmpRefusal::Dimensions,
                      QStringLiteral("its height of %1 rows is over %2").arg(rows).arg(MaxBmpRows));

    BmpImage image;
    image.Width = static_cast<qint16>(width);
    image.Height = static_cast<qint32>(rows);
    image.BitsPerPixel = static_cast<qint16>(bits);
    image.Stride = stride(image.Width, image.BitsPerPixel);
    image.RowBytes = rowbytes(image.Width, image.BitsPerPixel);

    const qint64 offset = u32(head, OffsetPixelOffset);
    const qint64 pixelBytes = qint64(image.Stride) * rows;
    const QString shortPixels =
        QStringLiteral("the file ends before the %1 pixel bytes its header promises from offset %2")
            .arg(pixelBytes)
            .arg(offset);
    // An image without pixel bytes (width, height or depth 0) reads nothing.
    if (pixelBytes > 0) {
        if (offset + pixelBytes > fileSize || !file.seek(offset))
            return refuse(path, BmpRefusal::Truncated, shortPixels);
        image.Pixels = file.read(pixelBytes);
        if (image.Pixels.size() != pixelBytes)
            return refuse(path, BmpRefusal::Truncated, shortPixels);
    }
    file.close();

    if (topDown)
        reverseRows(image.Pixels, image.Stride, rows);

    LoadResult result;
    result.image = std::move(image);
    return result;
}

QString depthText(qint16 bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return QStringLiteral("1bpp (Monochrome)");
    case 2:
        return QStringLiteral("2bpp (4 colours)");
    case 4:
        return QStringLiteral("4bpp (16 colours)");
    case 8:
        return QStringLiteral("8bpp (256 colours)");
    default:
        return {};
    }
}

QString attributeLine(const BmpImage &image)
{
    return QString::number(image.Width) + QLatin1Char('x') + QString::number(image.Height) +
           QStringLiteral(", ") + depthText(image.BitsPerPixel) + QLatin1Char(' ') +
           QLatin1Char(' ') + QString::number(qint64(image.Stride) * image.Height) +
           QStringLiteral(" Bytes");
}

qint64 flatSize(const BmpImage &image)
{
    return qint64(image.Height) * image.RowBytes;
}

QByteArray flatten(const BmpImage &image)
{
    const qsizetype rows = image.Height;
    const qsizetype rowBytes = image.RowBytes;
    const qsizetype stored = image.Stride;
    Q_ASSERT(rows >= 0 && rowBytes <= stored && image.Pixels.size() >= stored * rows);
    if (rows <= 0 || rowBytes <= 0 || rowBytes > stored || image.Pixels.size() < stored * rows)
        return {};

    QByteArray flat(rows * rowBytes, Qt::Uninitialized);
    char *out = flat.data();
    const char *in = image.Pixels.constData();
    for (qsizetype r = 0; r < rows; ++r)
        std::memcpy(out + r * rowBytes, in + stored * (rows - 1 - r), rowBytes);
    return flat;
}

} // namespace tavik
