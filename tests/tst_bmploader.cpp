#include "bmpfixture.h"
#include "image/bmploader.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

using namespace tavik;
using namespace tavik::test;

namespace {

// A bitmap file to write: the fields the loader reads, what stands between the headers and the
// pixels, and the pixel bytes as they lie in the file.
struct BmpFile {
    QByteArray signature = "BM";
    quint32 infoSize = 40;
    qint32 width = 0;
    qint32 height = 0;
    quint16 bits = 0;
    quint32 compression = 0;
    QByteArray gap;
    QByteArray pixels;
    QByteArray trailer;
};

QByteArray bmpBytes(const BmpFile &f)
{
    QByteArray info;
    putU32(info, f.infoSize);
    if (f.infoSize == 12) {
        putU16(info, static_cast<quint16>(f.width));
        putU16(info, static_cast<quint16>(f.height));
        putU16(info, 1);
        putU16(info, f.bits);
    } else {
        putU32(info, static_cast<quint32>(f.width));
        putU32(info, static_cast<quint32>(f.height));
        putU16(info, 1);
        putU16(info, f.bits);
        putU32(info, f.compression);
        info.resize(std::max<qsizetype>(f.infoSize, 4), '\0');
    }

    const quint32 offset = 14 + info.size() + f.gap.size();
    QByteArray file = f.signature;
    putU32(file, offset + f.pixels.size() + f.trailer.size());
    putU32(file, 0);
    putU32(file, offset);
    return file + info + f.gap + f.pixels + f.trailer;
}

// Bytes in which neighbours differ and rows are easy to tell apart.
QByteArray pattern(qsizetype size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

// The rows of a stored pixel block in the opposite order.
QByteArray reversedRows(const QByteArray &pixels, qsizetype rowLength)
{
    QByteArray out;
    for (qsizetype at = pixels.size() - rowLength; at >= 0; at -= rowLength)
        out += pixels.mid(at, rowLength);
    return out;
}

quint32 u32At(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

BmpImage image(qint16 width, qint32 height, qint16 bits)
{
    BmpImage img;
    img.Width = width;
    img.Height = height;
    img.BitsPerPixel = bits;
    img.Stride = stride(width, bits);
    img.RowBytes = rowbytes(width, bits);
    img.Pixels = pattern(qsizetype(img.Stride) * height);
    return img;
}

} // namespace

class TestBmpLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void rowLength_data();
    void rowLength();
    void attributeLine_data();
    void attributeLine();
    void flattenTakesRowsTopFirstWithoutPadding();

    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void unopenable_data();
    void unopenable();
    void secondLoadReplacesEveryField();

    void corpus_data();
    void corpus();
    void corpusHasNoUnlistedFile();

private:
    QString write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

void TestBmpLoader::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestBmpLoader::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestBmpLoader::rowLength_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rowBytes");
    QTest::addColumn<int>("stride");

    QTest::newRow("1bpp width 33") << 33 << 1 << 5 << 8;
    QTest::newRow("1bpp width 5") << 5 << 1 << 1 << 4;
    QTest::newRow("4bpp width 7") << 7 << 4 << 4 << 4;
    QTest::newRow("8bpp width 4095") << 4095 << 8 << 4095 << 4096;
    QTest::newRow("24bpp width 10") << 10 << 24 << 30 << 32;
    QTest::newRow("1bpp width 32767") << 32767 << 1 << 4096 << 4096;
    QTest::newRow("2bpp width 3") << 3 << 2 << 1 << 4;
    QTest::newRow("16bpp width 3") << 3 << 16 << 6 << 8;
    QTest::newRow("32bpp width 1") << 1 << 32 << 4 << 4;
}

// The counts themselves, and a two-row file of that shape: the loader records them, keeps the
// padded rows and the flattened image takes the first RowBytes bytes of each, top row first.
void TestBmpLoader::rowLength()
{
    QFETCH(int, width);
    QFETCH(int, bits);
    QFETCH(int, rowBytes);
    QFETCH(int, stride);

    QCOMPARE(tavik::rowbytes(qint16(width), qint16(bits)), rowBytes);
    QCOMPARE(tavik::stride(qint16(width), qint16(bits)), stride);

    BmpFile f;
    f.width = width;
    f.height = 2;
    f.bits = quint16(bits);
    f.pixels = pattern(2 * stride, 1);
    const LoadResult loaded = loadBmp(write(QStringLiteral("row.bmp"), bmpBytes(f)));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(loaded.image->RowBytes, rowBytes);
    QCOMPARE(loaded.image->Stride, stride);
    QCOMPARE(loaded.image->Pixels, f.pixels);
    QCOMPARE(flatten(*loaded.image), f.pixels.mid(stride, rowBytes) + f.pixels.left(rowBytes));
}

void TestBmpLoader::attributeLine_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("line");

