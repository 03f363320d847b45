// The simulated module's display: its size from the registers, pixels at each depth, block copies
// as rectangles, character mode in its cells, and "Clear Display".

#include "link/protocol.h"
#include "modelfixture.h"
#include "screenfixture.h"
#include "sim/glyphs.h"
#include "sim/modulemodel.h"

#include <QColor>
#include <QSet>
#include <QtTest>

using tavik::sim::DisplayGeometry;
using tavik::sim::glyph;
using tavik::sim::ModuleModel;
using namespace tavik;
using namespace tavik::test;

namespace {

QByteArray writeRegisters(int first, const QByteArray &values)
{
    return frame(CMD_WRITEREGS, QByteArray(1, char(first)) + values);
}

QByteArray attribute(int size, int fg, int bg)
{
    return frame(CMD_ATTR, QByteArray{} + char(size) + char(fg) + char(bg));
}

QByteArray position(int x, int y)
{
    return frame(CMD_TEXTPOS, QByteArray{} + char(x) + char(y));
}

// Stores bytes in memory from 0 and copies a block of them to the display at address.
void showBytes(ModuleModel &m, const QByteArray &bytes, quint32 address, quint32 width,
               quint32 height)
{
    feedAll(m, setMemoryAddress(0));
    feedAll(m, frame(CMD_WRITEMEM, bytes));
    feedAll(m, setDisplayAddress(address));
    feedAll(m, showFrame(false, width, height));
}

QByteArray counting(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out.append(char(i));
    return out;
}

} // namespace

class TestSimDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsAt320x240();
    void geometry_data();
    void geometry();
    void pixelColours_data();
    void pixelColours();
    void lookUpTableFollowsTheRegisters();
    void blockLandsAsRectangle_data();
    void blockLandsAsRectangle();
    void characterInItsCell_data();
    void characterInItsCell();
    void writingPosition_data();
    void writingPosition();
    void clearDisplay();
    void glyphs();
};

// A fresh module's size registers and its screen agree: 27, EF and 0 hexadecimal, 320 x 240.
void TestSimDisplay::startsAt320x240()
{
    const Module m;
    QCOMPARE(m.registers[3], quint8(0x27));
    QCOMPARE(m.registers[4], quint8(0xEF));
    QCOMPARE(m.registers[5], quint8(0x00));
    QCOMPARE(m.geometry().width, 320);
    QCOMPARE(m.geometry().height, 240);
    QCOMPARE(m.screen().size(), QSize(320, 240));
}

void TestSimDisplay::geometry_data()
{
    QTest::addColumn<QByteArray>("registers"); // 3, 4 and 5
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rowBytes");

    QTest::newRow("default registers") << QByteArray("\x27\xEF\x00", 3) << 4 << 320 << 240 << 160;
    // As the labels say, with no exception for 0: one eighth of a row, one row.
    QTest::newRow("registers all 0") << QByteArray(3, '\0') << 4 << 8 << 1 << 4;
    QTest::newRow("registers all 0 at 1 bit") << QByteArray(3, '\0') << 1 << 8 << 1 << 1;
    QTest::newRow("640 x 480 at 1 bit") << QByteArray("\x4F\xDF\x01", 3) << 1 << 640 << 480 << 80;
    QTest::newRow("8 bits") << QByteArray("\x27\xEF\x00", 3) << 8 << 320 << 240 << 320;
    QTest::newRow("only the height's high byte")
        << QByteArray("\x00\x00\x01", 3) << 2 << 8 << 257 << 2;
    QTest::newRow("largest, cut to the pixels kept")
        << QByteArray(3, '\xFF') << 4 << 2048 << ModuleModel::MaxDisplayPixels / 2048 << 1024;
}

void TestSimDisplay::geometry()
{
    QFETCH(QByteArray, registers);
    QFETCH(int, depth);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, rowBytes);

    Module m;
    QVERIFY(m.setDepth(depth));
    QCOMPARE(feedAll(m, writeRegisters(3, registers)), QByteArray::fromHex("141414"
                                                                           "06"));
    const DisplayGeometry g = m.geometry();
    QCOMPARE(g.width, width);
    QCOMPARE(g.height, height);
    QCOMPARE(g.depth, depth);
    QCOMPARE(g.rowBytes, quint32(rowBytes));
    QCOMPARE(m.screen().size(), QSize(width, height));
    // The display memory, once used, is the display's size.
    showBytes(m, "\x01", quint32(rowBytes) * quint32(height) - 1, 1, 1);
    QCOMPARE(m.blocks().last().landed, 1u);
    showBytes(m, "\x01", quint32(rowBytes) * quint32(height), 1, 1);
    QCOMPARE(m.blocks().last().landed, 0u);
}

