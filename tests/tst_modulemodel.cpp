#include "link/protocol.h"
#include "modelfixture.h"
#include "registers/registermap.h"
#include "sim/modulemodel.h"
#include "sim/simserialcontrol.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using tavik::sim::ModuleModel;
using namespace tavik::test;

namespace {

// Memory ranges: address and length.
using Ranges = QList<std::pair<int, int>>;

// Decimal byte values separated by blanks: "2 0 18 0 0 0 3 3".
QByteArray bytes(const QString &text)
{
    QByteArray out;
    for (const QString &t : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append(char(t.toInt()));
    return out;
}

// "index=value ..." applied to the registers, or compared with them.
QList<std::pair<int, int>> assignments(const QString &text)
{
    QList<std::pair<int, int>> out;
    for (const QString &t : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = t.split(QLatin1Char('='));
        out.append({kv[0].toInt(), kv[1].toInt()});
    }
    return out;
}

// The exchange as the line saw it: every host byte, and after it ">r" for each chunk of replies
// that byte drew (bytes of one chunk joined by commas), a chunk that leaves later than the one
// before it with its wait: "2 0 20 3 0 0 2 0 >20 3 3 >6", "0 >10 >100ms:6".
QString transcript(ModuleModel &m, const QByteArray &wire)
{
    QStringList parts;
    for (char c : wire) {
        parts << QString::number(quint8(c));
        for (const tavik::sim::ReplyChunk &chunk : m.feedChunks(quint8(c))) {
            QStringList values;
            for (char v : chunk.bytes)
                values << QString::number(quint8(v));
            const QString wait =
                chunk.afterMs > 0 ? QStringLiteral("%1ms:").arg(chunk.afterMs) : QString();
            parts << QLatin1Char('>') + wait + values.join(QLatin1Char(','));
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestModuleModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exchange_data();
    void exchange();
    void addresses_data();
    void addresses();
    void writeMemoryPacing_data();
    void writeMemoryPacing();
    void writeMemoryContinuesAndWraps();
    void showBlock_data();
    void showBlock();
    void lineSpeed_data();
    void lineSpeed();
    void speedChangeMidFrameDropsIt();
    void baudCodeTakesEffectAfterInit();
    void baudCodeAtInit_data();
    void baudCodeAtInit();
    void characterMode();
    void faults_data();
    void faults();
    void abandonedFrameDrawsNoAck_data();
    void abandonedFrameDrawsNoAck();
    void simulatedLineKeepsChunks_data();
    void simulatedLineKeepsChunks();
    void hangupDue();
    void stateJson();
    void writtenRanges_data();
    void writtenRanges();
    void logsKeepTheLatest();
    void longFrameIsCutInTheLog();
    void blockInStateIsTheDisplayNow();
};

void TestModuleModel::exchange_data()
{
    QTest::addColumn<QString>("before"); // registers set first
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("after"); // registers expected afterwards

    // The example frames of the protocol.
    QTest::newRow("probe") << ""
                           << "3 3 2 0 18 0 0 0 3 3"
                           << "3 3 2 0 18 0 0 0 3 3 >6"
                           << "";
    QTest::newRow("memory address 771") << ""
                                        << "2 0 19 3 0 3 0 0 3 3"
                                        << "2 0 19 3 0 3 0 0 3 3 >6"
                                        << "";
    QTest::newRow("show block 4x3") << ""
                                    << "2 0 20 3 0 0 2 0 3 3"
                                    << "2 0 20 3 0 0 2 0 >20 3 3 >6"
                                    << "";

    // Addressing: own address or the common address 0, nothing else.
    QTest::newRow("address 3 raw") << "80=3"
                                   << "3 3 2 3 18 0 0 0 3 3"
                                   << "3 3 2 3 18 0 0 0 3 3 >6"
                                   << "";
    QTest::newRow("common address") << "80=5"
                                    << "2 0 18 0 0 0 3 3"
                                    << "2 0 18 0 0 0 3 3 >6"
                                    << "";
    QTest::newRow("other address") << "80=5"
                                   << "2 6 18 0 0 0 3 3"
                                   << "2 6 18 0 0 0 3 3"
                                   << "";
    QTest::newRow("other address, paced") << "80=5"
                                          << "2 6 24 65 3 3"
                                          << "2 6 24 65 3 3"
                                          << "";
    QTest::newRow("other address writes nothing") << "80=5 10=1"
                                                  << "2 6 22 10 9 3 3"
                                                  << "2 6 22 10 9 3 3"
                                                  << "10=1";

    // Registers: values 6, 20 and 21 are read back as plain values; past 123 reads 0.
    QTest::newRow("read regs") << "0=6 1=20 2=21 123=9"
                               << "3 3 2 0 21 0 1 2 123 124 3 3"
                               << "3 3 2 0 21 0 >6 1 >20 2 >21 123 >9 124 >0 3 3 >6"
                               << "";
    QTest::newRow("read reg 3") << "3=77"
                                << "2 0 21 3 0 3 3"
                                << "2 0 21 3 0 >77 3 3 >6"
                                << "";
    QTest::newRow("write regs") << ""
                                << "3 3 2 0 22 5 1 2 3 0 3 3"
                                << "3 3 2 0 22 5 1 >20 2 >20 3 0 >20 3 3 >6"
                                << "5=1 6=2 7=3";
    QTest::newRow("write regs from index 3") << ""
                                             << "2 0 22 3 0 9 3 3"
                                             << "2 0 22 3 0 9 >20 3 3 >6"
                                             << "3=9 4=239";
    QTest::newRow("write past the last register") << ""
                                                  << "2 0 22 123 1 2 3 3"
                                                  << "2 0 22 123 1 >20 2 >20 3 3 >6"
                                                  << "123=1";
    QTest::newRow("write regs without start index") << ""
                                                    << "2 0 22 3 3"
                                                    << "2 0 22 3 3"
                                                    << "";

    // Work then confirm, and acknowledged bytes.
    QTest::newRow("init") << ""
                          << "3 3 2 0 23 3 3"
                          << "3 3 2 0 23 >20 3 3 >6"
                          << "";
    QTest::newRow("clear") << ""
                           << "2 0 27 3 3"
                           << "2 0 27 >20 3 3 >6"
                           << "";
    QTest::newRow("text") << ""
                          << "3 3 2 0 24 65 3 0 66 3 3"
                          << "3 3 2 0 24 65 >20 3 0 >20 66 >20 3 3 >6"
                          << "";
    QTest::newRow("text position") << ""
                                   << "2 0 25 10 20 3 3"
                                   << "2 0 25 10 20 3 3 >6"
                                   << "";
    QTest::newRow("attribute") << ""
                               << "2 0 26 1 15 0 3 3"
                               << "2 0 26 1 15 0 3 3 >6"
                               << "";
    QTest::newRow("packed block") << ""
                                  << "2 0 28 0 0 0 0 3 3"
                                  << "2 0 28 0 0 0 0 >20 3 3 >6"
                                  << "";

    // Frames that do not fit their command are ended without ACK.
    QTest::newRow("address short") << ""
                                   << "2 0 18 0 0 3 3"
                                   << "2 0 18 0 0 3 3"
                                   << "";
    QTest::newRow("address long") << ""
                                  << "2 0 19 0 0 0 0 3 3"
                                  << "2 0 19 0 0 0 0 3 3"
                                  << "";
    QTest::newRow("block long") << ""
                                << "2 0 20 0 0 0 0 0 3 3"
                                << "2 0 20 0 0 0 0 >20 0 3 3"
                                << "";
    QTest::newRow("init with argument") << ""
                                        << "2 0 23 1 3 3"
                                        << "2 0 23 >20 1 3 3"
                                        << "";
    QTest::newRow("unknown command") << ""
                                     << "2 0 29 3 3"
                                     << "2 0 29 3 3"
                                     << "";
    QTest::newRow("no command") << ""
                                << "2 0 3 3"
                                << "2 0 3 3"
                                << "";

    // Framing: stray bytes, unfinished frames, broken escapes.
    QTest::newRow("noise before the lead pair") << ""
                                                << "5 6 21 3 3 2 0 18 0 0 0 3 3"
                                                << "5 6 21 3 3 2 0 18 0 0 0 3 3 >6"
                                                << "";
    QTest::newRow("lead pair ends an unfinished frame silently")
        << ""
        << "2 0 20 0 0 3 3 2 0 18 0 0 0 3 3"
        << "2 0 20 0 0 3 3 2 0 18 0 0 0 3 3 >6"
        << "";
    QTest::newRow("3 then STX restarts") << ""
                                         << "2 0 18 0 3 2 0 18 0 0 0 3 3"
                                         << "2 0 18 0 3 2 0 18 0 0 0 3 3 >6"
                                         << "";
    QTest::newRow("3 then other breaks") << ""
                                         << "2 0 18 3 7 0 0 0 3 3"
                                         << "2 0 18 3 7 0 0 0 3 3"
                                         << "";
    QTest::newRow("STX inside arguments is data") << ""
                                                  << "2 0 22 10 2 3 3"
                                                  << "2 0 22 10 2 >20 3 3 >6"
                                                  << "10=2";
}

void TestModuleModel::exchange()
{
    QFETCH(QString, before);
    QFETCH(QString, wire);
    QFETCH(QString, expected);
    QFETCH(QString, after);

    Module m;
    for (auto [index, value] : assignments(before))
        m.reg(index) = quint8(value);
    QCOMPARE(transcript(m, bytes(wire)), expected);
    for (auto [index, value] : assignments(after))
        QCOMPARE(int(m.registers[size_t(index)]), value);
}

void TestModuleModel::addresses_data()
{
    QTest::addColumn<QString>("wire");
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("memory");

    QTest::newRow("memory 771") << "2 0 19 3 0 3 0 0 3 3" << 0 << 771;
    QTest::newRow("display 197379") << "2 0 18 3 0 3 0 3 0 3 3" << 197379 << 0;
    QTest::newRow("display 70000") << "2 0 18 112 17 1 3 3" << 70000 << 0;
    QTest::newRow("display highest") << "2 0 18 255 255 255 3 3" << 0xFFFFFF << 0;
    QTest::newRow("unfinished frame sets nothing") << "2 0 18 1 2 3 3" << 0 << 0;
    QTest::newRow("other module sets nothing") << "2 9 19 1 2 3 0 3 3" << 0 << 0;
}

void TestModuleModel::addresses()
{
    QFETCH(QString, wire);
    QFETCH(int, display);
    QFETCH(int, memory);

    Module m;
    feedAll(m, bytes(wire));
    QCOMPARE(m.displayAddress(), quint32(display));
    QCOMPARE(m.memoryAddress(), quint32(memory));
}

void TestModuleModel::writeMemoryPacing_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value"); // every data byte, or -1 for 10, 11, 12, ... (3 included)
    QTest::addColumn<QList<int>>("dc4After"); // data byte numbers that draw a DC4

    QTest::newRow("1") << 1 << -1 << QList<int>{};
    QTest::newRow("63") << 63 << -1 << QList<int>{};
    QTest::newRow("64") << 64 << -1 << QList<int>{64};
    QTest::newRow("65") << 65 << -1 << QList<int>{64};
    QTest::newRow("128") << 128 << -1 << QList<int>{64, 128};
    QTest::newRow("129") << 129 << -1 << QList<int>{64, 128};
    QTest::newRow("130") << 130 << -1 << QList<int>{64, 128};
    QTest::newRow("64 threes") << 64 << 3 << QList<int>{64};
    QTest::newRow("65 threes") << 65 << 3 << QList<int>{64};
}

void TestModuleModel::writeMemoryPacing()
{
    QFETCH(int, count);
    QFETCH(int, value);
    QFETCH(QList<int>, dc4After);

    QByteArray data;
    for (int i = 0; i < count; ++i)
        data.append(char(value >= 0 ? value : (10 + i) % 256));
    // Put a 3 in early, so each row also carries an escaped data byte, counted once.
    if (value < 0 && count > 5)
        data[5] = char(3);

    Module m;
    QCOMPARE(feedAll(m, setMemoryAddress(1000)), QByteArray(1, char(tavik::ACK)));

    QList<int> seen;
    const QByteArray head = bytes("2 0 17");
    QVERIFY(feedAll(m, head).isEmpty());
    for (int i = 0; i < count; ++i) {
        const QByteArray wire = tavik::escaped(quint8(data[i]));
        QByteArray r;
        for (char c : wire)
            r.append(m.feed(quint8(c)));
        if (r == QByteArray(1, char(tavik::DC4)))
            seen << i + 1;
        else
            QVERIFY2(r.isEmpty(), qPrintable(QString::number(i + 1)));
    }
    QCOMPARE(seen, dc4After);
    QCOMPARE(feedAll(m, bytes("3 3")), QByteArray(1, char(tavik::ACK)));
    QCOMPARE(m.memory(1000, quint32(count)), data);
    QCOMPARE(m.memoryAt(1000 + quint32(count)), quint8(0xFF));
}

void TestModuleModel::writeMemoryContinuesAndWraps()
{
    Module m;
    feedAll(m, setMemoryAddress(0xFFFFFE));
    feedAll(m, frame(tavik::CMD_WRITEMEM, bytes("1 2")));
    feedAll(m, frame(tavik::CMD_WRITEMEM, bytes("3 4")));
    QCOMPARE(m.memory(0xFFFFFE, 4), bytes("1 2 3 4"));
    QCOMPARE(m.memoryAt(0), quint8(3));

    const QJsonArray ranges = m.stateJson()[QStringLiteral("memory")].toArray();
    QCOMPARE(ranges.size(), 2);
    QCOMPARE(ranges[0].toObject()[QStringLiteral("address")].toInt(), 0);
    QCOMPARE(ranges[0].toObject()[QStringLiteral("hex")].toString(), QStringLiteral("0304"));
    QCOMPARE(ranges[1].toObject()[QStringLiteral("address")].toInt(), 0xFFFFFE);
    QCOMPARE(ranges[1].toObject()[QStringLiteral("length")].toInt(), 2);
}

void TestModuleModel::showBlock_data()
{
    QTest::addColumn<bool>("packed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("plain 4x3") << false << QByteArray::fromHex("0102030405060708090a0b0cff") << 4
                               << 3 << QByteArray::fromHex("0102030405060708090a0b0c");
    QTest::newRow("packed runs and literals")
        << true << QByteArray::fromHex("030000010504070003010203") << 11 << 1
        << QByteArray::fromHex("0000000507070707010203");
    QTest::newRow("packed long runs")
        << true << QByteArray::fromHex("ffaa2daa") << 30 << 10 << QByteArray(300, char(0xAA));
    QTest::newRow("packed ends inside a run")
        << true << QByteArray::fromHex("0507") << 3 << 1 << QByteArray::fromHex("070707");
    QTest::newRow("packed ends inside a literal")
        << true << QByteArray::fromHex("000401020304") << 2 << 1 << QByteArray::fromHex("0102");
    QTest::newRow("packed with a zero count stops")
        << true << QByteArray::fromHex("0209000000") << 4 << 1 << QByteArray::fromHex("0909");
}

void TestModuleModel::showBlock()
{
    QFETCH(bool, packed);
    QFETCH(QByteArray, stored);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, shown);

    constexpr quint32 MemoryAt = 5000;
    constexpr quint32 DisplayAt = 7000;
    Module m;
    feedAll(m, setMemoryAddress(MemoryAt));
    feedAll(m, frame(tavik::CMD_WRITEMEM, stored));
    feedAll(m, setDisplayAddress(DisplayAt));
    QCOMPARE(feedAll(m, showFrame(packed, quint32(width), quint32(height))),
             QByteArray::fromHex("1406"));

    // An expansion stopped early leaves the rest of the rectangle as it was.
    QByteArray rectangle = shown;
    rectangle.resize(qsizetype(width) * height, '\0');
    QCOMPARE(m.displayBlock(DisplayAt, quint32(width), quint32(height)), rectangle);
    QCOMPARE(m.displayAt(DisplayAt - 1), quint8(0));
    QCOMPARE(m.displayAt(DisplayAt + quint32(width)), quint8(0));
    QCOMPARE(m.blocks().size(), 1);
    const auto &b = m.blocks().first();
    QCOMPARE(b.display, DisplayAt);
    QCOMPARE(b.memory, MemoryAt);
    QCOMPARE(b.width, quint32(width));
    QCOMPARE(b.height, quint32(height));
    QCOMPARE(b.packed, packed);
    QCOMPARE(b.landed, quint32(shown.size()));
}

void TestModuleModel::lineSpeed_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("hostBaud");
    QTest::addColumn<bool>("answers");

    QTest::newRow("19200 at 19200") << 1 << 19200 << true;
    QTest::newRow("19200 at 9600") << 1 << 9600 << false;
    QTest::newRow("19200 at 115200") << 1 << 115200 << false;
    QTest::newRow("9600 at 9600") << 0 << 9600 << true;
    QTest::newRow("38400 at 38400") << 2 << 38400 << true;
    QTest::newRow("57600 at 57600") << 3 << 57600 << true;
    QTest::newRow("115200 at 115200") << 4 << 115200 << true;
    QTest::newRow("no valid code") << 5 << 19200 << false;
}

void TestModuleModel::lineSpeed()
{
    QFETCH(int, code);
    QFETCH(int, hostBaud);
    QFETCH(bool, answers);

    ModuleModel m;
    m.reg(tavik::BaudCodeIndex) = quint8(code);
    m.setLineBaud(hostBaud);
    const QByteArray probe = bytes("3 3 2 0 18 0 0 0 3 3");
    QCOMPARE(feedAll(m, probe), answers ? QByteArray(1, char(tavik::ACK)) : QByteArray());
    QCOMPARE(m.receivedCount(), qint64(probe.size()));
    QCOMPARE(m.frames().size(), answers ? 1 : 0);
}

void TestModuleModel::speedChangeMidFrameDropsIt()
{
    Module m;
    feedAll(m, bytes("2 0 18 1 2"));
    m.setLineBaud(9600);
    QVERIFY(feedAll(m, bytes("3")).isEmpty());
    m.setLineBaud(19200);
    // The frame was lost with the garbage; its tail alone is not a frame.
    QVERIFY(feedAll(m, bytes("3 3")).isEmpty());
    QCOMPARE(m.displayAddress(), 0u);
    QCOMPARE(m.frames().size(), 1);
    QVERIFY(!m.frames().first().complete);
}

void TestModuleModel::baudCodeTakesEffectAfterInit()
{
    Module m;
    QCOMPARE(m.moduleBaud(), 19200);
    // Code 0 (9600) written at 19200: confirmed at the old speed, and the old speed stays.
    QCOMPARE(transcript(m, bytes("3 3 2 0 22 78 0 3 3")),
             QStringLiteral("3 3 2 0 22 78 0 >20 3 3 >6"));
    QCOMPARE(int(m.registers[78]), 0);
    QCOMPARE(m.moduleBaud(), 19200);
    QCOMPARE(transcript(m, bytes("2 0 21 78 3 3")), QStringLiteral("2 0 21 78 >0 3 3 >6"));

    // The initialise frame is answered at the old speed, ACK included; then 9600.
    QCOMPARE(transcript(m, bytes("3 3 2 0 23 3 3")), QStringLiteral("3 3 2 0 23 >20 3 3 >6"));
    QCOMPARE(m.initCount(), 1);
    QCOMPARE(m.moduleBaud(), 9600);
    const QByteArray probe = bytes("3 3 2 0 18 0 0 0 3 3");
    QVERIFY(feedAll(m, probe).isEmpty());
    m.setLineBaud(9600);
    QCOMPARE(feedAll(m, probe), QByteArray(1, char(tavik::ACK)));
}

void TestModuleModel::baudCodeAtInit_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("speed"); // after the initialise frame
    QTest::addColumn<bool>("noted");

    QTest::newRow("code 0") << 0 << 9600 << false;
    QTest::newRow("code 4") << 4 << 115200 << false;
    QTest::newRow("code 5 names no speed") << 5 << 19200 << true;
    QTest::newRow("code 255 names no speed") << 255 << 19200 << true;
}

// A code that names no speed must not leave the module deaf at every rate.
void TestModuleModel::baudCodeAtInit()
{
    QFETCH(int, code);
    QFETCH(int, speed);
    QFETCH(bool, noted);

    Module m;
    feedAll(m, frame(tavik::CMD_WRITEREGS, QByteArray{} + char(78) + char(code)));
    QCOMPARE(feedAll(m, frame(tavik::CMD_INIT, {})), QByteArray::fromHex("1406"));
    QCOMPARE(int(m.registers[78]), code);
    QCOMPARE(m.moduleBaud(), speed);
    m.setLineBaud(speed);
    QCOMPARE(feedAll(m, bytes("3 3 2 0 18 0 0 0 3 3")), QByteArray(1, char(tavik::ACK)));
    QCOMPARE(m.notes().size(), noted ? 1 : 0);
    if (noted) {
        QVERIFY2(m.notes().first().contains(QStringLiteral("code %1").arg(code)),
                 qPrintable(m.notes().first()));
        QCOMPARE(m.stateJson()[QStringLiteral("notes")].toArray().size(), 1);
    }

    // A later initialise with a good code switches as usual.
    feedAll(m, frame(tavik::CMD_WRITEREGS, QByteArray{} + char(78) + char(2)));
    feedAll(m, frame(tavik::CMD_INIT, {}));
    QCOMPARE(m.moduleBaud(), 38400);
}

void TestModuleModel::characterMode()
{
    Module m;
    feedAll(m, frame(tavik::CMD_TEXT, "old"));
    feedAll(m, frame(tavik::CMD_CLEAR, {}));
    feedAll(m, frame(tavik::CMD_ATTR, bytes("1 14 2")));
    feedAll(m, frame(tavik::CMD_TEXTPOS, bytes("80 60")));
    feedAll(m, frame(tavik::CMD_TEXT, "Hi\xe9\x03"));

    const auto &t = m.text();
    QCOMPARE(t.codes, QByteArray("Hi\xe9\x03"));
    QCOMPARE(t.clears, 1);
    QCOMPARE(int(t.size), 1);
    QCOMPARE(int(t.foreground), 14);
    QCOMPARE(int(t.background), 2);
    QCOMPARE(int(t.x), 80);
    QCOMPARE(int(t.y), 60);

    // Settings wait for their ACK: a frame cut short changes nothing.
    feedAll(m, bytes("2 0 25 1 3 3"));
    QCOMPARE(int(m.text().x), 80);
}

void TestModuleModel::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("logged"); // the frame's replies as they went out