    const QString &bytes = texts::Bytes;
    QTest::newRow("1bpp") << 128 << 64 << 1
                          << QStringLiteral("128x64, %1  1024%2").arg(texts::Depth1, bytes);
    QTest::newRow("2bpp") << 3 << 2 << 2
                          << QStringLiteral("3x2, %1  8%2").arg(texts::Depth2, bytes);
    QTest::newRow("4bpp counts padding")
        << 7 << 3 << 4 << QStringLiteral("7x3, %1  12%2").arg(texts::Depth4, bytes);
    QTest::newRow("8bpp") << 4095 << 2 << 8
                          << QStringLiteral("4095x2, %1  8192%2").arg(texts::Depth8, bytes);
    QTest::newRow("16bpp no depth text") << 3 << 1 << 16 << QStringLiteral("3x1,   8") + bytes;
    QTest::newRow("24bpp no depth text")
        << 10 << 10 << 24 << QStringLiteral("10x10,   320") + bytes;
    QTest::newRow("32bpp no depth text")
        << 2 << 32767 << 32 << QStringLiteral("2x32767,   262136") + bytes;
    QTest::newRow("3bpp no depth text") << 5 << 2 << 3 << QStringLiteral("5x2,   8") + bytes;
    QTest::newRow("64bpp no depth text") << 2 << 1 << 64 << QStringLiteral("2x1,   16") + bytes;
    QTest::newRow("empty image") << 0 << 0 << 8
                                 << QStringLiteral("0x0, %1  0%2").arg(texts::Depth8, bytes);
}

void TestBmpLoader::attributeLine()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bits);
    QFETCH(QString, line);

    QCOMPARE(tavik::attributeLine(image(qint16(width), height, qint16(bits))), line);
}

void TestBmpLoader::flattenTakesRowsTopFirstWithoutPadding()
{
    BmpImage img;
    img.Width = 33;
    img.BitsPerPixel = 1;
    img.Height = 3;
    img.Stride = 8;
    img.RowBytes = 5;
    // Stored bottom row first; EE is padding.
    img.Pixels = QByteArray::fromHex("0001020304EEEEEE"
                                     "1011121314EEEEEE"
                                     "2021222324EEEEEE");
    QCOMPARE(flatten(img), QByteArray::fromHex("2021222324"
                                               "1011121314"
                                               "0001020304"));

    QVERIFY(flatten(BmpImage{}).isEmpty());
}

