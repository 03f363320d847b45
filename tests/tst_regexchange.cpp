// Reading, writing and initialising the register set on the in-process simulated line: the
// bytes on the wire, what the boxes show, and where each failure leaves the module and the boxes.

#include "linkfixture.h"
#include "registers/plainregisterboxes.h"
#include "registers/registerexchange.h"
#include "texts.h"

#include <QTest>
#include <functional>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The boxes on a plain array, with every call the exchanges make logged in order.
class LoggingBoxes final : public RegisterBoxes {
public:
    explicit LoggingBoxes(const QString &fill = QString()) { plain.texts.fill(fill); }
    QString text(int index) override { return plain.text(index); }
    void setText(int index, const QString &text) override
    {
        log << QStringLiteral("text %1 %2").arg(index).arg(text);
        plain.setText(index, text);
        if (afterText)
            afterText(index);
    }
    void setColourBar(int k, int value) override
    {
        log << QStringLiteral("bar %1 %2").arg(k).arg(value);
        plain.setColourBar(k, value);
    }
    void recolourSwatches() override
    {
        log << QStringLiteral("swatches");
        plain.recolourSwatches();
    }
    void raiseSlideShow() override
    {
        log << QStringLiteral("raise");
        plain.raiseSlideShow();
    }

    PlainRegisterBoxes plain;
    QStringList log;
    std::function<void(int)> afterText;
};

// Values for a read: 6, 20 and 21 are ordinary values, never taken as ACK, DC4 or NAK; 3 goes out
// as an index; the colours carry low bits that the read cuts off.
void setModuleValues(sim::ModuleModel &module)
{
    module.reg(0) = ACK;
    module.reg(1) = DC4;
    module.reg(2) = NAK;
    module.reg(3) = 0;
    module.reg(24) = 0xFF;
    module.reg(25) = 0x9C;
    module.reg(26) = 0x0F;
    module.reg(71) = 0xF0;
    module.reg(123) = 0x12;
}

// What box i shows after reading register i from the module.
QString shownAfterRead(const sim::ModuleModel &module, int i)
{
    const quint8 value = module.registers[size_t(i)];
    const bool colour = i >= ColourFirst && i < ColourFirst + ColourComponents;
    return registerText(colour ? value & 0xF0 : value);
}

QByteArray consecutive(int first, int count)
{
    QByteArray bytes;
    for (int i = first; i < first + count; ++i)
        bytes.append(char(i));
    return bytes;
}

// A whole write run of count values all equal to value, or its first sent values when it fails.
QByteArray writeRun(int first, int count, quint8 value, int sent = -1)
{
    QByteArray run = hex("03 03 02 00 16") + char(first);
    run += QByteArray(sent < 0 ? count : sent, char(value));
    if (sent < 0)
        run += hex("03 03");
    return run;
}

// Boxes holding 11 in every controller box, 22 in every colour box, 33 and 44 in the others.
void fillGroups(RegisterBoxes &boxes)
{
    const char *values[] = {"11", "22", "33", "44"};
    for (size_t g = 0; g < RegisterGroups.size(); ++g) {
        for (int i = RegisterGroups[g].first; i < RegisterGroups[g].first + RegisterGroups[g].count;
             ++i)
            boxes.setText(i, QString::fromLatin1(values[g]));
    }
}

} // namespace

class TestRegExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readFillsEveryGroup();
    void readUpdatesBoxesAsValuesArrive();
    void readFailures_data();
    void readFailures();
    void readStopsTouchingBoxesWhenAborted();
    void secondExchangeIsRefused();
    void writeSendsBoxesAsTheyStand();
    void writeFailures_data();
    void writeFailures();
    void writeRefusals_data();
    void writeRefusals();
    void initialise_data();
    void initialise();
};

