// The protocol module on known wire bytes: the frame parser's events for the example frames, the
// command table against them, the run-length decoder's readings of the blocks the compressor
// never writes, and the simulated module expanding packed blocks as expandStream does.

#include "image/compressor.h"
#include "link/frameparser.h"
#include "link/protocol.h"
#include "link/runlength.h"
#include "modelfixture.h"

#include <QTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// One word per event: "lead", "STX", "addr=05", "cmd=13", "arg=03*" (came as 3 0), "end",
// "broken=41" (the byte after the 3), "stray=41".
QString eventWords(const QByteArray &wire)
{
    const auto hex = [](quint8 b) {
        return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
    };
    FrameParser parser;
    QStringList words;
    for (char c : wire) {
        for (const FrameEvent &e : parser.push(quint8(c))) {
            const QString star = e.escaped ? QStringLiteral("*") : QString();
            switch (e.kind) {
            case FrameEvent::Stray:
                words << QStringLiteral("stray=") + hex(e.byte);
                break;
            case FrameEvent::LeadPair:
                words << QStringLiteral("lead");
                break;
            case FrameEvent::Opened:
                words << QStringLiteral("STX");
                break;
            case FrameEvent::Address:
                words << QStringLiteral("addr=") + hex(e.byte);
                break;
            case FrameEvent::Command:
                words << QStringLiteral("cmd=") + hex(e.byte) + star;
                break;
            case FrameEvent::Argument:
                words << QStringLiteral("arg=") + hex(e.byte) + star;
                break;
            case FrameEvent::Closed:
                words << QStringLiteral("end");
                break;
            case FrameEvent::Broken:
                words << QStringLiteral("broken=") + hex(e.byte);
                break;
            }
        }
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

class TestProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frames_data();
    void frames();
    void commandTable_data();
    void commandTable();
    void decoderBlocks_data();
    void decoderBlocks();
    void moduleExpandsAsExpandStream_data();
    void moduleExpandsAsExpandStream();
};

void TestProtocol::frames_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("name");  // the command's, for a row of one whole frame
    QTest::addColumn<int>("arguments"); // and how many argument bytes it carried

    QTest::newRow("probe: display address 0, lead pair")
        << QByteArray::fromHex("0303020012000000"
                               "0303")
        << "lead STX addr=00 cmd=12 arg=00 arg=00 arg=00 end"
        << "CMD_DISPADDR" << 3;
    QTest::newRow("memory address 771, continuation")
        << QByteArray::fromHex("0205130300030000"
                               "0303")
        << "STX addr=05 cmd=13 arg=03* arg=03* arg=00 end"
        << "CMD_MEMADDR" << 3;
    QTest::newRow("block 4 wide, 3 high") << QByteArray::fromHex("0205140300000200"
                                                                 "0303")
                                          << "STX addr=05 cmd=14 arg=03* arg=00 arg=02 arg=00 end"
                                          << "CMD_SHOWBLOCK" << 4;
    QTest::newRow("address 3 and 197379: the address is never escaped")
        << QByteArray::fromHex("020312030003000300"
                               "0303")
        << "STX addr=03 cmd=12 arg=03* arg=03* arg=03* end"
        << "CMD_DISPADDR" << 3;
    QTest::newRow("three register values, start index 3")
        << QByteArray::fromHex("0200160300"
                               "061415"
                               "0303")
        << "STX addr=00 cmd=16 arg=03* arg=06 arg=14 arg=15 end"
        << "CMD_WRITEREGS" << 4;
    QTest::newRow("initialise: no arguments") << QByteArray::fromHex("020017"
                                                                     "0303")
                                              << "STX addr=00 cmd=17 end"
                                              << "CMD_INIT" << 0;
    QTest::newRow("stray bytes and a lone 3 between frames")
        << QByteArray::fromHex("41"
                               "0302001b"
                               "0303")
        << "stray=41 stray=03 STX addr=00 cmd=1b end"
        << "CMD_CLEAR" << 0;
    QTest::newRow("a 3 then STX breaks the frame and opens the next")
        << QByteArray::fromHex("0200184103"
                               "02001b0303")
        << "STX addr=00 cmd=18 arg=41 broken=02 STX addr=00 cmd=1b end" << QString() << 0;
    QTest::newRow("a 3 then another byte breaks the frame; STX is data in it")
        << QByteArray::fromHex("0200180203"
                               "4142")
        << "STX addr=00 cmd=18 arg=02 broken=41 stray=42" << QString() << 0;
    QTest::newRow("an escaped 3 as command byte") << QByteArray::fromHex("02000300"
                                                                         "0303")
                                                  << "STX addr=00 cmd=03* end" << QString() << 0;
}

void TestProtocol::frames()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, events);
    QFETCH(QString, name);
    QFETCH(int, arguments);

    QCOMPARE(eventWords(wire), events);
    if (name.isEmpty())
        return;
    const CommandInfo *command = commandInfo(quint8(wire.at(wire.indexOf(char(STX)) + 2)));
    QVERIFY(command);
    QCOMPARE(QString::fromLatin1(command->name), name);
    QVERIFY(command->argumentsFit(arguments));
}