void TestBmpLoader::accepted_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("pixels");

    BmpFile f;
    f.width = 4;
    f.height = 2;
    f.bits = 8;
    f.gap = QByteArray(1024, '\xEE');
    f.pixels = pattern(8);
    QTest::newRow("colour table before the pixels") << bmpBytes(f) << 4 << 2 << 8 << f.pixels;

    f = BmpFile{};
    f.width = 3;
    f.height = 3;
    f.bits = 8;
    f.pixels = pattern(12);
    QTest::newRow("bottom-up kept as stored") << bmpBytes(f) << 3 << 3 << 8 << f.pixels;
    f.height = -3;
    QTest::newRow("top-down stored bottom row first")
        << bmpBytes(f) << 3 << 3 << 8 << reversedRows(f.pixels, 4);

    f = BmpFile{};
    f.infoSize = 12;
    f.width = 5;
    f.height = 3;
    f.bits = 1;
    f.gap = QByteArray(6, '\xEE');
    f.pixels = pattern(12);
    QTest::newRow("core header") << bmpBytes(f) << 5 << 3 << 1 << f.pixels;

    f = BmpFile{};
    f.infoSize = 16;
    f.width = 6;
    f.height = 2;
    f.bits = 4;
    f.pixels = pattern(8);
    QTest::newRow("16-byte header without compression field")
        << bmpBytes(f) << 6 << 2 << 4 << f.pixels;
    f.infoSize = 64;
    QTest::newRow("64-byte header uncompressed") << bmpBytes(f) << 6 << 2 << 4 << f.pixels;

    f = BmpFile{};
    f.width = 3;
    f.height = 2;
    f.bits = 16;
    f.compression = 3;
    f.gap = QByteArray::fromHex("00F80000E00700001F000000");
    f.pixels = pattern(16);
    QTest::newRow("bit fields") << bmpBytes(f) << 3 << 2 << 16 << f.pixels;
    f.infoSize = 56;
    f.gap.clear();
    QTest::newRow("bit fields in a 56-byte header") << bmpBytes(f) << 3 << 2 << 16 << f.pixels;
    f.infoSize = 124;
    f.bits = 32;
    f.compression = 6;
    f.pixels = pattern(24);
    QTest::newRow("alpha bit fields in a 124-byte header")
        << bmpBytes(f) << 3 << 2 << 32 << f.pixels;
    f.infoSize = 108;
    f.compression = 0;
    QTest::newRow("108-byte header") << bmpBytes(f) << 3 << 2 << 32 << f.pixels;

    f = BmpFile{};
    f.width = 2;
    f.height = 2;
    f.bits = 24;
    f.gap = QByteArray(40000, '\xEE');
    f.pixels = pattern(16);
    QTest::newRow("pixel offset above 32767") << bmpBytes(f) << 2 << 2 << 24 << f.pixels;

    f = BmpFile{};
    f.signature = "BM";
    f.width = 2;
    f.height = 1;
    f.bits = 8;
    f.pixels = pattern(4);
    f.trailer = QByteArray(100, '\xEE');
    QTest::newRow("bytes after the pixels ignored") << bmpBytes(f) << 2 << 1 << 8 << f.pixels;

    // The header size only tells the core header from the others: any other size has its fields
    // where the Windows header has them.
    f = BmpFile{};
    f.width = 5;
    f.height = 2;
    f.bits = 8;
    f.pixels = pattern(16);
    for (const quint32 size : {0u, 8u, 13u, 125u, 1723714u}) {
        QByteArray bytes = bmpBytes(f);
        qToLittleEndian<quint32>(size, bytes.data() + 14);
        QTest::addRow("info header size %u read as Windows", size)
            << bytes << 5 << 2 << 8 << f.pixels;
    }

    // Depths the loader has no name for load as long as a row stays within 32767 bits.
    for (const int bits : {3, 5, 12, 48, 64}) {
        f = BmpFile{};
        f.width = 3;
        f.height = 2;
        f.bits = quint16(bits);
        f.pixels = pattern(2 * stride(3, qint16(bits)));
        QTest::addRow("%d bits per pixel", bits) << bmpBytes(f) << 3 << 2 << bits << f.pixels;
    }
    f = BmpFile{};
    f.width = 511;
    f.height = 1;
    f.bits = 64;
    f.pixels = pattern(4088);
    QTest::newRow("64 bpp, widest row") << bmpBytes(f) << 511 << 1 << 64 << f.pixels;

    // Images without pixel bytes; the upload and the transfer refuse them, not the loader.
    const auto empty = [&](const char *name, qint32 width, qint32 height, quint16 bits) {
        BmpFile e;
        e.width = width;
        e.height = height;
        e.bits = bits;
        QTest::newRow(name) << bmpBytes(e) << int(width) << int(height) << int(bits)
                            << QByteArray();
    };
    empty("0 bits per pixel", 4, 2, 0);
    empty("width 0", 0, 2, 8);
    empty("height 0", 4, 0, 8);
    empty("0 by 0", 0, 0, 24);

    f = BmpFile{};
    f.width = 32767;
    f.height = 1;
    f.bits = 1;
    f.pixels = pattern(4096);
    QTest::newRow("widest row, 32767 bits") << bmpBytes(f) << 32767 << 1 << 1 << f.pixels;

    f = BmpFile{};
    f.width = 1;
    f.height = 32767;
    f.bits = 8;
    f.pixels = pattern(4 * 32767);
    QTest::newRow("tallest, 32767 rows") << bmpBytes(f) << 1 << 32767 << 8 << f.pixels;
    f.height = -32767;
    QTest::newRow("tallest top-down")
        << bmpBytes(f) << 1 << 32767 << 8 << reversedRows(f.pixels, 4);
}

