#include "image/bmploader.h"
#include "image/compressor.h"
#include "image/imagedocument.h"
#include "link/runlength.h"
#include "texts.h"

#include <QRandomGenerator>
#include <QTest>

using namespace tavik;
namespace texts = tavik::test::texts;

namespace {

QByteArray repeated(qsizetype count, char value)
{
    return QByteArray(count, value);
}

// count bytes in which no two neighbours are equal.
QByteArray distinct(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

QByteArray alternating(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        bytes[i] = (i % 2) ? '\x02' : '\x01';
    return bytes;
}

// Walks the blocks of a stream; gives an empty text when each block is well formed (a run of 2 to
// 255, a literal of 1 to 254 bytes with no two equal neighbours, nothing cut off, no 1 block),
// otherwise what is wrong.
QString blockFault(const QByteArray &stream)
{
    qsizetype i = 0;
    while (i < stream.size()) {
        const auto first = static_cast<uchar>(stream[i]);
        if (first == 1)
            return QStringLiteral("block at %1 starts with 1").arg(i);
        if (i + 1 >= stream.size())
            return QStringLiteral("block at %1 is cut off").arg(i);
        if (first != 0) {
            i += 2;
            continue;
        }
        const auto count = static_cast<uchar>(stream[i + 1]);
        if (count < 1 || count > 254)
            return QStringLiteral("literal at %1 holds %2 bytes").arg(i).arg(count);
        if (i + 2 + count > stream.size())
            return QStringLiteral("literal at %1 is cut off").arg(i);
        for (qsizetype at = i + 3; at < i + 2 + count; ++at)
            if (stream[at] == stream[at - 1])
                return QStringLiteral("literal at %1 holds two equal neighbours").arg(i);
        i += 2 + count;
    }
    return {};
}

} // namespace

class TestCompressor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void streams_data();
    void streams();
    void roundTrip_data();
    void roundTrip();
    void expandStopsAtSizeAndDamage_data();
    void expandStopsAtSizeAndDamage();
    void sizeLine_data();
    void sizeLine();

    void compressimageWithoutImageChangesNothing();
    void compressimageFillsCompdata();
};

void TestCompressor::streams_data()
{
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<QByteArray>("stream");

    QTest::newRow("worked example") << QByteArray::fromHex("0000000507070707010203")
                                    << QByteArray::fromHex("030000010504070003010203");
    QTest::newRow("300 x AA") << repeated(300, '\xAA') << QByteArray::fromHex("FFAA2DAA");
    QTest::newRow("1000 x 55") << repeated(1000, '\x55') << QByteArray::fromHex("FF55FF55FF55EB55");
    const QByteArray alt = alternating(300);
    QTest::newRow("300 alternating 01 02")
        << alt
        << QByteArray::fromHex("00FE") + alt.left(254) + QByteArray::fromHex("002E") + alt.mid(254);
    QTest::newRow("single 09") << QByteArray::fromHex("09") << QByteArray::fromHex("000109");
    QTest::newRow("05 00") << QByteArray::fromHex("0500") << QByteArray::fromHex("00020500");
    QTest::newRow("05 00 00") << QByteArray::fromHex("050000") << QByteArray::fromHex("0001050200");
    QTest::newRow("255 equal") << repeated(255, '\x07') << QByteArray::fromHex("FF07");
    QTest::newRow("256 equal") << repeated(256, '\x07') << QByteArray::fromHex("FF07000107");
    QTest::newRow("254 distinct") << distinct(254) << QByteArray::fromHex("00FE") + distinct(254);
    const QByteArray d255 = distinct(255);
    QTest::newRow("255 distinct") << d255
                                  << QByteArray::fromHex("00FE") + d255.left(254) +
                                         QByteArray::fromHex("0001") + d255.right(1);
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("two equal") << QByteArray::fromHex("0707") << QByteArray::fromHex("0207");
    QTest::newRow("zero inside a literal")
        << QByteArray::fromHex("010002") << QByteArray::fromHex("0003010002");
    QTest::newRow("literal ended by a run at the end")
        << QByteArray::fromHex("01020303") << QByteArray::fromHex("000201020203");
    QTest::newRow("A A B, five thirds")
        << QByteArray::fromHex("010102010102") << QByteArray::fromHex("02010001020201000102");
}

void TestCompressor::streams()
{
    QFETCH(QByteArray, flat);
    QFETCH(QByteArray, stream);

    QCOMPARE(compressStream(flat).toHex(' '), stream.toHex(' '));
}

