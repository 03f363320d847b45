// tavikctl put on tavik-sim over a pseudo-terminal, and what came with it: convert's size modes
// and dithering words, and show --from.

#include "bmpfixture.h"
#include "ctlrun.h"
#include "image/bmploader.h"
#include "image/compressor.h"
#include "picturefixture.h"
#include "regfixture.h"
#include "screenfixture.h"
#include "simprocess.h"
#include "texts.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// The lead pair, STX, address 0, the register read (21), index 3 with the 0 that escapes it,
// 4, 5 and the end pair: the one read of the display's size.
const QByteArray SizeRead = QByteArray::fromHex("0303020015030004050303");
// The start of the upload's memory-address frame (19).
const QByteArray MemoryAddressFrame = QByteArray::fromHex("0303020013");

// Every byte the host sent, in order, as a wire trace records them ("   0.017  >  03 03 02").
QByteArray hostBytes(const QString &tracePath)
{
    QFile file(tracePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression sent(
        QStringLiteral("^\\s*[0-9.]+\\s+>\\s+((?:[0-9a-f]{2} )*[0-9a-f]{2})(?:  |$)"));
    QByteArray bytes;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QRegularExpressionMatch match = sent.match(line);
        if (match.hasMatch())
            bytes += QByteArray::fromHex(match.captured(1).toLatin1());
    }
    return bytes;
}

// "--x 40 --y 20" as its words.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// A display of size, black but for the picture at with its top left at at.
QImage screenWith(const QSize &size, const QImage &picture, const QPoint &at)
{
    QImage screen = blackScreen(size.width(), size.height());
    QPainter painter(&screen);
    painter.drawImage(at, picture);
    return screen;
}

} // namespace

class TestPut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void putsThePicture_data();
    void putsThePicture();
    void theDisplaysSize_data();
    void theDisplaysSize();
    void refusals_data();
    void refusals();
    void failures_data();
    void failures();
    void portThatDoesNotOpen_data();
    void portThatDoesNotOpen();
    void convertSizes_data();
    void convertSizes();
    void convertDitherWords_data();
    void convertDitherWords();
    void orderedDithering();
    void convertRefusals_data();
    void convertRefusals();
    void showFrom_data();
    void showFrom();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // tavikctl convert NAME.png -o OUT with the options, and the bitmap it wrote.
    std::optional<BmpImage> convert(const QString &name, const QStringList &options,
                                    const QString &out) const
    {
        return convertedBitmap(path(name + ".png"), path(out), options);
    }
    // Runs tavikctl at 19200 baud on the simulator's line with a trace in trace.txt.
    Run onLine(const SimProcess &sim, const QStringList &arguments) const
    {
        QFile::remove(path(QStringLiteral("trace.txt")));
        return tavikctlOn(sim.device(),
                          QStringList{QStringLiteral("--baud"), QStringLiteral("19200"),
                                      QStringLiteral("--trace"),
                                      path(QStringLiteral("trace.txt"))} +
                              arguments);
    }

    QTemporaryDir m_dir;
};

void TestPut::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A 60 x 40 picture with a colour of its own at nearly every pixel.
    QImage picture(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 59, y * 255 / 39, (x + y) * 3));
    QVERIFY(picture.save(path(QStringLiteral("picture.png"))));
    QVERIFY(picture.scaled(200, 150).save(path(QStringLiteral("large.png"))));

    // Red, green and blue bands, a quarter, a half and a quarter of the width, in colours of the
    // module's table at 4 bits (entries 4, 2 and 1).
    QImage bands(400, 100, QImage::Format_RGB32);
    for (int y = 0; y < bands.height(); ++y)
        for (int x = 0; x < bands.width(); ++x)
            bands.setPixel(x, y,
                           x < 100   ? qRgb(0xAA, 0, 0)
                           : x < 300 ? qRgb(0, 0xAA, 0)
                                     : qRgb(0, 0, 0xAA));
    QVERIFY(bands.save(path(QStringLiteral("bands.png"))));

    QImage grey(32, 32, QImage::Format_RGB32);
    grey.fill(qRgb(0x80, 0x80, 0x80));
    QVERIFY(grey.save(path(QStringLiteral("grey.png"))));
}