void TestRegExchange::readFillsEveryGroup()
{
    LinkFixture f;
    setModuleValues(*f.module);
    LoggingBoxes boxes(QStringLiteral("x"));
    QCOMPARE(readregisters(f.m, boxes, f.reporter), Outcome::Done);
    QVERIFY(f.reporter.messages.isEmpty());

    for (int i = 0; i < RegisterCount; ++i)
        QCOMPARE(boxes.plain.texts[size_t(i)], shownAfterRead(*f.module, i));
    QCOMPARE(boxes.plain.texts[0], QStringLiteral("6"));
    QCOMPARE(boxes.plain.texts[24], QStringLiteral("F0"));
    QCOMPARE(boxes.plain.texts[25], QStringLiteral("90"));
    QCOMPARE(boxes.plain.texts[26], QStringLiteral("0"));
    QCOMPARE(boxes.plain.bars[0], 240);
    QCOMPARE(boxes.plain.bars[1], 0x90);
    QCOMPARE(boxes.plain.bars[47], 240);

    // Four runs, each on a freshly opened port with the lead pair; index 3 carries its escape.
    const QByteArray first = hex("03 03 02 00 15  00 01 02 03 00 04 05 06 07 08 09 0a 0b 0c 0d 0e "
                                 "0f 10 11 12 13 14 15 16 17  03 03");
    const QByteArray lead = hex("03 03 02 00 15");
    const QByteArray end = hex("03 03");
    QCOMPARE(f.wire(), first + lead + consecutive(24, 48) + end + lead + consecutive(72, 9) + end +
                           lead + consecutive(81, 43) + end);
    QCOMPARE(f.line.openCount(), 4);
    QVERIFY(!f.m.portOpen());
    QCOMPARE(boxes.plain.swatchRecolours, 1);
    // Bringing the slide-show window forward after a read is the button's part, not the read's.
    QCOMPARE(boxes.plain.slideShowRaises, 0);
}

void TestRegExchange::readUpdatesBoxesAsValuesArrive()
{
    LinkFixture f;
    setModuleValues(*f.module);
    LoggingBoxes boxes;
    // Each box is filled once its value came and before the next index goes out.
    QList<int> late;
    boxes.afterText = [&](int i) {
        if (!f.wire().endsWith(escaped(quint8(i))))
            late.append(i);
    };
    QCOMPARE(readregisters(f.m, boxes, f.reporter), Outcome::Done);
    QCOMPARE(late, QList<int>{});

    // Every colour bar is set right after its box, from the box's value; all swatches are
    // recoloured once the colour run is acknowledged, before the set-up run fills its boxes.
    for (int k = 0; k < ColourComponents; ++k) {
        const QString text = shownAfterRead(*f.module, ColourFirst + k);
        const qsizetype at =
            boxes.log.indexOf(QStringLiteral("text %1 %2").arg(ColourFirst + k).arg(text));
        QVERIFY(at >= 0);
        QCOMPARE(boxes.log.value(at + 1),
                 QStringLiteral("bar %1 %2").arg(k).arg(boxBarValue(text)));
    }
    const qsizetype swatches = boxes.log.indexOf(QStringLiteral("swatches"));
    QCOMPARE(boxes.log.value(swatches - 1), QStringLiteral("bar 47 240"));
    QVERIFY(boxes.log.value(swatches + 1).startsWith(QStringLiteral("text 72 ")));
    QCOMPARE(boxes.log.count(QStringLiteral("swatches")), 1);
}

void TestRegExchange::readFailures_data()
{
    QTest::addColumn<bool>("noModule");
    QTest::addColumn<int>("nakAt");
    QTest::addColumn<int>("filled"); // boxes 0..filled-1 hold what was read, the rest their text
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("swatchRecolours");

    // Replies: 24 values and an ACK, then 48 + 1, 9 + 1 and 43 + 1.
    QTest::newRow("no module: 24 zeros") << true << 0 << 24 << 1 << 0;
    QTest::newRow("NAK for the first run's ACK") << false << 25 << 24 << 1 << 0;
    QTest::newRow("colour run not acknowledged") << false << 74 << 72 << 2 << 0;
    QTest::newRow("set-up run not acknowledged") << false << 84 << 81 << 3 << 1;
    QTest::newRow("slide-show run not acknowledged") << false << 128 << 124 << 4 << 1;
}

void TestRegExchange::readFailures()
{
    QFETCH(bool, noModule);
    QFETCH(int, nakAt);
    QFETCH(int, filled);
    QFETCH(int, opens);
    QFETCH(int, swatchRecolours);

    LinkFixture f;
    sim::ModuleModel module; // the values a module would give, for the expected texts
    setModuleValues(module);
    if (noModule) {
        f.line.setEmpty(1);
        f.m.setReplyTimeouts(20ms, 20ms);
    } else {
        setModuleValues(*f.module);
        f.module->faults.nakAt = nakAt;
    }
    LoggingBoxes boxes(QStringLiteral("x"));
    QCOMPARE(readregisters(f.m, boxes, f.reporter), Outcome::Failed);
    QCOMPARE(f.reporter.messages, QStringList{texts::CommError});
    for (int i = 0; i < RegisterCount; ++i) {
        const QString expected = i >= filled ? QStringLiteral("x")
                                 : noModule  ? QStringLiteral("0")
                                             : shownAfterRead(module, i);
        QCOMPARE(boxes.plain.texts[size_t(i)], expected);
    }
    QCOMPARE(f.line.openCount(), opens);
    QVERIFY(f.wire().endsWith(hex("03 03")));
    QVERIFY(!f.m.portOpen());
    QCOMPARE(boxes.plain.swatchRecolours, swatchRecolours);
}