    // Replies to this read are numbered 1 (value 10), 2 (11), 3 (12), 4 (ACK).
    QTest::newRow("none") << "" << 0 << "2 0 21 0 >10 1 >11 2 >12 3 3 >6"
                          << QByteArray::fromHex("0a0b0c06");
    QTest::newRow("no reply at 2")
        << "noReply" << 2 << "2 0 21 0 >10 1 2 >12 3 3 >6" << QByteArray::fromHex("0a0c06");
    QTest::newRow("no reply at ACK")
        << "noReply" << 4 << "2 0 21 0 >10 1 >11 2 >12 3 3" << QByteArray::fromHex("0a0b0c");
    QTest::newRow("NAK at 1") << "nak" << 1 << "2 0 21 0 >21 1 >11 2 >12 3 3 >6"
                              << QByteArray::fromHex("150b0c06");
    QTest::newRow("NAK at ACK") << "nak" << 4 << "2 0 21 0 >10 1 >11 2 >12 3 3 >21"
                                << QByteArray::fromHex("0a0b0c15");
    QTest::newRow("wrong at 3") << "wrong" << 3 << "2 0 21 0 >10 1 >11 2 >85 3 3 >6"
                                << QByteArray::fromHex("0a0b5506");
    QTest::newRow("extra at 2") << "extra" << 2 << "2 0 21 0 >10 1 >11,6 2 >12 3 3 >6"
                                << QByteArray::fromHex("0a0b060c06");
    QTest::newRow("extra at ACK") << "extra" << 4 << "2 0 21 0 >10 1 >11 2 >12 3 3 >6,6"
                                  << QByteArray::fromHex("0a0b0c0606");
    QTest::newRow("apart at 2") << "apart" << 2 << "2 0 21 0 >10 1 >11 >100ms:6 2 >12 3 3 >6"
                                << QByteArray::fromHex("0a0b060c06");
    QTest::newRow("apart at ACK") << "apart" << 4 << "2 0 21 0 >10 1 >11 2 >12 3 3 >6 >100ms:6"
                                  << QByteArray::fromHex("0a0b0c0606");
    QTest::newRow("late at 1") << "late" << 1 << "2 0 21 0 >900ms:10 1 >11 2 >12 3 3 >6"
                               << QByteArray::fromHex("0a0b0c06");
    QTest::newRow("late at ACK") << "late" << 4 << "2 0 21 0 >10 1 >11 2 >12 3 3 >900ms:6"
                                 << QByteArray::fromHex("0a0b0c06");
    QTest::newRow("beyond the replies")
        << "nak" << 5 << "2 0 21 0 >10 1 >11 2 >12 3 3 >6" << QByteArray::fromHex("0a0b0c06");
}