void TestPut::putsThePicture_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("conversion");  // the options put and convert share
    QTest::addColumn<QStringList>("convertSize"); // the size options convert needs for the same
    QTest::addColumn<QStringList>("placing");     // put's own options
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("printed"); // %1 and %2: the memory's last address and its bytes

    // 60 pixels at 1 bit are 8 bytes a row; a display row is 40 bytes: 10 x 40 + 16 / 8 = 402.
    QTest::newRow("1 bit at (16, 10), as it is")
        << 1 << QStringList() << QStringList() << words("--x 16 --y 10") << QPoint(16, 10)
        << "picture: 60x40 pixels, 1 bit per pixel, 320 bytes\n"
           "memory: 0 to 319, 320 bytes\n"
           "display address: 402, the pixel (16, 10) of the 320x240 display\n"
           "block size: 8 bytes x 40 rows\n";
    // 4 bits: 30 bytes a picture row, 160 a display row: 20 x 160 + 40 / 2 = 3220.
    QTest::newRow("4 bits at (40, 20), ordered")
        << 4 << words("--dither ordered") << QStringList() << words("--x 40 --y 20")
        << QPoint(40, 20)
        << "picture: 60x40 pixels, 4 bits per pixel, 1200 bytes\n"
           "memory: 0 to 1199, 1200 bytes\n"
           "display address: 3220, the pixel (40, 20) of the 320x240 display\n"
           "block size: 30 bytes x 40 rows\n";
    // Fitted to 100 x 100: 100 x 66. Compressed, from 0x10000 = 65536.
    QTest::newRow("4 bits fitted, compressed, from 0x10000")
        << 4 << words("--fit 100x100 --dither") << QStringList()
        << words("--x 200 --y 100 --mem 0x10000 --compressed") << QPoint(200, 100)
        << "picture: 100x66 pixels, 4 bits per pixel, 3300 bytes\n"
           "memory: 65536 to %1, %2 bytes compressed\n"
           "display address: 16100, the pixel (200, 100) of the 320x240 display\n"
           "block size: 50 bytes x 66 rows\n";
    // The room from (280, 220) is 40 x 20: the picture shrinks to 30 x 20, as --fit 40x20 does.
    // 8 bits: 320 bytes a display row, 220 x 320 + 280 = 70680.
    QTest::newRow("8 bits shrunk to the room")
        << 8 << QStringList() << words("--fit 40x20") << words("--x 280 --y 220")
        << QPoint(280, 220)
        << "picture: 30x20 pixels, 8 bits per pixel, 600 bytes\n"
           "memory: 0 to 599, 600 bytes\n"
           "display address: 70680, the pixel (280, 220) of the 320x240 display\n"
           "block size: 30 bytes x 20 rows\n";
    // 2 bits: 6 bytes a picture row, 80 a display row: 50 x 80 + 100 / 4 = 4025.
    QTest::newRow("2 bits filled and diffused")
        << 2 << words("--fill 24x24 --dither diffuse") << QStringList() << words("--x 100 --y 50")
        << QPoint(100, 50)
        << "picture: 24x24 pixels, 2 bits per pixel, 144 bytes\n"
           "memory: 0 to 143, 144 bytes\n"
           "display address: 4025, the pixel (100, 50) of the 320x240 display\n"
           "block size: 6 bytes x 24 rows\n";
}

