// The register map: the text form of a value, the strict conversion of a box, the names in
// messages, and the rules of the colour bars and swatches.

#include "registers/plainregisterboxes.h"
#include "registers/registermap.h"
#include "texts.h"

#include <QTest>
#include <climits>

using namespace tavik;
namespace texts = tavik::test::texts;

class TestRegMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textOfValue_data();
    void textOfValue();
    void boxToByte_data();
    void boxToByte();
    void groupsCoverEveryIndexOnce();
    void names_data();
    void names();
    void namesAreDistinct();
    void barValueOfBox_data();
    void barValueOfBox();
    void barMoves_data();
    void barMoves();
    void plainBoxesFollowTheBarRule();
};

void TestRegMap::textOfValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("15") << 15 << "F";
    QTest::newRow("16") << 16 << "10";
    QTest::newRow("160") << 160 << "A0";
    QTest::newRow("240") << 240 << "F0";
    QTest::newRow("255") << 255 << "FF";
}

void TestRegMap::textOfValue()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(registerText(quint8(value)), text);
    QCOMPARE(registerByte(text), std::optional<quint8>(quint8(value)));
}

void TestRegMap::boxToByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte"); // -1: refused

    QTest::newRow("one digit") << "5" << 5;
    QTest::newRow("lower case") << "a5" << 0xA5;
    QTest::newRow("mixed case") << "fF" << 0xFF;
    QTest::newRow("leading zero, two digits") << "0FF" << 0xFF;
    QTest::newRow("leading zeros") << "0005" << 5;
    QTest::newRow("zeros only") << "000" << 0;
    QTest::newRow("two zeros") << "00" << 0;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("not hexadecimal") << "G1" << -1;
    QTest::newRow("above FF") << "100" << -1;
    QTest::newRow("leading blank") << " 5" << -1;
    QTest::newRow("trailing blank") << "5 " << -1;
    QTest::newRow("sign") << "+5" << -1;
    QTest::newRow("prefix &H") << "&H5" << -1;
    QTest::newRow("prefix 0x") << "0x5" << -1;
    QTest::newRow("fullwidth digit") << QString(QChar(0xFF15)) << -1;
}

void TestRegMap::boxToByte()
{
    QFETCH(QString, text);
    QFETCH(int, byte);
    const auto value = registerByte(text);
    if (byte < 0)
        QVERIFY2(!value, qPrintable(QString::number(*value)));
    else
        QCOMPARE(value, std::optional<quint8>(quint8(byte)));
}

void TestRegMap::groupsCoverEveryIndexOnce()
{
    int next = 0;
    for (const RegisterGroup &group : RegisterGroups) {
        QCOMPARE(group.first, next);
        QVERIFY(group.count > 0);
        next += group.count;
    }
    QCOMPARE(next, RegisterCount);
    QCOMPARE(RegisterGroups[1].first, ColourFirst);
    QCOMPARE(RegisterGroups[1].count, ColourComponents);
    QCOMPARE(ColourComponents, 3 * ColourCount);
    QCOMPARE(RegisterGroups[3].first, SlideShowFirst);
    QCOMPARE(slideImageFirst(SlideImageCount) + 3, RegisterCount - 1);
}

void TestRegMap::names_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << "Reg 01 Mode 0";
    QTest::newRow("after the gap in numbering") << 19 << "Reg 24 GPIO configuration control reg.";
    QTest::newRow("last controller, blank trimmed") << 23 << "Reg 28 Swivel mode line byte count";
    QTest::newRow("first colour") << 24 << "Colour 00 Red";
    QTest::newRow("colour 05 green") << 40 << "Colour 05 Green";
    QTest::newRow("last colour") << 71 << "Colour 15 Blue";
    QTest::newRow("power-up width low") << 72 << "Power up block width, low byte";
    QTest::newRow("power-up height high") << 75 << "Power up block height, high byte";
    QTest::newRow("baud") << 78 << "TAVIK baud rate";
    QTest::newRow("address") << 80 << "TAVIK address";
    QTest::newRow("time") << 81 << "Time between slides";
    QTest::newRow("space high") << 83 << "Memory space between images, high byte";
    QTest::newRow("image 1 width low") << 84 << "Image 1 block width, low byte";
    QTest::newRow("image 3 height high") << 95 << "Image 3 block height, high byte";
    QTest::newRow("last") << 123 << "Image 10 block height, high byte";
}

