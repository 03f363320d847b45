#include "image/convert.h"

#include "common/regularfile.h"
#include "image/bmploader.h"
#include "image/compressor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tavik {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr quint32 PixelsPerMetre = 2835; // 72 dots per inch
constexpr qint64 HeadBytes = 12;         // enough of a file to tell WebP and TIFF by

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
// per pixel instead of a search through up to 256 entries. A cell is found when first asked for,
// so a small picture costs a few searches, not one for each of the 2^18 cells.
class NearestLookup {
public:
    explicit NearestLookup(const QList<QRgb> &table)
        : m_table(table)
        , m_entries(size_t(LookupSide) * LookupSide * LookupSide, Unknown)
    {
    }

    int operator()(int r, int g, int b)
    {
        const size_t cell = (size_t(r >> LookupShift) << (2 * LookupBits)) |
                            (size_t(g >> LookupShift) << LookupBits) | size_t(b >> LookupShift);
        quint16 &entry = m_entries[cell];
        if (entry == Unknown) {
            // Each cell answers for the colour at its middle.
            constexpr int Half = 1 << (LookupShift - 1);
            entry = quint16(nearestEntry(((r >> LookupShift) << LookupShift) + Half,
                                         ((g >> LookupShift) << LookupShift) + Half,
                                         ((b >> LookupShift) << LookupShift) + Half, m_table));
        }
        return entry;
    }

private:
    static constexpr quint16 Unknown = 0xFFFF; // no table has that many entries

    const QList<QRgb> &m_table;
    std::vector<quint16> m_entries;
};