// put reads the display's size in one read run, stores what convert writes for the same options
// where --mem says, copies it to the display address of (X, Y) with the picture's row bytes and
// rows, and says so; the display shows the picture at (X, Y) pixel for pixel.
void TestPut::putsThePicture()
{
    QFETCH(int, depth);
    QFETCH(QStringList, conversion);
    QFETCH(QStringList, convertSize);
    QFETCH(QStringList, placing);
    QFETCH(QPoint, at);
    QFETCH(QString, printed);

    const QStringList depthOption = {QStringLiteral("--depth"), QString::number(depth)};
    const std::optional<BmpImage> converted =
        convert(QStringLiteral("picture"), depthOption + conversion + convertSize, "converted.bmp");
    QVERIFY(converted);
    const bool compressed = placing.contains(QStringLiteral("--compressed"));
    const QByteArray flat = flatten(*converted);
    const QByteArray stored = compressed ? compressStream(flat) + '\0' : flat;
    const qint64 first = compressed ? 0x10000 : 0;
    if (printed.contains(QLatin1String("%1")))
        printed = printed.arg(first + stored.size() - 1).arg(stored.size());

    const QString snapshot = path(QStringLiteral("screen.png"));
    SimProcess sim({QStringLiteral("--depth"), QString::number(depth), QStringLiteral("--snapshot"),
                    snapshot});
    QVERIFY(!sim.device().isEmpty());
    const Run run = onLine(sim, QStringList{QStringLiteral("put"), path("picture.png")} +
                                    depthOption + conversion + placing);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, printed);
    const QJsonObject state = sim.stop();

    // The size read first, exactly, and the upload right after it.
    const QByteArray wire = hostBytes(path(QStringLiteral("trace.txt")));
    QCOMPARE(wire.left(SizeRead.size()), SizeRead);
    QCOMPARE(wire.mid(SizeRead.size(), MemoryAddressFrame.size()), MemoryAddressFrame);

    const QJsonArray memory = state.value(QStringLiteral("memory")).toArray();
    QCOMPARE(memory.size(), 1);
    QCOMPARE(memory.first().toObject().value(QStringLiteral("address")).toInteger(), first);
    QCOMPARE(hexOf(memory.first().toObject()), stored);

    const QJsonArray blocks = state.value(QStringLiteral("blocks")).toArray();
    QCOMPARE(blocks.size(), 1);
    const QJsonObject block = blocks.first().toObject();
    const QStringList lines = printed.split(u'\n');
    QVERIFY(lines.at(2).startsWith(QStringLiteral("display address: %1,")
                                       .arg(block.value(QStringLiteral("display")).toInteger())));
    QCOMPARE(lines.at(3), QStringLiteral("block size: %1 bytes x %2 rows")
                              .arg(block.value(QStringLiteral("width")).toInteger())
                              .arg(block.value(QStringLiteral("height")).toInteger()));
    QCOMPARE(block.value(QStringLiteral("memory")).toInteger(), first);
    QCOMPARE(block.value(QStringLiteral("packed")).toBool(), compressed);

    // Qt reads the converted file's 1, 4 and 8 bits, with the colours of its table.
    if (depth == 2)
        return;
    const QImage picture(path(QStringLiteral("converted.bmp")));
    QVERIFY(!picture.isNull());
    const QString difference =
        firstDifference(QImage(snapshot), screenWith(QSize(320, 240), picture, at));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPut::theDisplaysSize_data()
{
    QTest::addColumn<bool>("fromModule");
    QTest::newRow("read from registers 3, 4 and 5") << true;
    QTest::newRow("given with --display") << false;
}