void TestRegExchange::readStopsTouchingBoxesWhenAborted()
{
    LinkFixture f;
    LoggingBoxes boxes;
    // The program closes in the middle of the read: the boxes may be going with it.
    boxes.afterText = [&](int i) {
        if (i == 5)
            f.m.abort();
    };
    QCOMPARE(readregisters(f.m, boxes, f.reporter), Outcome::Failed);
    QVERIFY(boxes.log.last().startsWith(QStringLiteral("text 5 ")));
    QVERIFY(f.reporter.messages.isEmpty());
    QVERIFY(!f.m.portOpen());
}

void TestRegExchange::secondExchangeIsRefused()
{
    LinkFixture f;
    LoggingBoxes boxes;
    fillGroups(boxes);
    QList<Outcome> inner;
    qsizetype wireBefore = -1;
    qsizetype wireAfter = -1;
    // Clicks on the other buttons while the read waits for a reply.
    boxes.afterText = [&](int i) {
        if (i != 5)
            return;
        wireBefore = f.wire().size();
        inner << writeregisters(f.m, boxes, f.reporter) << initmodule(f.m, boxes, f.reporter)
              << readregisters(f.m, boxes, f.reporter);
        wireAfter = f.wire().size();
    };
    QCOMPARE(readregisters(f.m, boxes, f.reporter), Outcome::Done);
    QCOMPARE(inner,
             (QList<Outcome>{Outcome::NotStarted, Outcome::NotStarted, Outcome::NotStarted}));
    QCOMPARE(f.host.refusals, 3);
    QCOMPARE(wireAfter, wireBefore);
    QCOMPARE(f.module->initCount(), 0);
    QCOMPARE(f.line.openCount(), 4);
}

void TestRegExchange::writeSendsBoxesAsTheyStand()
{
    LinkFixture f;
    LoggingBoxes boxes(QStringLiteral("0"));
    boxes.setText(3, QStringLiteral("3"));
    // Colour values are not cut on the way out; leading zeros and lower case are accepted.
    boxes.setText(24, QStringLiteral("A5"));
    boxes.setText(25, QStringLiteral("0ff"));
    const QStringList setup = {"FF", "ff", "3", "0", "2A", "1", "1", "1", "0"};
    for (int i = 0; i < SetupCount; ++i)
        boxes.setText(SetupFirst + i, setup[i]);
    boxes.setText(123, QStringLiteral("12"));
    boxes.log.clear();

    QCOMPARE(writeregisters(f.m, boxes, f.reporter), Outcome::Done);
    QVERIFY(f.reporter.messages.isEmpty());
    for (int i = 0; i < RegisterCount; ++i)
        QCOMPARE(f.module->registers[size_t(i)], *registerByte(boxes.text(i)));
    QCOMPARE(f.module->reg(24), quint8(0xA5));

    // The set-up run: start index 72, nine values each answered by DC4, the end pair, ACK.
    const QByteArray setupRun = hex("03 03 02 00 16 48  ff ff 03 00 00 2a 01 01 01 00  03 03");
    const qsizetype at = f.wire().indexOf(setupRun);
    QVERIFY2(at > 0, f.wire().toHex(' ').constData());
    QVERIFY(f.wire().mid(at + setupRun.size()).startsWith(hex("03 03 02 00 16 51")));
    QVERIFY(f.wire().startsWith(hex("03 03 02 00 16 00  00 00 00 03 00 00")));
    QCOMPARE(f.line.openCount(), 4);
    QVERIFY(!f.m.portOpen());
    // The slide-show window comes forward once the last group is acknowledged; no box changes.
    QCOMPARE(boxes.log, QStringList{QStringLiteral("raise")});
}