void TestModuleModel::faults()
{
    QFETCH(QString, fault);
    QFETCH(int, at);
    QFETCH(QString, expected);
    QFETCH(QByteArray, logged);

    Module m;
    m.reg(0) = 10;
    m.reg(1) = 11;
    m.reg(2) = 12;
    if (fault == QLatin1String("noReply"))
        m.faults.noReplyAt = at;
    else if (fault == QLatin1String("nak"))
        m.faults.nakAt = at;
    else if (fault == QLatin1String("wrong"))
        m.faults.wrongAt = at;
    else if (fault == QLatin1String("extra"))
        m.faults.extraAt = at;
    else if (fault == QLatin1String("apart"))
        m.faults.apartAt = at;
    else if (fault == QLatin1String("late"))
        m.faults.lateAt = at;
    m.faults.lateMs = 900;
    QCOMPARE(transcript(m, bytes("2 0 21 0 1 2 3 3")), expected);
    QCOMPARE(m.frames().size(), 1);
    QCOMPARE(m.frames().first().replies, logged);
    // Reply numbers run on across frames: the next probe is reply 5.
    QCOMPARE(transcript(m, bytes("2 0 18 0 0 0 3 3")), fault == QLatin1String("nak") && at == 5
                                                           ? QStringLiteral("2 0 18 0 0 0 3 3 >21")
                                                           : QStringLiteral("2 0 18 0 0 0 3 3 >6"));
}