// A display of 160 x 100 (registers 3, 4 and 5 at 13, 63 and 0 hexadecimal), read from the module
// or given: the 200 x 150 picture shrinks to the room from (8, 4), 152 x 96, keeping its aspect:
// 128 x 96, 64 bytes a row; the display's rows are 80 bytes, so (8, 4) is 4 x 80 + 4 = 324.
void TestPut::theDisplaysSize()
{
    QFETCH(bool, fromModule);
    const std::optional<BmpImage> converted =
        convert(QStringLiteral("large"),
                {QStringLiteral("--depth"), QStringLiteral("4"), QStringLiteral("--fit"),
                 QStringLiteral("152x96")},
                "large.bmp");
    QVERIFY(converted);

    const QString snapshot = path(QStringLiteral("small.png"));
    SimProcess sim({QStringLiteral("--snapshot"), snapshot});
    QVERIFY(!sim.device().isEmpty());
    QStringList put = {QStringLiteral("put"), path(QStringLiteral("large.png")),
                       QStringLiteral("--x"), QStringLiteral("8"),
                       QStringLiteral("--y"), QStringLiteral("4")};
    if (fromModule) {
        const QString file = path(QStringLiteral("registers.hex"));
        QCOMPARE(onLine(sim, {QStringLiteral("regs"), QStringLiteral("read"), QStringLiteral("-o"),
                              file})
                     .status,
                 0);
        QFile registers(file);
        QVERIFY(registers.open(QIODevice::ReadWrite));
        QVERIFY(registers.seek(2 * 3));
        QCOMPARE(registers.write("136300"), 6);
        registers.close();
        QCOMPARE(onLine(sim, {QStringLiteral("regs"), QStringLiteral("write"), file}).status, 0);
    } else {
        put << QStringLiteral("--display") << QStringLiteral("160x100");
    }

    const Run run = onLine(sim, put);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out, QStringLiteral("picture: 128x96 pixels, 4 bits per pixel, 6144 bytes\n"
                                     "memory: 0 to 6143, 6144 bytes\n"
                                     "display address: 324, the pixel (8, 4) of the 160x100 "
                                     "display\n"
                                     "block size: 64 bytes x 96 rows\n"));
    // With --display nothing is read: the upload comes first.
    const QByteArray wire = hostBytes(path(QStringLiteral("trace.txt")));
    QCOMPARE(wire.startsWith(SizeRead), fromModule);
    QCOMPARE(wire.startsWith(MemoryAddressFrame), !fromModule);

    const QJsonObject state = sim.stop();
    const QJsonArray memory = state.value(QStringLiteral("memory")).toArray();
    QCOMPARE(memory.size(), 1);
    QCOMPARE(hexOf(memory.first().toObject()), flatten(*converted));
    if (!fromModule)
        return;
    const QImage picture(path(QStringLiteral("large.bmp")));
    const QString difference =
        firstDifference(QImage(snapshot), screenWith(QSize(160, 100), picture, QPoint(8, 4)));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPut::refusals_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("sent");        // bytes on the line: none, or the size read's 11
    QTest::addColumn<QString>("message"); // the first line on standard error; DIR/ the test's

    QTest::newRow("x off a byte at 4 bits")
        << words("--x 41") << 0
        << "tavikctl: The picture cannot start at x 41: at 4 bits per pixel x must fall on a "
           "byte, a multiple of 2. The nearest are 40 and 42.";
    QTest::newRow("x off a byte at 1 bit")
        << words("--depth 1 --x 12 --display 640x480") << 0
        << "tavikctl: The picture cannot start at x 12: at 1 bit per pixel x must fall on a "
           "byte, a multiple of 8. The nearest are 8 and 16.";
    QTest::newRow("a size past the last row")
        << words("--stretch 100x50 --y 200") << 11
        << "tavikctl: A 100 x 50 picture does not fit the 320 x 240 display from (0, 200): it "
           "would reach row 249, beyond the last row 239.";
    QTest::newRow("a size past the given display")
        << words("--fit 100x100 --display 64x32") << 0
        << "tavikctl: A 100 x 66 picture does not fit the 64 x 32 display from (0, 0): it would "
           "reach column 99, beyond the last column 63 and row 65, beyond the last row 31.";
    QTest::newRow("a point off the display")
        << words("--x 320") << 11
        << "tavikctl: The point (320, 0) lies outside the 320 x 240 display: x runs from 0 to "
           "319, y from 0 to 239.";
    QTest::newRow("memory past 16777215")
        << words("--mem 16777000") << 11
        << "tavikctl: The image does not fit in the module's memory: 1200 bytes from address "
           "16777000 would end at 16778199, beyond the last address 16777215.";
    QTest::newRow("two size options") << words("--fit 10x10 --fill 10x10") << 0
                                      << "tavikctl: put: --fit and --fill do not go together";
    QTest::newRow("a dithering of no name")
        << words("--dither=sideways") << 0
        << "tavikctl: put: --dither takes none, diffuse or ordered, not \"sideways\"";
    QTest::newRow("a display width off the registers' eighths")
        << words("--display 100x50") << 0
        << "tavikctl: put: --display takes a width and a height such as 320x240, the width a "
           "multiple of 8 from 8 to 2048 and the height from 1 to 65536, not \"100x50\"";
    QTest::newRow("y in hexadecimal, past the largest display")
        << words("--y 0x10000") << 0
        << "tavikctl: put: --y takes a whole number from 0 to 65535, not \"0x10000\"";
    QTest::newRow("a palette at 8 bits")
        << words("--depth 8 --palette DIR/none.hex") << 0
        << "tavikctl: put: --palette gives the colours of --depth 4; at 8 bits per pixel the "
           "colours are fixed";
}