// Floyd-Steinberg error diffusion onto table. QImage dithers only onto palettes it chooses itself
// (black and white, or one of its own making): given a colour table, convertToFormat takes the
// nearest entry for each pixel and leaves its dithering flags unused.
QImage diffuse(const QImage &rgb, const QList<QRgb> &table)
{
    NearestLookup nearest(table);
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

// Bayer's 8 x 8 threshold matrix: the order in which the 64 places of a tile light up as a level
// rises, each place as far from those before it as can be.
constexpr int TileSide = 8;
constexpr int TilePlaces = TileSide * TileSide;
constexpr std::array<std::array<int, TileSide>, TileSide> Bayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// The step between the levels a table has of one component (0 red, 1 green, 2 blue): its range
// over the number of steps, 255 for black and white, 85 for four even levels.
double levelStep(const QList<QRgb> &table, int component)
{
    std::vector<int> levels;
    for (const QRgb colour : table) {
        const int level = component == 0   ? qRed(colour)
                          : component == 1 ? qGreen(colour)
                                           : qBlue(colour);
        if (std::find(levels.begin(), levels.end(), level) == levels.end())
            levels.push_back(level);
    }
    if (levels.size() < 2)
        return 0;
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    return double(*high - *low) / double(levels.size() - 1);
}

// Ordered dithering onto table: every component moves by the threshold of the pixel's place in
// the tile, up or down by less than half the step between the table's levels, and the pixel
// takes the nearest entry. A flat colour between two levels becomes a fixed pattern of both, in
// about the share its place between them gives. The move stays short of half a step by what the
// lookup's cells may be off (a cell answers for its middle) and one more, so a colour of the
// table stays itself wherever it stands: text and lines in the module's colours keep their edges.
QImage ordered(const QImage &rgb, const QList<QRgb> &table)
{
    constexpr int Margin = 2 * ((1 << (LookupShift - 1)) + 1); // on both sides
    NearestLookup nearest(table);
    // The move at every place of the tile, for each component.
    std::array<std::array<int, 3>, TilePlaces> offsets{};
    for (int k = 0; k < 3; ++k) {
        const double reach = std::max(levelStep(table, k) - Margin, 0.0);
        for (int place = 0; place < TilePlaces; ++place) {
            const double threshold =
                (Bayer[size_t(place / TileSide)][size_t(place % TileSide)] + 0.5) / TilePlaces;
            offsets[size_t(place)][size_t(k)] = int(std::lround((threshold - 0.5) * reach));
        }
    }
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *line = out.scanLine(y);
        const auto *row = &offsets[size_t(y % TileSide) * TileSide];
        for (int x = 0; x < rgb.width(); ++x) {
            const std::array<int, 3> &offset = row[x % TileSide];
            line[x] = uchar(nearest(std::clamp(qRed(in[x]) + offset[0], 0, 255),
                                    std::clamp(qGreen(in[x]) + offset[1], 0, 255),
                                    std::clamp(qBlue(in[x]) + offset[2], 0, 255)));
        }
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

// The size a picture is scaled to: the result's size but for Fill, whose scaled picture covers
// the target and is then cut to it.
QSize scaledSize(const QSize &picture, const ConvertSettings &settings)
{
    if (settings.target.isEmpty())
        return picture;
    // A very long, thin picture keeps at least one pixel across.
    const auto keepingAspect = [&](Qt::AspectRatioMode mode) {
        return picture.scaled(settings.target, mode).expandedTo(QSize(1, 1));
    };
    switch (settings.sizeMode) {
    case SizeMode::AsItIs:
        break;
    case SizeMode::Fit:
        return keepingAspect(Qt::KeepAspectRatio);
    case SizeMode::Shrink:
        return picture.boundedTo(settings.target) == picture ? picture
                                                             : keepingAspect(Qt::KeepAspectRatio);
    case SizeMode::Fill:
        return keepingAspect(Qt::KeepAspectRatioByExpanding);
    case SizeMode::Stretch:
        return settings.target;
    }
    return picture;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The formats Qt reads only through its image-format plugins, told by their first bytes or the
// name's suffix: the reader's name for each, and the suffixes it goes by.
struct PluginFormat {
    QByteArray reader;
    QStringList suffixes;
    bool (*starts)(const QByteArray &head);
};

const std::array<PluginFormat, 2> &pluginFormats()
{
    static const std::array<PluginFormat, 2> formats = {{
        {"webp",
         {QStringLiteral("webp")},
         [](const QByteArray &head) {
             return head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
         }},
        {"tiff",
         {QStringLiteral("tif"), QStringLiteral("tiff")},
         [](const QByteArray &head) {
             return head.startsWith(QByteArray("II*\0", 4)) ||
                    head.startsWith(QByteArray("MM\0*", 4));
         }},
    }};
    return formats;
}

// The Debian package that holds those readers.
constexpr const char *PluginPackage = "qt6-image-formats-plugins";

// Why a picture no reader took may need the plugins: "" when it is of no format they add, or the
// reader is installed (and so the file itself is at fault).
QString missingReader(const QString &path, const QByteArray &head)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    for (const PluginFormat &format : pluginFormats()) {
        if (!format.starts(head) && !format.suffixes.contains(suffix))
            continue;
        if (installed.contains(format.reader))
            return QString();
        return QStringLiteral("no reader for %1 pictures is installed; install the Debian package "
                              "%2, which adds it")
            .arg(QString::fromLatin1(format.reader.toUpper()), QLatin1String(PluginPackage));
    }
    return QString();
}

} // namespace

QSize convertedSize(const QSize &picture, const ConvertSettings &settings)
{
    if (settings.sizeMode == SizeMode::Fill && !settings.target.isEmpty())
        return settings.target;
    return scaledSize(picture, settings);
}

QImage convertPicture(const QImage &picture, const ConvertSettings &settings)
{
    const QList<QRgb> colours = depthColours(settings.depth, settings.lut);
    QImage rgb = opaque(picture, colours.first());
    if (const QSize size = scaledSize(rgb.size(), settings); size != rgb.size())
        rgb = rgb.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (const QSize size = convertedSize(picture.size(), settings); size != rgb.size())
        rgb = rgb.copy(QRect(
            QPoint((rgb.width() - size.width()) / 2, (rgb.height() - size.height()) / 2), size));
    // Black, white and greys go by the picture's brightness (QImage's grey level, in linear
    // light), not by the colour distance to each grey.
    if (settings.depth <= 2)
        rgb = rgb.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    const Dithering dithering = settings.dithering;
    if (settings.depth == 1 && dithering != Dithering::Ordered)
        return blackAndWhite(rgb, dithering == Dithering::Diffuse);
    switch (dithering) {
    case Dithering::None:
        break;
    case Dithering::Diffuse:
        return diffuse(rgb, colours);
    case Dithering::Ordered:
        return ordered(rgb, colours);
    }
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

QImage bitmapPicture(const BmpImage &image, const QList<QRgb> &colours)
{
    const int depth = image.BitsPerPixel;
    if (!isDisplayDepth(depth) || image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() < qsizetype(image.Stride) * image.Height ||
        image.Stride * 8 < image.Width * depth)
        return QImage();
    QImage picture(image.Width, image.Height, QImage::Format_Indexed8);
    picture.setColorTable(colours);
    const int perByte = 8 / depth;
    const int mask = (1 << depth) - 1;
    for (int y = 0; y < image.Height; ++y) {
        const char *row =
            image.Pixels.constData() + qsizetype(image.Stride) * (image.Height - 1 - y);
        uchar *line = picture.scanLine(y);
        for (int x = 0; x < image.Width; ++x) {
            const int shift = (perByte - 1 - x % perByte) * depth;
            line[x] = uchar((uchar(row[x / perByte]) >> shift) & mask);
        }
    }
    return picture;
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

QString sizeRefusal(const QSize &size, int depth, const QString &wayOut)
{
    const auto tooLarge = [&](const QString &why) {
        return QStringLiteral("a %1x%2 bitmap at %3 bits per pixel would be %4, more than the "
                              "loader takes; %5")
            .arg(size.width())
            .arg(size.height())
            .arg(depth)
            .arg(why, wayOut);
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

qint64 ConvertedPicture::storedBytes() const
{
    return flatSize(image);
}

qint32 ConvertedPicture::compressedBytes() const
{
    return qint32(compressStream(flatten(image)).size());
}

QByteArray ConvertedPicture::file() const
{
    return bmpFile(image, indexed.colorTable());
}

ConvertedPicture convertForModule(const QImage &picture, const ConvertSettings &settings,
                                  const QString &wayOut)
{
    ConvertedPicture converted;
    if (picture.isNull()) {
        converted.refusal = QStringLiteral("there is no picture to convert");
        return converted;
    }
    converted.refusal =
        sizeRefusal(convertedSize(picture.size(), settings), settings.depth, wayOut);
    if (!converted.ok())
        return converted;
    converted.indexed = convertPicture(picture, settings);
    converted.image = packPixels(converted.indexed, settings.depth);
    return converted;
}

PictureRead readPicture(const QString &path)
{
    PictureRead read;
    QFile file;
    const RegularOpen opened = openRegularFile(path, file);
    switch (opened.result) {
    case RegularOpen::Result::Opened:
        break;
    case RegularOpen::Result::Missing:
        read.error = QStringLiteral("Cannot read \"%1\": there is no such file.").arg(shown(path));
        return read;
    case RegularOpen::Result::NotRegular:
        read.error = QStringLiteral("Cannot read \"%1\": it is not a picture file but %2.")
                         .arg(shown(path), opened.reason);
        return read;
    case RegularOpen::Result::Failed:
        read.error = QStringLiteral("Cannot read \"%1\": %2.").arg(shown(path), opened.reason);
        return read;
    }
    // The name's suffix is only a hint: a reader for the content is looked for when it fails.
    QImageReader reader(&file, QFileInfo(path).suffix().toLatin1());
    reader.setAutoTransform(true);
    read.picture = reader.read();
    if (!read.picture.isNull())
        return read;
    QString why = reader.errorString();
    if (file.seek(0))
        if (const QString missing = missingReader(path, file.read(HeadBytes)); !missing.isEmpty())
            why = missing;
    read.error = QStringLiteral("Cannot read \"%1\" as a picture: %2.").arg(shown(path), why);
    return read;
}

ConvertResult convertFile(const QString &path, const ConvertSettings &settings)
{
    const PictureRead read = readPicture(path);
    if (!read.ok()) {
        ConvertResult result;
        result.error = read.error;
        return result;
    }
    return convertRead(path, read.picture, settings);
}

ConvertResult convertRead(const QString &path, const QImage &picture,
                          const ConvertSettings &settings)
{
    ConvertResult result;
    const ConvertedPicture converted =
        convertForModule(picture, settings, QStringLiteral("give --fit a smaller size"));
    if (!converted.ok()) {
        result.error =
            QStringLiteral("Cannot convert \"%1\": %2.").arg(shown(path), converted.refusal);
        return result;
    }
    result.image = converted.image;
    result.file = converted.file();
    return result;
}

} // namespace tavik