void TestModuleModel::abandonedFrameDrawsNoAck_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("first");  // the frame whose second DC4 fails, as the host leaves it
    QTest::addColumn<QString>("second"); // the next exchange, opened with the lead pair
    QTest::addColumn<int>("replies");    // the chunks of replies the next exchange draws

    // Reply 2 is the second DC4 of each first frame.
    for (const char *fault : {"noReply", "nak", "wrong", "late"}) {
        QTest::addRow("text, %s", fault) << fault << "2 0 24 65 66"
                                         << "3 3 2 0 24 67 3 3" << 2;
        QTest::addRow("upload, %s", fault)
            << fault << "2 0 19 0 0 0 3 3 2 0 17 " + QString(QStringLiteral("7 ")).repeated(66)
            << "3 3 2 0 18 0 0 0 3 3" << 1;
        QTest::addRow("register write, %s", fault) << fault << "2 0 22 81 1 2"
                                                   << "3 3 2 0 21 0 3 3" << 2;
    }
}

// The host sends nothing more of a frame whose DC4 failed (or came after the host had given it
// up); the lead pair of its next exchange ends that frame without an answer, so the next
// exchange's first reply is its own.
void TestModuleModel::abandonedFrameDrawsNoAck()
{
    QFETCH(QString, fault);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, replies);

    Module m;
    if (fault == QLatin1String("noReply"))
        m.faults.noReplyAt = 2;
    else if (fault == QLatin1String("nak"))
        m.faults.nakAt = 2;
    else if (fault == QLatin1String("late"))
        m.faults.lateAt = 2;
    else
        m.faults.wrongAt = 2;
    const QString before = transcript(m, bytes(first));
    QVERIFY2(!before.endsWith(QLatin1String(">20")), qPrintable(before));

    const QString after = transcript(m, bytes(second));
    // The lead pair draws nothing; the frame after it draws its own replies, ending in ACK.
    QVERIFY2(after.startsWith(QLatin1String("3 3 2 0 ")), qPrintable(after));
    QVERIFY2(!after.startsWith(QLatin1String("3 3 >")), qPrintable(after));
    QVERIFY2(after.endsWith(QLatin1String("3 3 >6")), qPrintable(after));
    QVERIFY2(after.count(QLatin1Char('>')) == replies, qPrintable(after));
    QVERIFY(!m.frames().at(m.frames().size() - 2).accepted);
    QVERIFY(m.frames().at(m.frames().size() - 2).abandoned);
    QVERIFY(m.frames().last().accepted);
}