// Refused with status 2, nothing stored or shown, and nothing sent but the size read where the
// display was needed to tell.
void TestPut::refusals()
{
    QFETCH(QStringList, options);
    QFETCH(int, sent);
    QFETCH(QString, message);

    const QString dir = m_dir.path() + u'/';
    for (QString &option : options)
        option.replace(QStringLiteral("DIR/"), dir);
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    const Run run = onLine(
        sim, QStringList{QStringLiteral("put"), path(QStringLiteral("picture.png"))} + options);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err.section(u'\n', 0, 0), message.replace(QStringLiteral("DIR/"), dir));
    const QJsonObject state = sim.stop();
    QCOMPARE(state.value(QStringLiteral("received")).toInt(), sent);
    QCOMPARE(hostBytes(path(QStringLiteral("trace.txt"))), SizeRead.left(sent));
    QVERIFY(state.value(QStringLiteral("memory")).toArray().isEmpty());
    QVERIFY(state.value(QStringLiteral("blocks")).toArray().isEmpty());
}

void TestPut::failures_data()
{
    QTest::addColumn<int>("nakAt");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("commands"); // of the frames the module saw whole
    // The replies: the size read's three values and its ACK; the upload's ACK, a DC4 for each of
    // the 18 full groups of 64 of the 1200 bytes and ACK2; the transfer's two ACKs and its DC4.
    // The commands: 21 the register read, 19 the memory address, 17 the memory write, 18 the
    // display address, 20 the copy.
    QTest::newRow("the size read's ACK") << 4 << texts::CommError << QList<int>{21};
    QTest::newRow("the upload's end") << 24 << texts::NoAck2 << QList<int>{21, 19, 17};
    // The copy's frame is not among them: its end pair never comes, so it is never closed.
    QTest::newRow("the copy") << 27 << texts::NoDc4Transfer << QList<int>{21, 19, 17, 18, 19};
}

// A step that fails stops put with its own message and status 1; nothing after it is sent.
void TestPut::failures()
{
    QFETCH(int, nakAt);
    QFETCH(QString, message);
    QFETCH(QList<int>, commands);

    SimProcess sim({QStringLiteral("--nak-at"), QString::number(nakAt)});
    QVERIFY(!sim.device().isEmpty());
    const Run run = onLine(sim, {QStringLiteral("put"), path(QStringLiteral("picture.png"))});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QStringLiteral("tavikctl: ") + message + u'\n');
    QList<int> seen;
    for (const QJsonValue frame : sim.stop().value(QStringLiteral("frames")).toArray())
        seen << frame.toObject().value(QStringLiteral("command")).toInt();
    QCOMPARE(seen, commands);
}

void TestPut::portThatDoesNotOpen_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("the size read") << QStringList();
    QTest::newRow("the upload, the size given") << words("--display 320x240");
}

// A port that does not open is no module failure: status 2, as for every other command, whichever
// step opens it first.
void TestPut::portThatDoesNotOpen()
{
    QFETCH(QStringList, options);

    const QString missing = path(QStringLiteral("no-such-port"));
    const Run run = tavikctlOn(missing, QStringList{QStringLiteral("--baud"),
                                                    QStringLiteral("19200"), QStringLiteral("put"),
                                                    path(QStringLiteral("picture.png"))} +
                                            options);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(
        run.err,
        QStringLiteral("tavikctl: Cannot open COM1 (%1): the port does not exist.\n").arg(missing));
}

void TestPut::convertSizes_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRgb>>("columns"); // the colours at 10%, 50% and 90% of the width

    // The 400 x 100 bands: red for the left quarter, green for the middle half, blue after.
    const QRgb red = qRgb(0xAA, 0, 0);
    const QRgb green = qRgb(0, 0xAA, 0);
    const QRgb blue = qRgb(0, 0, 0xAA);
    QTest::newRow("fit") << "--fit"
                         << "100x100" << QSize(100, 25) << QList<QRgb>{red, green, blue};
    QTest::newRow("stretch") << "--stretch"
                             << "100x100" << QSize(100, 100) << QList<QRgb>{red, green, blue};
    // Scaled to cover 50 x 50 (200 x 50) and cut around its middle: only green is left.
    QTest::newRow("fill") << "--fill"
                          << "50x50" << QSize(50, 50) << QList<QRgb>{green, green, green};
    // Scaled to 800 x 200 and cut to the middle rows.
    QTest::newRow("fill, a wide target")
        << "--fill"
        << "800x20" << QSize(800, 20) << QList<QRgb>{red, green, blue};
}