void TestRegMap::names()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QCOMPARE(registerName(index), name);
}

void TestRegMap::namesAreDistinct()
{
    QSet<QString> seen;
    for (int i = 0; i < RegisterCount; ++i) {
        const QString name = registerName(i);
        QVERIFY2(!seen.contains(name), qPrintable(QStringLiteral("%1: %2").arg(i).arg(name)));
        seen.insert(name);
    }
    // The label the window shows keeps its trailing blank; the name in messages does not.
    QCOMPARE(controllerLabel(23), texts::ControllerLabels[23]);
    QVERIFY(controllerLabel(23).endsWith(u' '));
    QVERIFY(!registerName(23).endsWith(u' '));
    QCOMPARE(controllerLabel(22), texts::ControllerLabels[22]);
    QVERIFY(!controllerLabel(22).endsWith(u' '));
}

void TestRegMap::barValueOfBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("swatch");
    QTest::newRow("F0") << "F0" << 240 << 240;
    QTest::newRow("lower case") << "a0" << 160 << 160;
    QTest::newRow("FF") << "FF" << 255 << 255;
    QTest::newRow("above FF") << "100" << 256 << 255;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("no digit at the start") << "G1" << 0 << 0;
    QTest::newRow("digits then junk") << "8x" << 8 << 8;
    QTest::newRow("blanks ignored") << " 8 0" << 128 << 128;
    QTest::newRow("sign is not a digit") << "-5" << 0 << 0;
    QTest::newRow("beyond int") << "FFFFFFFFFFFFFFFFFFFF" << INT_MAX << 255;
}

void TestRegMap::barValueOfBox()
{
    QFETCH(QString, text);
    QFETCH(int, bar);
    QFETCH(int, swatch);
    QCOMPARE(boxBarValue(text), bar);
    QCOMPARE(swatchIntensity(text), swatch);
}

void TestRegMap::barMoves_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("bar");
    QTest::addColumn<bool>("rewrite");
    QTest::newRow("to the right end") << 0 << 240 << 240 << true;
    QTest::newRow("any value in range") << 16 << 123 << 123 << true;
    QTest::newRow("same value changes nothing") << 128 << 128 << 128 << false;
    QTest::newRow("above 240 stops at 240, box kept") << 0 << 255 << 240 << false;
    QTest::newRow("above 240 when at 240") << 240 << 4096 << 240 << false;
    QTest::newRow("below 0") << 32 << -1 << 0 << true;
}

void TestRegMap::barMoves()
{
    QFETCH(int, current);
    QFETCH(int, requested);
    QFETCH(int, bar);
    QFETCH(bool, rewrite);
    const BarMove move = colourBarMove(current, requested);
    QCOMPARE(move.bar, bar);
    QCOMPARE(move.rewriteBox, rewrite);
}

void TestRegMap::plainBoxesFollowTheBarRule()
{
    PlainRegisterBoxes boxes;
    // A loaded "FF": the bar stands at 240 and the box keeps its text.
    boxes.setText(ColourFirst, QStringLiteral("FF"));
    boxes.setColourBar(0, boxBarValue(boxes.text(ColourFirst)));
    QCOMPARE(boxes.bars[0], 240);
    QCOMPARE(boxes.text(ColourFirst), QStringLiteral("FF"));

    // A drag's value is shown in text form, replacing what was typed.
    boxes.setText(ColourFirst + 16, QStringLiteral("typed"));
    boxes.setColourBar(16, 123);
    QCOMPARE(boxes.text(ColourFirst + 16), QStringLiteral("7B"));

    // Setting the bar's own value leaves a typed text alone.
    boxes.setText(ColourFirst + 16, QStringLiteral("0F0"));
    boxes.setColourBar(16, 123);
    QCOMPARE(boxes.text(ColourFirst + 16), QStringLiteral("0F0"));
}

QTEST_GUILESS_MAIN(TestRegMap)
#include "tst_regmap.moc"