void TestModuleModel::simulatedLineKeepsChunks_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QList<QByteArray>>("chunks"); // as the host is told of them
    QTest::addColumn<int>("atLeastMs");            // before the last of them came

    // Two probes written at once: each draws an ACK.
    QTest::newRow("in time") << "" << QList<QByteArray>{"\x06\x06"} << 0;
    // The second ACK is due at once, but the line keeps it behind the late first one.
    QTest::newRow("late first reply") << "late" << QList<QByteArray>{"\x06\x06"} << 150;
    // The second ACK follows the extra byte, which the first ACK put on the line before it.
    QTest::newRow("extra byte apart") << "apart" << QList<QByteArray>{"\x06", "\x14\x06"} << 150;
}

// The in-process line delivers the model's chunks in order, each at its time.
void TestModuleModel::simulatedLineKeepsChunks()
{
    QFETCH(QString, fault);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, atLeastMs);

    tavik::sim::SimSerialControl line;
    ModuleModel &m = line.attachModule(1);
    line.setPortNumber(1);
    line.setBaudRate(m.moduleBaud());
    if (fault == QLatin1String("late"))
        m.faults.lateAt = 1;
    else if (fault == QLatin1String("apart"))
        m.faults.apartAt = 1;
    m.faults.lateMs = atLeastMs;
    m.faults.apartMs = atLeastMs;
    m.faults.extraByte = tavik::DC4;
    QVERIFY(line.open(nullptr));
    QList<QByteArray> got;
    connect(&line, &tavik::SerialControl::received, this,
            [&](const QByteArray &chunk) { got.append(chunk); });
    QElapsedTimer clock;
    clock.start();
    for (char c : bytes("3 3 2 0 18 0 0 0 3 3 2 0 18 0 0 0 3 3"))
        line.writeByte(quint8(c));
    QTRY_COMPARE(got.size(), chunks.size());
    QVERIFY2(clock.elapsed() >= atLeastMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(got, chunks);
}