void TestPut::convertSizes()
{
    QFETCH(QString, option);
    QFETCH(QString, target);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, columns);

    const std::optional<BmpImage> image =
        convert(QStringLiteral("bands"),
                {QStringLiteral("--depth"), QStringLiteral("4"), option, target}, "bands.bmp");
    QVERIFY(image);
    QCOMPARE(QSize(image->Width, image->Height), size);
    const QImage shown(path(QStringLiteral("bands.bmp")));
    for (int y = 0; y < size.height(); ++y) {
        for (int k = 0; k < 3; ++k) {
            const int x = size.width() * (1 + 4 * k) / 10;
            QCOMPARE(shown.pixel(x, y), columns.at(k));
        }
    }
}

void TestPut::convertDitherWords_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("same");
    QTest::newRow("none is the default") << QStringList{"--dither", "none"} << QStringList();
    QTest::newRow("alone at the end is diffuse")
        << QStringList{"--dither"} << QStringList{"--dither", "diffuse"};
    QTest::newRow("alone before the picture is diffuse")
        << QStringList{"--dither", "PICTURE"} << QStringList{"--dither", "diffuse"};
    QTest::newRow("with =") << QStringList{"--dither=ordered"}
                            << QStringList{"--dither", "ordered"};
}

// The words of --dither, and --dither without one: the same bitmap, byte for byte, as the other
// way of saying it. PICTURE puts the picture's path right after the option.
void TestPut::convertDitherWords()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, same);

    const auto written = [&](QStringList options) {
        QStringList arguments = {QStringLiteral("convert")};
        if (!options.contains(QStringLiteral("PICTURE")))
            arguments << path(QStringLiteral("grey.png"));
        options.replaceInStrings(QStringLiteral("PICTURE"), path(QStringLiteral("grey.png")));
        const Run run = runProgram(QStringLiteral(TAVIK_CTL_BIN),
                                   arguments + options +
                                       QStringList{QStringLiteral("-o"), QStringLiteral("-"),
                                                   QStringLiteral("--depth"), QStringLiteral("4")});
        if (run.status != 0)
            qWarning("%s", qPrintable(run.err));
        return run.bytes;
    };
    const QByteArray file = written(given);
    QVERIFY(!file.isEmpty());
    QCOMPARE(file, written(same));
}

// Ordered dithering of a grey the table lacks: a pattern whose mean is near the grey, unlike the
// nearest colour alone, and unlike error diffusion's pixels; in the table's own colours it
// changes nothing, so the edges of line art stay where they are.
void TestPut::orderedDithering()
{
    const QStringList four = {QStringLiteral("--depth"), QStringLiteral("4")};
    const std::optional<BmpImage> ordered =
        convert(QStringLiteral("grey"), four + QStringList{"--dither", "ordered"}, "ordered.bmp");
    const std::optional<BmpImage> diffused =
        convert(QStringLiteral("grey"), four + QStringList{"--dither"}, "diffused.bmp");
    QVERIFY(ordered && diffused);
    QVERIFY(ordered->Pixels != diffused->Pixels);
    const QImage shown(path(QStringLiteral("ordered.bmp")));
    double sum = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            sum += qGray(shown.pixel(x, y));
    QVERIFY2(qAbs(sum / (32 * 32) - 0x80) <= 8, qPrintable(QString::number(sum / (32 * 32))));

    const std::optional<BmpImage> lines =
        convert(QStringLiteral("bands"), four + QStringList{"--dither", "ordered"}, "lines.bmp");
    const std::optional<BmpImage> plain = convert(QStringLiteral("bands"), four, "plain.bmp");
    QVERIFY(lines && plain);
    QCOMPARE(lines->Pixels, plain->Pixels);
}