void TestBmpLoader::accepted()
{
    QFETCH(QByteArray, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bits);
    QFETCH(QByteArray, pixels);

    const LoadResult loaded = loadBmp(write(QStringLiteral("accepted.bmp"), file));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(loaded.refusal, BmpRefusal::None);
    QVERIFY(loaded.error.isEmpty());
    const BmpImage &img = *loaded.image;
    QCOMPARE(img.Width, width);
    QCOMPARE(img.Height, height);
    QCOMPARE(img.BitsPerPixel, bits);
    QCOMPARE(img.Stride, stride(qint16(width), qint16(bits)));
    QCOMPARE(img.RowBytes, rowbytes(qint16(width), qint16(bits)));
    QCOMPARE(img.Pixels.size(), qsizetype(img.Stride) * img.Height);
    QCOMPARE(img.Pixels, pixels);
}

void TestBmpLoader::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<BmpRefusal>("refusal");

    BmpFile good;
    good.width = 4;
    good.height = 2;
    good.bits = 8;
    good.pixels = pattern(8);
    const QByteArray goodBytes = bmpBytes(good);

    QByteArray bytes = goodBytes;
    bytes[1] = 'A';
    QTest::newRow("signature BA") << bytes << BmpRefusal::NotBitmap;
    QTest::newRow("empty file") << QByteArray() << BmpRefusal::Truncated;
    QTest::newRow("only B") << QByteArray("B") << BmpRefusal::Truncated;
    QTest::newRow("ends in the file header") << goodBytes.left(16) << BmpRefusal::Truncated;
    QTest::newRow("ends before the bits per pixel") << goodBytes.left(29) << BmpRefusal::Truncated;
    QTest::newRow("ends in the info header") << goodBytes.left(40) << BmpRefusal::Truncated;
    QTest::newRow("one pixel byte short") << goodBytes.chopped(1) << BmpRefusal::Truncated;

    BmpFile f = good;
    f.gap = QByteArray(4, '\0');
    bytes = bmpBytes(f);
    qToLittleEndian<quint32>(14 + 40 + 4 + 1, bytes.data() + 10);
    QTest::newRow("offset leaves too few pixel bytes") << bytes << BmpRefusal::Truncated;
    bytes = goodBytes;
    qToLittleEndian<quint32>(0xFFFFFFF0u, bytes.data() + 10);
    QTest::newRow("offset beyond the file") << bytes << BmpRefusal::Truncated;

    f = good;
    f.pixels.clear();
    f.width = 3000000;
    f.height = 2000000;
    f.bits = 24;
    QTest::newRow("huge and empty") << bmpBytes(f) << BmpRefusal::Dimensions;
    f.width = 4095;
    f.height = 32767;
    f.bits = 8;
    QTest::newRow("promises 128 MB it does not hold") << bmpBytes(f) << BmpRefusal::Truncated;

    f = good;
    for (const auto &[code, name] :
         {std::pair{1u, "RLE8"}, std::pair{2u, "RLE4"}, std::pair{4u, "JPEG"}, std::pair{5u, "PNG"},
          std::pair{7u, "unknown code 7"}}) {
        f.compression = code;
        QTest::addRow("compression %s", name) << bmpBytes(f) << BmpRefusal::Compressed;
    }
    f.infoSize = 64;
    f.compression = 3;
    QTest::newRow("64-byte header Huffman") << bmpBytes(f) << BmpRefusal::Compressed;
    f.compression = 4;
    QTest::newRow("64-byte header RLE24") << bmpBytes(f) << BmpRefusal::Compressed;
    f.infoSize = 20;
    f.compression = 1;
    QTest::newRow("20-byte header RLE8") << bmpBytes(f) << BmpRefusal::Compressed;
    f = good;
    f.bits = 0;
    f.compression = 4;
    QTest::newRow("JPEG without a depth") << bmpBytes(f) << BmpRefusal::Compressed;

    f = good;
    f.width = 0;
    f.bits = 32768;
    QTest::newRow("32768 bits per pixel") << bmpBytes(f) << BmpRefusal::BitsPerPixel;
    f.bits = 65535;
    QTest::newRow("65535 bits per pixel") << bmpBytes(f) << BmpRefusal::BitsPerPixel;

    const auto shape = [&](const char *name, qint32 width, qint32 height, quint16 bits) {
        BmpFile s = good;
        s.width = width;
        s.height = height;
        s.bits = bits;
        s.pixels = QByteArray(8192, '\0');
        QTest::newRow(name) << bmpBytes(s) << BmpRefusal::Dimensions;
    };
    shape("width -127", -127, 2, 8);
    shape("width 32768 at 0bpp", 32768, 1, 0);
    shape("row of 32768 bits at 8bpp", 4096, 1, 8);
    shape("row of 32768 bits at 1bpp", 32768, 1, 1);
    shape("row of 32784 bits at 24bpp", 1366, 1, 24);
    shape("row of 32768 bits at 64bpp", 512, 1, 64);
    shape("row of 30000 bits times 2", 2, 1, 30000);
    shape("width over 65535", 65536 + 8, 1, 1);
    shape("height 32768", 1, 32768, 1);
    shape("height -32768", 1, -32768, 1);
    shape("most negative height", 1, std::numeric_limits<qint32>::min(), 1);

    f = good;
    f.infoSize = 12;
    f.width = 1;
    f.height = 40000;
    f.bits = 1;
    QTest::newRow("core header 40000 rows") << bmpBytes(f) << BmpRefusal::Dimensions;
}