void TestModuleModel::hangupDue()
{
    Module m;
    QVERIFY(!m.hangupDue());
    m.faults.hangupAfter = 3;
    m.feed(3);
    m.feed(3);
    QVERIFY(!m.hangupDue());
    m.feed(2);
    QVERIFY(m.hangupDue());
    QCOMPARE(m.receivedCount(), 3);
}

void TestModuleModel::stateJson()
{
    Module m;
    m.reg(tavik::ModuleAddressIndex) = 7;
    feedAll(m, setMemoryAddress(0x100));
    feedAll(m, frame(tavik::CMD_WRITEMEM, bytes("1 2 3 4"), 7));
    feedAll(m, setDisplayAddress(0x20));
    feedAll(m, showFrame(false, 2, 2));
    feedAll(m, frame(tavik::CMD_TEXT, "A\xe9"));
    feedAll(m, frame(tavik::CMD_INIT, {}, 9)); // not for this module
    feedAll(m, frame(tavik::CMD_INIT, {}));

    const QJsonObject s = m.stateJson();
    const QJsonArray regs = s[QStringLiteral("registers")].toArray();
    QCOMPARE(regs.size(), tavik::RegisterCount);
    QCOMPARE(regs[tavik::ModuleAddressIndex].toInt(), 7);
    QCOMPARE(regs[tavik::BaudCodeIndex].toInt(), 1);

    const QJsonArray memory = s[QStringLiteral("memory")].toArray();
    QCOMPARE(memory.size(), 1);
    QCOMPARE(memory[0].toObject()[QStringLiteral("address")].toInt(), 0x100);
    QCOMPARE(memory[0].toObject()[QStringLiteral("length")].toInt(), 4);
    QCOMPARE(memory[0].toObject()[QStringLiteral("hex")].toString(), QStringLiteral("01020304"));

    QCOMPARE(s[QStringLiteral("displayAddress")].toInt(), 0x20);
    const QJsonObject block = s[QStringLiteral("blocks")].toArray()[0].toObject();
    QCOMPARE(block[QStringLiteral("display")].toInt(), 0x20);
    QCOMPARE(block[QStringLiteral("memory")].toInt(), 0x100);
    QCOMPARE(block[QStringLiteral("width")].toInt(), 2);
    QCOMPARE(block[QStringLiteral("height")].toInt(), 2);
    QCOMPARE(block[QStringLiteral("packed")].toBool(), false);
    QCOMPARE(block[QStringLiteral("hex")].toString(), QStringLiteral("01020304"));

    const QJsonObject text = s[QStringLiteral("text")].toObject();
    QCOMPARE(text[QStringLiteral("hex")].toString(), QStringLiteral("41e9"));
    QCOMPARE(text[QStringLiteral("text")].toString(), QStringLiteral("A\u00e9"));
    QCOMPARE(text[QStringLiteral("clears")].toInt(), 0);
    QCOMPARE(s[QStringLiteral("inits")].toInt(), 1);

    const QJsonArray frames = s[QStringLiteral("frames")].toArray();
    QCOMPARE(frames.size(), 7);
    const QJsonObject write = frames[1].toObject();
    QCOMPARE(write[QStringLiteral("address")].toInt(), 7);
    QCOMPARE(write[QStringLiteral("command")].toInt(), int(tavik::CMD_WRITEMEM));
    QCOMPARE(write[QStringLiteral("args")].toString(), QStringLiteral("01020304"));
    QCOMPARE(write[QStringLiteral("replies")].toString(), QStringLiteral("06"));
    QCOMPARE(write[QStringLiteral("complete")].toBool(), true);
    QCOMPARE(write[QStringLiteral("answered")].toBool(), true);
    const QJsonObject foreign = frames[5].toObject();
    QCOMPARE(foreign[QStringLiteral("address")].toInt(), 9);
    QCOMPARE(foreign[QStringLiteral("replies")].toString(), QString());
    QCOMPARE(foreign[QStringLiteral("complete")].toBool(), true);
    QCOMPARE(foreign[QStringLiteral("answered")].toBool(), false);
    QCOMPARE(frames[6].toObject()[QStringLiteral("replies")].toString(), QStringLiteral("1406"));
}