void TestCompressor::roundTrip_data()
{
    QTest::addColumn<QByteArray>("flat");

    QRandomGenerator random(4242);
    for (const int size : {1, 2, 3, 7, 100, 1000, 65536, 1 << 20}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &b : bytes)
            b = static_cast<char>(random.bounded(256));
        QTest::addRow("random %d", size) << bytes;
        // Few values, so runs of every length turn up among the literals.
        for (char &b : bytes)
            b = static_cast<char>(random.bounded(3) * 0x7F);
        QTest::addRow("random of three values %d", size) << bytes;
    }

    QByteArray runs;
    for (int value = 0; value < 256; ++value)
        for (const int length : {1, 2, 3, 253, 254, 255, 256, 257, 509, 510, 511})
            runs += repeated(length, static_cast<char>(value)) + static_cast<char>(value ^ 0x55);
    QTest::newRow("every value in runs around 255") << runs;

    QByteArray literals;
    for (const int length : {1, 2, 253, 254, 255, 256, 508, 509})
        literals += distinct(length) + repeated(2, '\xEE') + distinct(length) + '\xEE';
    QTest::newRow("literals around 254") << literals;

    QByteArray aab;
    for (int i = 0; i < 100000; ++i)
        aab += QByteArray::fromHex("4141") + static_cast<char>(i & 0xFF);
    QTest::newRow("A A B") << aab;
}

void TestCompressor::roundTrip()
{
    QFETCH(QByteArray, flat);

    const QByteArray stream = compressStream(flat);
    const QString fault = blockFault(stream);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(stream.size() <= (5 * flat.size() + 2) / 3 + 2);
    QCOMPARE(expandStream(stream), flat);
    QCOMPARE(expandStream(stream + QByteArray(11, '\0'), flat.size()), flat);
}

void TestCompressor::expandStopsAtSizeAndDamage_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<QByteArray>("flat");

    QTest::newRow("run cut at the size")
        << QByteArray::fromHex("FFAA") << 10 << repeated(10, '\xAA');
    QTest::newRow("literal cut at the size")
        << QByteArray::fromHex("0003010203") << 2 << QByteArray::fromHex("0102");
    QTest::newRow("bytes after the size not read")
        << QByteArray::fromHex("020701") << 2 << QByteArray::fromHex("0707");
    QTest::newRow("block starting with 1")
        << QByteArray::fromHex("0207010902AA") << -1 << QByteArray::fromHex("0707");
    QTest::newRow("run without its value")
        << QByteArray::fromHex("020703") << -1 << QByteArray::fromHex("0707");
    QTest::newRow("literal cut off")
        << QByteArray::fromHex("02070005AABB") << -1 << QByteArray::fromHex("0707");
    QTest::newRow("stream shorter than expected")
        << QByteArray::fromHex("0207") << 5 << QByteArray::fromHex("0707");
}

void TestCompressor::expandStopsAtSizeAndDamage()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, expectedSize);
    QFETCH(QByteArray, flat);

    QCOMPARE(expandStream(stream, expectedSize).toHex(' '), flat.toHex(' '));
}

void TestCompressor::sizeLine_data()
{
    QTest::addColumn<int>("complen");
    QTest::addColumn<QString>("line");

    QTest::newRow("0") << 0 << QStringLiteral(" 0") + texts::Bytes;
    QTest::newRow("12") << 12 << QStringLiteral(" 12") + texts::Bytes;
    QTest::newRow("1234") << 1234 << QStringLiteral(" 1234") + texts::Bytes;
}

void TestCompressor::sizeLine()
{
    QFETCH(int, complen);
    QFETCH(QString, line);

    QCOMPARE(compressedSizeLine(complen), line);
}

void TestCompressor::compressimageWithoutImageChangesNothing()
{
    ImageDocument m;
    m.setCompressed(QByteArray::fromHex("0207000000"), 2);

    QVERIFY(compressimage(m).isEmpty());
    QCOMPARE(m.compdata(), QByteArray::fromHex("0207000000"));
    QCOMPARE(m.complen(), 2);
}

// Two stored rows, bottom first, with padding EE: the stream comes from the top row first and
// holds no padding; compdata is the stream and 11 zeros.
void TestCompressor::compressimageFillsCompdata()
{
    ImageDocument m;
    m.setCompressed(QByteArray(5000, '\x33'), 4989);
    BmpImage image;
    image.Width = 3;
    image.Height = 2;
    image.BitsPerPixel = 8;
    image.Stride = 4;
    image.RowBytes = 3;
    image.Pixels = QByteArray::fromHex("010203EE070707EE");
    m.setBitmap(image, QString());

    const QByteArray stream = QByteArray::fromHex("03070003010203");
    QCOMPARE(compressimage(m), QStringLiteral(" 7") + texts::Bytes);
    QCOMPARE(m.complen(), stream.size());
    QCOMPARE(m.compdata().size(), m.complen() + 11);
    QCOMPARE(m.compdata().at(m.complen()), '\0');
    QCOMPARE(m.compdata(), stream + QByteArray(11, '\0'));
}

QTEST_GUILESS_MAIN(TestCompressor)
#include "tst_compressor.moc"