void TestBmpLoader::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(BmpRefusal, refusal);

    const QString path = write(QStringLiteral("refused.bmp"), file);
    const LoadResult loaded = loadBmp(path);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.refusal, refusal);
    QVERIFY2(loaded.error.contains(QDir::toNativeSeparators(path)), qPrintable(loaded.error));
}

void TestBmpLoader::unopenable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<BmpRefusal>("refusal");
    QTest::addColumn<QString>("says");

    const QString folder = m_dir.filePath(QStringLiteral("folder.bmp"));
    QVERIFY(QDir().mkpath(folder));
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.bmp"))
                             << BmpRefusal::CannotOpen << "No such file or directory";
    QTest::newRow("directory") << folder << BmpRefusal::NotRegularFile << "a directory";
#ifdef Q_OS_UNIX
    QTest::newRow("character device")
        << QStringLiteral("/dev/null") << BmpRefusal::NotRegularFile << "a character device";
    const QString link = m_dir.filePath(QStringLiteral("device.bmp"));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), link));
    QTest::newRow("link to a device") << link << BmpRefusal::NotRegularFile << "a character device";
#endif
}

void TestBmpLoader::unopenable()
{
    QFETCH(QString, path);
    QFETCH(BmpRefusal, refusal);
    QFETCH(QString, says);

    const LoadResult loaded = loadBmp(path);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.refusal, refusal);
    QVERIFY2(loaded.error.contains(QDir::toNativeSeparators(path)), qPrintable(loaded.error));
    QVERIFY2(loaded.error.contains(says), qPrintable(loaded.error));
}