void TestModuleModel::writtenRanges_data()
{
    QTest::addColumn<Ranges>("writes"); // address, length
    QTest::addColumn<Ranges>("ranges");

    QTest::newRow("across whole words") << Ranges{{60, 200}} << Ranges{{60, 200}};
    QTest::newRow("one gap") << Ranges{{0, 1}, {2, 1}} << Ranges{{0, 1}, {2, 1}};
    QTest::newRow("adjoining writes join") << Ranges{{15, 5}, {10, 5}} << Ranges{{10, 10}};
    QTest::newRow("overlapping writes join") << Ranges{{128, 64}, {100, 40}} << Ranges{{100, 92}};
    QTest::newRow("last byte") << Ranges{{0xFFFFFF, 1}} << Ranges{{0xFFFFFF, 1}};
}

void TestModuleModel::writtenRanges()
{
    QFETCH(Ranges, writes);
    QFETCH(Ranges, ranges);

    Module m;
    for (const auto &[address, length] : writes) {
        feedAll(m, setMemoryAddress(quint32(address)));
        feedAll(m, frame(tavik::CMD_WRITEMEM, QByteArray(length, char(address % 251))));
    }
    Ranges found;
    for (const QJsonValue &r : m.stateJson()[QStringLiteral("memory")].toArray())
        found.append({r[QStringLiteral("address")].toInt(), r[QStringLiteral("length")].toInt()});
    QCOMPARE(found, ranges);
}