void TestSimDisplay::pixelColours_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QList<QColor>>("colours"); // of the pixels the byte holds, left first

    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    QTest::newRow("1 bit") << 1 << 0xA5
                           << QList<QColor>{white, black, white, black, black, white, black, white};
    QTest::newRow("2 bits, four greys")
        << 2 << 0x1B << QList<QColor>{black, QColor(85, 85, 85), QColor(170, 170, 170), white};
    // The default table: colour 15 white (level F), colour 1 blue (level A).
    QTest::newRow("4 bits, look-up table") << 4 << 0xF1 << QList<QColor>{white, QColor(0, 0, 170)};
    QTest::newRow("8 bits, red") << 8 << 0xE0 << QList<QColor>{QColor(255, 0, 0)};
    QTest::newRow("8 bits, green") << 8 << 0x1C << QList<QColor>{QColor(0, 255, 0)};
    QTest::newRow("8 bits, blue") << 8 << 0x03 << QList<QColor>{QColor(0, 0, 255)};
    QTest::newRow("8 bits, 2 2 1") << 8 << 0x49 << QList<QColor>{QColor(72, 72, 85)};
}

void TestSimDisplay::pixelColours()
{
    QFETCH(int, depth);
    QFETCH(int, byte);
    QFETCH(QList<QColor>, colours);

    Module m;
    QVERIFY(m.setDepth(depth));
    showBytes(m, QByteArray(1, char(byte)), 0, 1, 1);
    const QImage screen = m.screen();
    for (int x = 0; x < colours.size(); ++x)
        QCOMPARE(QColor(screen.pixel(x, 0)), colours[x]);
    QCOMPARE(QColor(screen.pixel(int(colours.size()), 0)), QColor(Qt::black));
}

void TestSimDisplay::lookUpTableFollowsTheRegisters()
{
    Module m;
    showBytes(m, "\x10", 0, 1, 1);
    QCOMPARE(QColor(m.screen().pixel(0, 0)), QColor(0, 0, 170));
    const quint64 before = m.screenVersion();
    // Colour 1 from register 27 on; the low four bits of a component are not a level.
    feedAll(m, writeRegisters(27, QByteArray::fromHex("f0800f")));
    QVERIFY(m.screenVersion() > before);
    QCOMPARE(QColor(m.screen().pixel(0, 0)), QColor(255, 136, 0));
}

void TestSimDisplay::blockLandsAsRectangle_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("landed");
    QTest::addColumn<QString>("expected"); // address:hex of the display afterwards

    // 8 bits: 320 bytes a row, 76800 in all; memory holds 1, 2, 3 ... 12, then erased bytes.
    QTest::newRow("inside") << 330 << 3 << 2 << 6 << "329:00010203 333:00 649:00040506 653:00";
    QTest::newRow("a row runs into the next")
        << 318 << 4 << 2 << 8 << "318:0102030400 638:05060708";
    QTest::newRow("wider than the display") << 0 << 400 << 1 << 400 << "0:0102 320:ffff 399:ff00";
    QTest::newRow("cut at the end") << 76798 << 4 << 3 << 2 << "76797:000102";
    QTest::newRow("off the display") << 76800 << 1 << 1 << 0 << "0:00";
}

void TestSimDisplay::blockLandsAsRectangle()
{
    QFETCH(int, address);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, landed);
    QFETCH(QString, expected);

    Module m;
    QVERIFY(m.setDepth(8));
    showBytes(m, counting(12), quint32(address), quint32(width), quint32(height));
    QCOMPARE(m.blocks().last().landed, quint32(landed));
    for (const QString &item : expected.split(QLatin1Char(' '))) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const QByteArray want = QByteArray::fromHex(parts[1].toLatin1());
        QCOMPARE(m.display(parts[0].toUInt(), quint32(want.size())).toHex(), want.toHex());
    }
}

void TestSimDisplay::characterInItsCell_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("fg");
    QTest::addColumn<int>("bg");
    QTest::addColumn<QColor>("fgColour");
    QTest::addColumn<QColor>("bgColour");

    const QColor yellow(255, 255, 85);
    const QColor blue(0, 0, 170);
    QTest::newRow("4 bits, 8x8") << 4 << 0 << 14 << 1 << yellow << blue;
    QTest::newRow("4 bits, 8x16") << 4 << 1 << 14 << 1 << yellow << blue;
    QTest::newRow("1 bit: yellow is bright, blue dark")
        << 1 << 0 << 14 << 1 << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("2 bits: the nearest greys")
        << 2 << 0 << 7 << 8 << QColor(170, 170, 170) << QColor(85, 85, 85);
    // Red at level A (170) is nearest to red level 5 of 7 (182).
    QTest::newRow("8 bits: the nearest levels")
        << 8 << 1 << 15 << 4 << QColor(Qt::white) << QColor(182, 0, 0);
}