void TestBmpLoader::secondLoadReplacesEveryField()
{
    BmpFile big;
    big.width = 127;
    big.height = -64;
    big.bits = 24;
    big.pixels = pattern(384 * 64, 3);
    BmpFile small;
    small.infoSize = 12;
    small.width = 5;
    small.height = 3;
    small.bits = 1;
    small.pixels = pattern(12, 9);

    BmpImage bmpdata;
    LoadResult loaded = loadBmp(write(QStringLiteral("first.bmp"), bmpBytes(big)));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    bmpdata = *loaded.image;
    QCOMPARE(bmpdata.Pixels.size(), 384 * 64);

    loaded = loadBmp(write(QStringLiteral("second.bmp"), bmpBytes(small)));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    bmpdata = *loaded.image;
    QCOMPARE(bmpdata.Width, 5);
    QCOMPARE(bmpdata.Height, 3);
    QCOMPARE(bmpdata.Stride, 4);
    QCOMPARE(bmpdata.RowBytes, 1);
    QCOMPARE(bmpdata.BitsPerPixel, 1);
    QCOMPARE(bmpdata.Pixels, small.pixels);
    QCOMPARE(tavik::attributeLine(bmpdata),
             QStringLiteral("5x3, %1  12%2").arg(texts::Depth1, texts::Bytes));
}