void TestRegExchange::writeFailures_data()
{
    QTest::addColumn<int>("nakAt");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("lastWritten"); // the module holds the boxes' values up to here

    const QByteArray controller = writeRun(0, 24, 0x11);
    // Replies: 24 DC4 and an ACK, then 48 + 1, 9 + 1, 43 + 1.
    QTest::newRow("first value") << 1 << texts::NoDc4 << writeRun(0, 24, 0x11, 1) << 0;
    QTest::newRow("controller run not acknowledged") << 25 << texts::CommError << controller << 23;
    QTest::newRow("fifth colour value")
        << 30 << texts::NoDc4 << controller + writeRun(24, 48, 0x22, 5) << 28;
    QTest::newRow("slide-show run not acknowledged")
        << 128 << texts::CommError
        << controller + writeRun(24, 48, 0x22) + writeRun(72, 9, 0x33) + writeRun(81, 43, 0x44)
        << 123;
}

void TestRegExchange::writeFailures()
{
    QFETCH(int, nakAt);
    QFETCH(QString, message);
    QFETCH(QByteArray, wire);
    QFETCH(int, lastWritten);

    LinkFixture f;
    const auto before = f.module->registers;
    f.module->faults.nakAt = nakAt;
    LoggingBoxes boxes;
    fillGroups(boxes);
    boxes.log.clear();
    QCOMPARE(writeregisters(f.m, boxes, f.reporter), Outcome::Failed);
    QCOMPARE(f.reporter.messages, QStringList{message});
    QCOMPARE(f.wire(), wire);
    for (int i = 0; i < RegisterCount; ++i) {
        const quint8 expected = i <= lastWritten ? *registerByte(boxes.text(i)) : before[size_t(i)];
        QCOMPARE(f.module->registers[size_t(i)], expected);
    }
    QVERIFY(!f.m.portOpen());
    QCOMPARE(boxes.log, QStringList{});
}

void TestRegExchange::writeRefusals_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("empty controller box") << "0" << 0 << ""
                                          << "register 0 (Reg 01 Mode 0) holds \"\"";
    QTest::newRow("not hexadecimal") << "0" << 30 << "G1"
                                     << "register 30 (Colour 02 Red) holds \"G1\"";
    QTest::newRow("above FF") << "0" << 80 << "100"
                              << "register 80 (TAVIK address) holds \"100\"";
    QTest::newRow("blank in the last box")
        << "0" << 123 << " 5"
        << "register 123 (Image 10 block height, high byte) holds \" 5\"";
    QTest::newRow("address box 300") << "300" << -1 << ""
                                     << "\"Address\"";
}

void TestRegExchange::writeRefusals()
{
    QFETCH(QString, address);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, mentions);

    LinkFixture f;
    f.host.address = address;
    LoggingBoxes boxes;
    fillGroups(boxes);
    if (index >= 0)
        boxes.setText(index, text);
    QCOMPARE(writeregisters(f.m, boxes, f.reporter), Outcome::NotStarted);
    QCOMPARE(f.reporter.messages.size(), 1);
    QVERIFY2(f.reporter.messages.first().contains(mentions),
             qPrintable(f.reporter.messages.first()));
    if (index >= 0)
        QVERIFY(f.reporter.messages.first().endsWith(QStringLiteral("Nothing was sent.")));
    QCOMPARE(f.line.openCount(), 0);
    QVERIFY(f.wire().isEmpty());
}

void TestRegExchange::initialise_data()
{
    QTest::addColumn<int>("nakAt");
    QTest::addColumn<QString>("message"); // empty: success
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("done") << 0 << "" << hex("03 03 02 00 17 03 03");
    QTest::newRow("no DC4: no end pair") << 1 << texts::NoDc4 << hex("03 03 02 00 17");
    QTest::newRow("no ACK") << 2 << texts::CommError << hex("03 03 02 00 17 03 03");
}

void TestRegExchange::initialise()
{
    QFETCH(int, nakAt);
    QFETCH(QString, message);
    QFETCH(QByteArray, wire);

    LinkFixture f;
    f.module->faults.nakAt = nakAt;
    LoggingBoxes boxes;
    const Outcome outcome = initmodule(f.m, boxes, f.reporter);
    QCOMPARE(outcome, message.isEmpty() ? Outcome::Done : Outcome::Failed);
    QCOMPARE(f.reporter.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(f.wire(), wire);
    QCOMPARE(f.module->initCount(), 1);
    // Only a successful initialise brings the slide-show window forward.
    QCOMPARE(boxes.log, message.isEmpty() ? QStringList{QStringLiteral("raise")} : QStringList{});
    QVERIFY(!f.m.portOpen());
}

QTEST_GUILESS_MAIN(TestRegExchange)
#include "tst_regexchange.moc"