void TestSimDisplay::characterInItsCell()
{
    QFETCH(int, depth);
    QFETCH(int, size);
    QFETCH(int, fg);
    QFETCH(int, bg);
    QFETCH(QColor, fgColour);
    QFETCH(QColor, bgColour);

    Module m;
    QVERIFY(m.setDepth(depth));
    feedAll(m, attribute(size, fg, bg));
    feedAll(m, position(2, 3));
    feedAll(m, frame(CMD_TEXT, "Aj"));

    QImage expected = blackScreen();
    drawGlyph(expected, 'A', 16, 24, size == 1, fgColour.rgb(), bgColour.rgb());
    drawGlyph(expected, 'j', 24, 24, size == 1, fgColour.rgb(), bgColour.rgb());
    const QString difference = firstDifference(m.screen(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestSimDisplay::writingPosition_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");

    // 320 x 240: 40 cells a line, 30 lines of 8x8 cells.
    QTest::newRow("one cell on") << 0 << 5 << 7 << QByteArray("A") << 6 << 7;
    QTest::newRow("past the line's end") << 0 << 39 << 5 << QByteArray("A") << 0 << 6;
    QTest::newRow("8x16 lines are two cells") << 1 << 39 << 5 << QByteArray("A") << 0 << 7;
    QTest::newRow("carriage return, line feed") << 0 << 10 << 3 << QByteArray("\r\n") << 0 << 4;
    QTest::newRow("line feed alone keeps the column")
        << 1 << 10 << 3 << QByteArray("\n") << 10 << 5;
    QTest::newRow("the last line wraps to the top") << 0 << 39 << 29 << QByteArray("A") << 0 << 0;
    QTest::newRow("an 8x16 line that fits") << 1 << 0 << 26 << QByteArray("\n") << 0 << 28;
    QTest::newRow("an 8x16 line that does not") << 1 << 0 << 27 << QByteArray("\n") << 0 << 0;
    QTest::newRow("beyond the display") << 0 << 80 << 60 << QByteArray("AB") << 1 << 0;
}

void TestSimDisplay::writingPosition()
{
    QFETCH(int, size);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QByteArray, codes);
    QFETCH(int, column);
    QFETCH(int, row);

    Module m;
    feedAll(m, attribute(size, 15, 0));
    feedAll(m, position(x, y));
    feedAll(m, frame(CMD_TEXT, codes));
    QCOMPARE(m.text().column, column);
    QCOMPARE(m.text().row, row);
    // CMD_TEXTPOS's own values stay as they were sent.
    QCOMPARE(int(m.text().x), x);
    QCOMPARE(int(m.text().y), y);
}

void TestSimDisplay::clearDisplay()
{
    Module m;
    showBytes(m, counting(12), 0, 12, 1);
    feedAll(m, attribute(0, 15, 4));
    feedAll(m, position(7, 9));
    feedAll(m, frame(CMD_TEXT, "Hi"));
    QVERIFY(!firstDifference(m.screen(), blackScreen()).isEmpty());

    QCOMPARE(feedAll(m, frame(CMD_CLEAR, {})), QByteArray::fromHex("1406"));
    const QString difference = firstDifference(m.screen(), blackScreen());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(m.display(0, 12), QByteArray(12, '\0'));
    QCOMPARE(m.text().column, 9);
    QCOMPARE(m.text().row, 9);
}

void TestSimDisplay::glyphs()
{
    const sim::Glyph box = glyph(0x81); // a code code page 1252 leaves undefined
    QVERIFY(box != sim::Glyph{});
    QCOMPARE(glyph(0x01), box);          // a control code
    QCOMPARE(glyph(0x7F), box);          // DEL
    QCOMPARE(glyph(0xA0), sim::Glyph{}); // the no-break space, blank like the space
    QCOMPARE(glyph(' '), sim::Glyph{});

    QSet<QByteArray> seen;
    for (int c = '!'; c <= '~'; ++c) {
        const sim::Glyph &g = glyph(quint8(c));
        QVERIFY2(g != sim::Glyph{} && g != box, qPrintable(QString(QChar(c))));
        seen.insert(QByteArray(reinterpret_cast<const char *>(g.data()), int(g.size())));
    }
    QCOMPARE(seen.size(), '~' - '!' + 1); // each its own

    // A small letter keeps its shape under its accent; a capital is squeezed under it.
    const sim::Glyph &eAcute = glyph(0xE9);
    QVERIFY(eAcute[0] != 0 && eAcute[1] != 0);
    QVERIFY(std::equal(eAcute.begin() + 2, eAcute.end(), glyph('e').begin() + 2));
    const sim::Glyph &capital = glyph(0xC9);
    QVERIFY(capital[0] != 0 && capital != glyph('E'));
    QCOMPARE(capital[6], glyph('E')[6]);
}

QTEST_GUILESS_MAIN(TestSimDisplay)
#include "tst_simdisplay.moc"
