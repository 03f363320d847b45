#include "image/convert.h"

#include "common/regularfile.h"
#include "common/reporter.h"
#include "image/bmploader.h"
#include "registers/plainregisterboxes.h"
#include "registers/registerfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tavik {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr quint32 PixelsPerMetre = 2835; // 72 dots per inch

// The nearest-colour lookup of the error diffusion works on components cut to this many bits.
constexpr int LookupBits = 6;
constexpr int LookupShift = 8 - LookupBits;
constexpr int LookupSide = 1 << LookupBits;

// Floyd and Steinberg's weights, in sixteenths: right, below left, below, below right.
constexpr int ErrorRight = 7;
constexpr int ErrorBelowLeft = 3;
constexpr int ErrorBelow = 5;
constexpr int ErrorBelowRight = 1;
constexpr int ErrorScale = 16;

void putU16(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

void putU32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

int distance(int r, int g, int b, QRgb colour)
{
    return std::abs(r - qRed(colour)) + std::abs(g - qGreen(colour)) + std::abs(b - qBlue(colour));
}

int nearestEntry(int r, int g, int b, const QList<QRgb> &table)
{
    int best = 0;
    int bestDistance = distance(r, g, b, table.first());
    for (int i = 1; i < table.size(); ++i) {
        const int d = distance(r, g, b, table[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The nearest entry of a table for every colour, its components cut to LookupBits: one lookup
// per pixel instead of a search through up to 256 entries.
class NearestLookup {
public:
    explicit NearestLookup(const QList<QRgb> &table)
        : m_entries(size_t(LookupSide) * LookupSide * LookupSide)
    {
        // Each cell answers for the colour at its middle.
        const int half = 1 << (LookupShift - 1);
        size_t i = 0;
        for (int r = 0; r < LookupSide; ++r)
            for (int g = 0; g < LookupSide; ++g)
                for (int b = 0; b < LookupSide; ++b)
                    m_entries[i++] =
                        quint8(nearestEntry((r << LookupShift) + half, (g << LookupShift) + half,
                                            (b << LookupShift) + half, table));
    }

    int operator()(int r, int g, int b) const
    {
        return m_entries[(size_t(r >> LookupShift) << (2 * LookupBits)) |
                         (size_t(g >> LookupShift) << LookupBits) | size_t(b >> LookupShift)];
    }

private:
    std::vector<quint8> m_entries;
};

// Floyd-Steinberg error diffusion onto table. QImage dithers only onto palettes it chooses itself
// (black and white, or one of its own making): given a colour table, convertToFormat takes the
// nearest entry for each pixel and leaves its dithering flags unused.
QImage diffuse(const QImage &rgb, const QList<QRgb> &table)
{
    const NearestLookup nearest(table);
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    const int width = rgb.width();
    // Errors owed to this row and the next, in sixteenths, three components per pixel, with a
    // spare pixel at either end.
    const size_t rowSize = size_t(width + 2) * 3;
    std::vector<int> here(rowSize, 0);
    std::vector<int> below(rowSize, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *line = out.scanLine(y);
        std::fill(below.begin(), below.end(), 0);
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(x + 1) * 3;
            const int wanted[3] = {
                std::clamp(qRed(in[x]) + here[at] / ErrorScale, 0, 255),
                std::clamp(qGreen(in[x]) + here[at + 1] / ErrorScale, 0, 255),
                std::clamp(qBlue(in[x]) + here[at + 2] / ErrorScale, 0, 255),
            };
            const int index = nearest(wanted[0], wanted[1], wanted[2]);
            line[x] = uchar(index);
            const QRgb got = table[index];
            const int error[3] = {wanted[0] - qRed(got), wanted[1] - qGreen(got),
                                  wanted[2] - qBlue(got)};
            for (size_t k = 0; k < 3; ++k) {
                here[at + 3 + k] += error[k] * ErrorRight;
                below[at - 3 + k] += error[k] * ErrorBelowLeft;
                below[at + k] += error[k] * ErrorBelow;
                below[at + 3 + k] += error[k] * ErrorBelowRight;
            }
        }
        std::swap(here, below);
    }
    return out;
}

// The picture without transparency, laid on background, in 32-bit RGB.
QImage opaque(const QImage &picture, QRgb background)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage laid(picture.size(), QImage::Format_RGB32);
    laid.fill(background);
    QPainter painter(&laid);
    painter.drawImage(0, 0, picture);
    return laid;
}

// A black-and-white picture by QImage's own conversion, which thresholds or diffuses its grey
// levels; its indexes turned into the module's (0 black, 1 white).
QImage blackAndWhite(const QImage &rgb, bool dither)
{
    const QImage mono = rgb.convertToFormat(
        QImage::Format_Mono, Qt::MonoOnly | (dither ? Qt::DiffuseDither : Qt::ThresholdDither));
    const QList<QRgb> colours = depthColours(1, {});
    const int whiteIndex = qGray(mono.color(1)) > qGray(mono.color(0)) ? 1 : 0;
    QImage out(mono.size(), QImage::Format_Indexed8);
    out.setColorTable(colours);
    for (int y = 0; y < mono.height(); ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < mono.width(); ++x)
            line[x] = uchar(mono.pixelIndex(x, y) == whiteIndex ? 1 : 0);
    }
    return out;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

ConvertResult refused(const QString &message)
{
    ConvertResult result;
    result.error = message;
    return result;
}

} // namespace

std::optional<ColourTable> readColourTable(const QString &path, Reporter &report)
{
    PlainRegisterBoxes boxes;
    if (!loadregfile(path, boxes, report))
        return std::nullopt;
    // A loaded file holds two hexadecimal digits per entry, so every box converts.
    const auto bytes = registerBytes(boxes, report, QString());
    if (!bytes)
        return std::nullopt;
    std::array<quint8, ColourComponents> colours{};
    std::copy_n(bytes->begin() + ColourFirst, ColourComponents, colours.begin());
    return colourTable(colours);
}

QSize convertedSize(const QSize &picture, const QSize &fit)
{
    if (!fit.isValid())
        return picture;
    // A very long, thin picture keeps at least one pixel across.
    return picture.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage convertPicture(const QImage &picture, const ConvertSettings &settings)
{
    const QList<QRgb> colours = depthColours(settings.depth, settings.lut);
    QImage rgb = opaque(picture, colours.first());
    if (const QSize size = convertedSize(rgb.size(), settings.fit); size != rgb.size())
        rgb = rgb.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Black, white and greys go by the picture's brightness (QImage's grey level, in linear
    // light), not by the colour distance to each grey.
    if (settings.depth <= 2)
        rgb = rgb.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    if (settings.depth == 1)
        return blackAndWhite(rgb, settings.dither);
    if (settings.dither)
        return diffuse(rgb, colours);
    return rgb.convertToFormat(QImage::Format_Indexed8, colours);
}

BmpImage packPixels(const QImage &indexed, int depth)
{
    BmpImage image;
    image.Width = qint16(indexed.width());
    image.Height = indexed.height();
    image.BitsPerPixel = qint16(depth);
    image.RowBytes = (indexed.width() * depth + 7) / 8;
    image.Stride = qint16((indexed.width() * depth + 31) / 32 * 4);
    image.Pixels = QByteArray(qsizetype(image.Stride) * image.Height, '\0');
    const int perByte = 8 / depth;
    for (int y = 0; y < image.Height; ++y) {
        const uchar *line = indexed.constScanLine(y);
        char *row = image.Pixels.data() + qsizetype(image.Stride) * (image.Height - 1 - y);
        for (int x = 0; x < image.Width; ++x) {
            const int shift = (perByte - 1 - x % perByte) * depth;
            row[x / perByte] = char(uchar(row[x / perByte]) | (line[x] << shift));
        }
    }
    return image;
}

QByteArray bmpFile(const BmpImage &image, const QList<QRgb> &colours)
{
    const quint32 offset = quint32(FileHeaderSize + InfoHeaderSize + 4 * colours.size());
    QByteArray file;
    file.reserve(qsizetype(offset) + image.Pixels.size());
    file += "BM";
    putU32(file, offset + quint32(image.Pixels.size()));
    putU32(file, 0);
    putU32(file, offset);
    putU32(file, InfoHeaderSize);
    putU32(file, quint32(image.Width));
    putU32(file, quint32(image.Height)); // positive: the bottom row comes first
    putU16(file, 1);
    putU16(file, quint16(image.BitsPerPixel));
    putU32(file, 0); // no compression
    putU32(file, quint32(image.Pixels.size()));
    putU32(file, PixelsPerMetre);
    putU32(file, PixelsPerMetre);
    putU32(file, quint32(colours.size()));
    putU32(file, 0);
    for (const QRgb colour : colours) {
        file.append(char(qBlue(colour))).append(char(qGreen(colour))).append(char(qRed(colour)));
        file.append('\0');
    }
    return file + image.Pixels;
}

QString sizeRefusal(const QSize &size, int depth)
{
    const auto tooLarge = [&](const QString &why) {
        return QStringLiteral("a %1x%2 bitmap at %3 bits per pixel would be %4, more than the "
                              "loader takes; give --fit a smaller size")
            .arg(size.width())
            .arg(size.height())
            .arg(depth)
            .arg(why);
    };
    if (size.width() > MaxBmpWidth)
        return tooLarge(QStringLiteral("wider than %1 pixels").arg(MaxBmpWidth));
    if (qint64(size.width()) * depth > MaxBmpRowBits)
        return tooLarge(QStringLiteral("%1 pixels wide, a row of more than %2 bits")
                            .arg(size.width())
                            .arg(MaxBmpRowBits));
    if (size.height() > MaxBmpRows)
        return tooLarge(QStringLiteral("more than %1 rows high").arg(MaxBmpRows));
    return QString();
}

ConvertResult convertFile(const QString &path, const ConvertSettings &settings)
{
    QFile file;
    const RegularOpen opened = openRegularFile(path, file);
    switch (opened.result) {
    case RegularOpen::Result::Opened:
        break;
    case RegularOpen::Result::Missing:
        return refused(
            QStringLiteral("Cannot read \"%1\": there is no such file.").arg(shown(path)));
    case RegularOpen::Result::NotRegular:
        return refused(QStringLiteral("Cannot read \"%1\": it is not a picture file but %2.")
                           .arg(shown(path), opened.reason));
    case RegularOpen::Result::Failed:
        return refused(QStringLiteral("Cannot read \"%1\": %2.").arg(shown(path), opened.reason));
    }
    // The name's suffix is only a hint: a reader for the content is looked for when it fails.
    QImageReader reader(&file, QFileInfo(path).suffix().toLatin1());
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return refused(QStringLiteral("Cannot read \"%1\" as a picture: %2.")
                           .arg(shown(path), reader.errorString()));
    const QSize size = convertedSize(picture.size(), settings.fit);
    if (const QString why = sizeRefusal(size, settings.depth); !why.isEmpty())
        return refused(QStringLiteral("Cannot convert \"%1\": %2.").arg(shown(path), why));

    const QImage indexed = convertPicture(picture, settings);
    ConvertResult result;
    result.image = packPixels(indexed, settings.depth);
    result.file = bmpFile(result.image, indexed.colorTable());
    return result;
}

} // namespace tavik