void TestPut::convertRefusals_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message"); // the first line on standard error
    QTest::newRow("--fit and --stretch")
        << QStringList{"--fit", "10x10", "--stretch", "5x5"}
        << "tavikctl: convert: --fit and --stretch do not go together";
    QTest::newRow("a size of no width")
        << QStringList{"--fill", "0x5"}
        << "tavikctl: convert: --fill takes a width and a height such as 320x240, each from 1 to "
           "32767, not \"0x5\"";
    QTest::newRow("a size in hexadecimal")
        << QStringList{"--stretch", "0x10x0x10"}
        << "tavikctl: convert: --stretch takes a width and a height such as 320x240, each from 1 "
           "to 32767, not \"0x10x0x10\"";
    QTest::newRow("a dithering of no name")
        << QStringList{"--dither=fs"}
        << "tavikctl: convert: --dither takes none, diffuse or ordered, not \"fs\"";
}

// Refused with status 2; nothing written.
void TestPut::convertRefusals()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const Run run =
        runProgram(QStringLiteral(TAVIK_CTL_BIN),
                   QStringList{QStringLiteral("convert"), path(QStringLiteral("bands.png")),
                               QStringLiteral("-o"), path(QStringLiteral("refused.bmp")),
                               QStringLiteral("--depth"), QStringLiteral("4")} +
                       options);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err.section(u'\n', 0, 0), message);
    QVERIFY(!QFile::exists(path(QStringLiteral("refused.bmp"))));
}

void TestPut::showFrom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("rowBytes");
    // Rows without their padding: 40 pixels at 1 bit are 5 bytes, 13 at 4 bits 7 bytes (its
    // stride is 8).
    QTest::newRow("1 bit") << QSize(40, 30) << 1 << 5;
    QTest::newRow("4 bits, a padded row") << QSize(13, 3) << 4 << 7;
}

// show --from takes the block from a bitmap: its row bytes and rows, after an upload of it, the
// display shows its bytes.
void TestPut::showFrom()
{
    QFETCH(QSize, size);
    QFETCH(int, depth);
    QFETCH(int, rowBytes);

    const QString file = path(QStringLiteral("from.bmp"));
    QVERIFY(writeBytes(file, bitmap(size.width(), size.height(), depth)));
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    QCOMPARE(onLine(sim, {QStringLiteral("upload"), file}).status, 0);
    const Run show = onLine(sim, {QStringLiteral("show"), QStringLiteral("--disp"),
                                  QStringLiteral("100"), QStringLiteral("--from"), file});
    QVERIFY2(show.status == 0, qPrintable(show.err));

    // Refused before anything is sent: --from with a width, and neither.
    const Run both = onLine(sim, {QStringLiteral("show"), QStringLiteral("--from"), file,
                                  QStringLiteral("--width"), QStringLiteral("4")});
    QCOMPARE(both.status, 2);
    QCOMPARE(both.err.section(u'\n', 0, 0),
             QStringLiteral("tavikctl: show: --width and --from do not go together"));
    const Run neither =
        onLine(sim, {QStringLiteral("show"), QStringLiteral("--height"), QStringLiteral("4")});
    QCOMPARE(neither.status, 2);
    QCOMPARE(neither.err.section(u'\n', 0, 0),
             QStringLiteral("tavikctl: show: --width is missing"));
    const Run missing = onLine(
        sim, {QStringLiteral("show"), QStringLiteral("--from"), path(QStringLiteral("none.bmp"))});
    QCOMPARE(missing.status, 2);

    const QJsonArray blocks = sim.stop().value(QStringLiteral("blocks")).toArray();
    QCOMPARE(blocks.size(), 1);
    const QJsonObject block = blocks.first().toObject();
    QCOMPARE(block.value(QStringLiteral("display")).toInt(), 100);
    QCOMPARE(block.value(QStringLiteral("width")).toInt(), rowBytes);
    QCOMPARE(block.value(QStringLiteral("height")).toInt(), size.height());
    QCOMPARE(hexOf(block), bitmapFlat(size.width(), size.height(), depth));
}

QTEST_GUILESS_MAIN(TestPut)
#include "tst_put.moc"