// A day of traffic does not grow the logs: each keeps its latest entries and counts them all.
void TestModuleModel::logsKeepTheLatest()
{
    Module m;
    m.setLogLimit(3);
    for (quint32 i = 0; i < 5; ++i) {
        feedAll(m, setDisplayAddress(i));
        feedAll(m, showFrame(false, 1, i + 1));
    }
    QCOMPARE(m.frameCount(), 10);
    QCOMPARE(m.frames().size(), 3);
    QCOMPARE(m.frames().first().command, tavik::CMD_SHOWBLOCK); // the 8th frame
    QCOMPARE(m.frames().at(1).args, tavik::le24(4));
    QCOMPARE(m.blockCount(), 5);
    QCOMPARE(m.blocks().size(), 3);
    QCOMPARE(m.blocks().first().display, 2u);
    QCOMPARE(m.blocks().last().height, 5u);

    const QJsonObject s = m.stateJson();
    QCOMPARE(s[QStringLiteral("frames")].toArray().size(), 3);
    QCOMPARE(s[QStringLiteral("frameCount")].toInt(), 10);
    QCOMPARE(s[QStringLiteral("blocks")].toArray().size(), 3);
    QCOMPARE(s[QStringLiteral("blockCount")].toInt(), 5);

    m.setLogLimit(1);
    QCOMPARE(m.frames().size(), 1);
    QCOMPARE(m.blocks().size(), 1);
    QCOMPARE(m.blocks().first().display, 4u);
}

void TestModuleModel::longFrameIsCutInTheLog()
{
    QByteArray data(10000, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i % 7 + 10);
    Module m;
    feedAll(m, setMemoryAddress(0));
    QCOMPARE(feedAll(m, frame(tavik::CMD_WRITEMEM, data)).size(), 10000 / 64 + 1);
    QCOMPARE(m.memory(0, 10000), data); // the memory keeps every byte
    const tavik::sim::FrameRecord &f = m.frames().last();
    QCOMPARE(f.args, data.left(tavik::sim::FrameRecord::LoggedBytes));
    QCOMPARE(f.argCount, 10000);
    QCOMPARE(f.replyCount, 10000 / 64 + 1);
    QCOMPARE(f.replies.size(), 10000 / 64 + 1);
    QVERIFY(f.accepted);

    QByteArray text(ModuleModel::TextLogBytes + 10, 'a');
    text.append("end");
    feedAll(m, frame(tavik::CMD_TEXT, text));
    QCOMPARE(m.text().codes.size(), ModuleModel::TextLogBytes);
    QVERIFY(m.text().codes.endsWith("aend"));
}

// Block copies share the one display memory: the state shows the rectangle each block covers as
// it stands now, at most JsonBlockBytes of it.
void TestModuleModel::blockInStateIsTheDisplayNow()
{
    Module m; // 320 x 240 at 4 bits: 160 bytes a row, 38400 in all
    feedAll(m, setMemoryAddress(0));
    feedAll(m, frame(tavik::CMD_WRITEMEM, bytes("1 2 4 5 6 7")));
    feedAll(m, setDisplayAddress(100));
    feedAll(m, showFrame(false, 2, 2)); // 1 2 at 100, 4 5 at 260
    feedAll(m, setMemoryAddress(4));
    feedAll(m, showFrame(false, 2, 1)); // 6 7 over the first two
    QCOMPARE(m.display(100, 2), bytes("6 7"));
    QCOMPARE(m.display(260, 2), bytes("4 5"));
    feedAll(m, setDisplayAddress(0));
    feedAll(m, showFrame(false, 512, 256)); // 128 kB, mostly erased memory, over the whole display

    const QJsonArray blocks = m.stateJson()[QStringLiteral("blocks")].toArray();
    QCOMPARE(blocks.size(), 3);
    const QJsonObject first = blocks[0].toObject();
    QCOMPARE(first[QStringLiteral("length")].toInt(), 4);
    QCOMPARE(first[QStringLiteral("hex")].toString(), QStringLiteral("ffffffff"));
    const QJsonObject big = blocks[2].toObject();
    // Rows 512 bytes long, 160 apart: each runs on over the next ones, and the last three are cut
    // at the display's end.
    QCOMPARE(big[QStringLiteral("length")].toInt(), 237 * 512 + 480 + 320 + 160);
    QCOMPARE(big[QStringLiteral("hex")].toString().size(),
             qsizetype(2 * ModuleModel::JsonBlockBytes));
}

QTEST_GUILESS_MAIN(TestModuleModel)
#include "tst_modulemodel.moc"