void TestProtocol::commandTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fixed");   // argument bytes of a fixed layout, -1 for any number
    QTest::addColumn<int>("atLeast"); // the fewest of any number

    QTest::newRow("17") << 17 << "CMD_WRITEMEM" << -1 << 0;
    QTest::newRow("18") << 18 << "CMD_DISPADDR" << 3 << 3;
    QTest::newRow("19") << 19 << "CMD_MEMADDR" << 3 << 3;
    QTest::newRow("20") << 20 << "CMD_SHOWBLOCK" << 4 << 4;
    QTest::newRow("21") << 21 << "CMD_READREGS" << -1 << 0;
    QTest::newRow("22") << 22 << "CMD_WRITEREGS" << -1 << 1;
    QTest::newRow("23") << 23 << "CMD_INIT" << 0 << 0;
    QTest::newRow("24") << 24 << "CMD_TEXT" << -1 << 0;
    QTest::newRow("25") << 25 << "CMD_TEXTPOS" << 2 << 2;
    QTest::newRow("26") << 26 << "CMD_ATTR" << 3 << 3;
    QTest::newRow("27") << 27 << "CMD_CLEAR" << 0 << 0;
    QTest::newRow("28") << 28 << "CMD_SHOWPACKED" << 4 << 4;
}

void TestProtocol::commandTable()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(int, fixed);
    QFETCH(int, atLeast);

    const CommandInfo *command = commandInfo(quint8(code));
    QVERIFY(command);
    QCOMPARE(int(command->code), code);
    QCOMPARE(QString::fromLatin1(command->name), name);
    for (int n = 0; n <= 6; ++n) {
        const bool fits = fixed >= 0 ? n == fixed : n >= atLeast;
        QVERIFY2(command->argumentsFit(n) == fits, qPrintable(QStringLiteral("%1 bytes").arg(n)));
    }
    // No other byte is a command.
    QVERIFY(!commandInfo(16) && !commandInfo(29) && !commandInfo(ETX) && !commandInfo(0));
}

void TestProtocol::decoderBlocks_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("limit");           // -1: none
    QTest::addColumn<QByteArray>("decoded");  // all bytes pushed
    QTest::addColumn<int>("read");            // bytes pushed until done; -1: never done
    QTest::addColumn<int>("blockLeft");       // after them
    QTest::addColumn<QByteArray>("expanded"); // expandStream's result

    QTest::newRow("a run of one ends the stream")
        << QByteArray::fromHex("020701aa02bb") << -1 << QByteArray::fromHex("0707") << 3 << 0
        << QByteArray::fromHex("0707");
    QTest::newRow("a literal of none ends the stream")
        << QByteArray::fromHex("02070000050500010c") << -1 << QByteArray::fromHex("0707") << 4 << 0
        << QByteArray::fromHex("0707");
    QTest::newRow("a literal cut off by the end of the stream")
        << QByteArray::fromHex("020700040102") << -1 << QByteArray::fromHex("07070102") << -1 << 2
        << QByteArray::fromHex("0707");
    QTest::newRow("a run without its value")
        << QByteArray::fromHex("020705") << -1 << QByteArray::fromHex("0707") << -1 << 1
        << QByteArray::fromHex("0707");
    QTest::newRow("the limit inside a literal that the stream cuts off")
        << QByteArray::fromHex("00050102") << 2 << QByteArray::fromHex("0102") << 4 << 3
        << QByteArray();
    QTest::newRow("the limit inside a run")
        << QByteArray::fromHex("ff0702aa") << 3 << QByteArray::fromHex("070707") << 2 << 0
        << QByteArray::fromHex("070707");
}

void TestProtocol::decoderBlocks()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, limit);
    QFETCH(QByteArray, decoded);
    QFETCH(int, read);
    QFETCH(int, blockLeft);
    QFETCH(QByteArray, expanded);

    RunLengthDecoder decoder(limit >= 0 ? limit : RunLengthDecoder::NoLimit);
    int doneAfter = -1;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        decoder.push(quint8(stream.at(i)));
        if (decoder.done() && doneAfter < 0)
            doneAfter = int(i + 1);
    }
    QCOMPARE(decoder.output().toHex(' '), decoded.toHex(' '));
    QCOMPARE(doneAfter, read);
    QCOMPARE(int(decoder.blockLeft()), blockLeft);
    QCOMPARE(expandStream(stream, limit).toHex(' '), expanded.toHex(' '));
}

void TestProtocol::moduleExpandsAsExpandStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("width"); // of a block one row high

    QByteArray alternating;
    for (int i = 0; i < 300; ++i)
        alternating.append(i % 2 ? '\x02' : '\x01');

    const QByteArray example = QByteArray::fromHex("030000010504070003010203");
    QTest::newRow("runs and literals") << example << 11;
    QTest::newRow("longer than the stream: its zero tail ends it") << example << 20;
    QTest::newRow("cut inside a run") << example << 2;
    QTest::newRow("cut inside a literal") << example << 9;
    QTest::newRow("300 and 1000 bytes in runs")
        << QByteArray::fromHex("ffaa2daaff55ff55ff55eb55") << 1300;
    QTest::newRow("literals of 254 and 46") << compressStream(alternating) << 300;
    QTest::newRow("the end block before the size") << QByteArray::fromHex("0207000002aa") << 6;
}

void TestProtocol::moduleExpandsAsExpandStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, width);

    // Stored as the upload stores it, with the zero tail after the stream.
    const QByteArray stored = stream + QByteArray(CompressedTail, '\0');
    constexpr quint32 MemoryAt = 70000;
    Module m;
    feedAll(m, setMemoryAddress(MemoryAt));
    feedAll(m, frame(CMD_WRITEMEM, stored));
    feedAll(m, setDisplayAddress(0));
    feedAll(m, setMemoryAddress(MemoryAt));
    QCOMPARE(feedAll(m, showFrame(true, quint32(width), 1)), QByteArray::fromHex("1406"));

    const QByteArray expected = expandStream(stored, width);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(m.blocks().size(), 1);
    QCOMPARE(qsizetype(m.blocks().first().landed), expected.size());
    QCOMPARE(m.display(0, quint32(width)).left(expected.size()).toHex(' '), expected.toHex(' '));
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