namespace {

struct Expected {
    BmpRefusal refusal = BmpRefusal::None;
    int width = 0;
    int height = 0; // negative for a top-down file
    int bits = 0;
};

Expected loads(int width, int height, int bits)
{
    return {BmpRefusal::None, width, height, bits};
}

Expected refuses(BmpRefusal refusal)
{
    return {refusal, 0, 0, 0};
}

// Every file of the BMP Suite in tests/data and what the loader makes of it.
const QList<std::pair<const char *, Expected>> &corpusTable()
{
    using R = BmpRefusal;
    static const QList<std::pair<const char *, Expected>> table = {
        {"g/pal1.bmp", loads(127, 64, 1)},
        {"g/pal1bg.bmp", loads(127, 64, 1)},
        {"g/pal1wb.bmp", loads(127, 64, 1)},
        {"g/pal4.bmp", loads(127, 64, 4)},
        {"g/pal4gs.bmp", loads(127, 64, 4)},
        {"g/pal4rle.bmp", refuses(R::Compressed)},
        {"g/pal8-0.bmp", loads(127, 64, 8)},
        {"g/pal8.bmp", loads(127, 64, 8)},
        {"g/pal8gs.bmp", loads(127, 64, 8)},
        {"g/pal8nonsquare.bmp", loads(127, 32, 8)},
        {"g/pal8os2.bmp", loads(127, 64, 8)},
        {"g/pal8rle.bmp", refuses(R::Compressed)},
        {"g/pal8topdown.bmp", loads(127, -64, 8)},
        {"g/pal8v4.bmp", loads(127, 64, 8)},
        {"g/pal8v5.bmp", loads(127, 64, 8)},
        {"g/pal8w124.bmp", loads(124, 61, 8)},
        {"g/pal8w125.bmp", loads(125, 62, 8)},
        {"g/pal8w126.bmp", loads(126, 63, 8)},
        {"g/rgb16-565.bmp", loads(127, 64, 16)},
        {"g/rgb16-565pal.bmp", loads(127, 64, 16)},
        {"g/rgb16.bmp", loads(127, 64, 16)},
        {"g/rgb16bfdef.bmp", loads(127, 64, 16)},
        {"g/rgb24.bmp", loads(127, 64, 24)},
        {"g/rgb24pal.bmp", loads(127, 64, 24)},
        {"g/rgb32.bmp", loads(127, 64, 32)},
        {"g/rgb32bf.bmp", loads(127, 64, 32)},
        {"g/rgb32bfdef.bmp", loads(127, 64, 32)},

        {"q/pal1huffmsb.bmp", refuses(R::Compressed)},
        {"q/pal1p1.bmp", loads(127, 64, 1)},
        {"q/pal2.bmp", loads(127, 64, 2)},
        {"q/pal2color.bmp", loads(127, 64, 2)},
        {"q/pal4rlecut.bmp", refuses(R::Compressed)},
        {"q/pal4rletrns.bmp", refuses(R::Compressed)},
        {"q/pal8offs.bmp", loads(127, 64, 8)},
        {"q/pal8os2-hs.bmp", loads(127, 64, 8)},
        {"q/pal8os2-sz.bmp", loads(127, 64, 8)},
        {"q/pal8os2sp.bmp", loads(127, 64, 8)},
        {"q/pal8os2v2-16.bmp", loads(127, 64, 8)},
        {"q/pal8os2v2-40sz.bmp", loads(127, 64, 8)},
        {"q/pal8os2v2-sz.bmp", loads(127, 64, 8)},
        {"q/pal8os2v2.bmp", loads(127, 64, 8)},
        {"q/pal8oversizepal.bmp", loads(127, 64, 8)},
        {"q/pal8rlecut.bmp", refuses(R::Compressed)},
        {"q/pal8rletrns.bmp", refuses(R::Compressed)},
        {"q/rgb16-231.bmp", loads(127, 64, 16)},
        {"q/rgb16-3103.bmp", loads(127, 64, 16)},
        {"q/rgb16faketrns.bmp", loads(127, 64, 16)},
        {"q/rgb24jpeg.bmp", refuses(R::Compressed)},
        {"q/rgb24largepal.bmp", loads(127, 64, 24)},
        {"q/rgb24lprof.bmp", loads(127, 64, 24)},
        {"q/rgb24png.bmp", refuses(R::Compressed)},
        {"q/rgb24rle24.bmp", refuses(R::Compressed)},
        {"q/rgb32-111110.bmp", loads(127, 64, 32)},
        {"q/rgb32-7187.bmp", loads(127, 64, 32)},
        {"q/rgb32-xbgr.bmp", loads(127, 64, 32)},
        {"q/rgb32fakealpha.bmp", loads(127, 64, 32)},
        {"q/rgb32h52.bmp", loads(127, 64, 32)},
        {"q/rgba16-1924.bmp", loads(127, 64, 16)},
        {"q/rgba16-4444.bmp", loads(127, 64, 16)},
        {"q/rgba16-5551.bmp", loads(127, 64, 16)},
        {"q/rgba32-1.bmp", loads(127, 64, 32)},
        {"q/rgba32-1010102.bmp", loads(127, 64, 32)},
        {"q/rgba32-2.bmp", loads(127, 64, 32)},
        {"q/rgba32-61754.bmp", loads(127, 64, 32)},
        {"q/rgba32-81284.bmp", loads(127, 64, 32)},
        {"q/rgba32abf.bmp", loads(127, 64, 32)},
        {"q/rgba32h56.bmp", loads(127, 64, 32)},
        {"q/rgba64.bmp", loads(127, 64, 64)},

        {"b/badbitcount.bmp", refuses(R::Dimensions)},
        {"b/badbitssize.bmp", loads(127, 64, 1)},
        {"b/baddens1.bmp", loads(127, 64, 1)},
        {"b/baddens2.bmp", loads(127, 64, 1)},
        {"b/badfilesize.bmp", loads(127, 64, 1)},
        {"b/badheadersize.bmp", loads(127, 64, 1)},
        {"b/badpalettesize.bmp", loads(127, 64, 8)},
        {"b/badplanes.bmp", loads(127, 64, 1)},
        {"b/badrle.bmp", refuses(R::Compressed)},
        {"b/badrle4.bmp", refuses(R::Compressed)},
        {"b/badrle4bis.bmp", refuses(R::Compressed)},
        {"b/badrle4ter.bmp", refuses(R::Compressed)},
        {"b/badrlebis.bmp", refuses(R::Compressed)},
        {"b/badrleter.bmp", refuses(R::Compressed)},
        {"b/badwidth.bmp", refuses(R::Dimensions)},
        {"b/pal8badindex.bmp", loads(127, 64, 8)},
        {"b/reallybig.bmp", refuses(R::Dimensions)},
        {"b/rgb16-880.bmp", loads(127, 64, 16)},
        {"b/rletopdown.bmp", refuses(R::Compressed)},
        {"b/shortfile.bmp", refuses(R::Truncated)},

        {"x/ba-bm.bmp", refuses(R::NotBitmap)},
    };
    return table;
}

QString corpusDir()
{
    return QStringLiteral(TAVIK_TESTDATA_DIR "/bmpsuite");
}

} // namespace

void TestBmpLoader::corpus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<BmpRefusal>("refusal");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bits");
    for (const auto &[name, expected] : corpusTable())
        QTest::newRow(name) << QString::fromLatin1(name) << expected.refusal << expected.width
                            << expected.height << expected.bits;
}

void TestBmpLoader::corpus()
{
    QFETCH(QString, name);
    QFETCH(BmpRefusal, refusal);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bits);

    const QString path = corpusDir() + QLatin1Char('/') + name;
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();

    const LoadResult loaded = loadBmp(path);
    QCOMPARE(loaded.refusal, refusal);
    if (refusal != BmpRefusal::None) {
        QVERIFY(!loaded.ok());
        QVERIFY(loaded.error.contains(QDir::toNativeSeparators(path)));
        return;
    }

    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    const BmpImage &img = *loaded.image;
    const int rows = std::abs(height);
    const int rowLength = (width * bits + 31) / 32 * 4;
    QCOMPARE(img.Width, width);
    QCOMPARE(img.Height, rows);
    QCOMPARE(img.BitsPerPixel, bits);
    QCOMPARE(img.Stride, rowLength);
    QCOMPARE(img.RowBytes, (width * bits + 7) / 8);

    const QByteArray stored = bytes.mid(u32At(bytes, 10), qsizetype(rowLength) * rows);
    QCOMPARE(stored.size(), qsizetype(rowLength) * rows);
    QCOMPARE(img.Pixels, height < 0 ? reversedRows(stored, rowLength) : stored);
}

void TestBmpLoader::corpusHasNoUnlistedFile()
{
    const QDir root(corpusDir());
    QVERIFY2(root.exists(), qPrintable(root.path()));

    QStringList listed;
    for (const auto &entry : corpusTable())
        listed << QString::fromLatin1(entry.first);
    QStringList found;
    const QStringList folders = {QStringLiteral("g"), QStringLiteral("q"), QStringLiteral("b"),
                                 QStringLiteral("x")};
    for (const QString &folder : folders)
        for (const QString &file : QDir(root.filePath(folder)).entryList(QDir::Files))
            found << folder + QLatin1Char('/') + file;
    listed.sort();
    found.sort();
    QCOMPARE(found, listed);
}

QTEST_GUILESS_MAIN(TestBmpLoader)
#include "tst_bmploader.moc"
