// Every exchange against a module that fails at one of its replies, over a pseudo-terminal with
// tavik-sim: the reply is missing, NAK, a wrong byte, followed by an extra byte, or the line hangs
// up just before it. Each case must show its message (or none), send nothing after the failure,
// leave the port as the exchange does, and end within the reply wait.
//
// Frames carry address 0 and values without a byte 3, so every byte count below can be read off
// the frame layout; the one escape is register index 3 in the first read run.

#include "bmpfixture.h"
#include "image/imagedocument.h"
#include "image/imagetransfer.h"
#include "link/link.h"
#include "linkfixture.h"
#include "registers/plainregisterboxes.h"
#include "registers/registerexchange.h"
#include "registers/registermap.h"
#include "simprocess.h"
#include "startup/devicesearch.h"
#include "text/textexchange.h"
#include "texts.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// Short, so the cases that wait it out stay quick; long enough for a loaded machine to answer.
constexpr auto ReplyWait = 400ms;
// Slack on top of the reply waits a case may use up: far more than an exchange takes, far less
// than a wait that never ends.
constexpr auto HangSlack = 3s;

// The faults, in the order of the simulator options below.
enum Fault { NoReply, Nak, Wrong, Extra, Hangup, FaultCount };

struct FaultKind {
    const char *name;
    const char *option;
};

constexpr FaultKind Faults[FaultCount] = {
    {"no reply", "--no-reply-at"}, {"NAK", "--nak-at"},           {"wrong byte", "--wrong-at"},
    {"extra byte", "--extra-at"},  {"hang-up", "--hangup-after"},
};

// One reply of an exchange, numbered from 1 as the simulator counts them.
struct ReplyPoint {
    int reply;
    qint64 trigger;                        // bytes the module has received when it answers
    qint64 waitedAt;                       // bytes the host has sent when it waits for the answer
    std::array<QString, FaultCount> shown; // what the exchange shows, by fault
    int registerAt = -1; // the register whose value the reply is (not tested), or -1
};

// A reply the exchange tests: a missing or wrong one ends it with this message. An extra byte
// comes in the same chunk as the reply and is dropped with the rest of it.
ReplyPoint tested(int reply, qint64 trigger, qint64 waitedAt, const QString &message)
{
    return {reply, trigger, waitedAt, {message, message, message, QString(), message}};
}

ReplyPoint tested(int reply, qint64 at, const QString &message)
{
    return tested(reply, at, at, message);
}

// A register value of the read: not tested, it shows in the register's box and the read goes
// on. A line that drops there leaves every later reply missing, so the run's ACK fails.
ReplyPoint registerValue(int reply, qint64 at, int index)
{
    const QString none;
    return {reply, at, at, {none, none, none, none, texts::CommError}, index};
}

struct Context {
    Link &m;
    RecordingReporter &report;
    PlainRegisterBoxes &boxes;
    ImageDocument &image;
};

// Runs the exchange and gives what it showed: its messages, or for the probe the reply.
using Run = QStringList (*)(Context &);

struct ExchangeCase {
    const char *name;
    Run run;
    qint64 total;      // bytes the host sends when every reply is right
    bool portLeftOpen; // the character-mode commands (and the lone probe) leave it open
    QList<ReplyPoint> points;
};

QString replyName(quint8 reply)
{
    switch (reply) {
    case ACK:
        return QStringLiteral("ACK");
    case NAK:
        return QStringLiteral("NAK");
    case NOREPLY:
        return QStringLiteral("no reply");
    default:
        return QStringLiteral("0x%1").arg(reply, 2, 16, QLatin1Char('0'));
    }
}

// 130 data bytes without a 3: two complete groups of 64 and two bytes more.
QByteArray uploadData()
{
    QByteArray flat;
    for (int i = 0; i < 130; ++i)
        flat.append(char(0x10 + i % 100));
    return flat;
}

const QList<ExchangeCase> &exchanges()
{
    static const QList<ExchangeCase> table = {
        // 3 3 2 0 18 0 0 0 3 3 [ACK]; ACK and NAK both mean a module answered.
        {"search probe",
         [](Context &c) {
             quint8 reply = 0;
             PortError error;
             if (!probe(c.m, &reply, &error))
                 return QStringList{error.reason};
             return QStringList{replyName(reply)};
         },
         10,
         true,
         {{1,
           10,
           10,
           {QStringLiteral("no reply"), QStringLiteral("NAK"), QStringLiteral("0x55"),
            QStringLiteral("ACK"), QStringLiteral("no reply")}}}},
        // 3 3 2 0 19 0 0 0 3 3 [ACK] (10), 2 0 17 (13), 64 bytes (77, DC4 due), one more
        // byte (78, DC4 taken), 64 bytes (141, DC4 due), one more (142, DC4 taken), the last
        // (143), 3 3 [ACK2] (145).
        {"upload",
         [](Context &c) {
             c.image.setBitmap(imageOf(uploadData(), 13), QString());
             ImageBoxes boxes;
             boxes.eepromAdd = QStringLiteral("0");
             senduncompressed(c.m, c.image, boxes, c.report);
             return c.report.messages;
         },
         145,
         false,
         {tested(1, 10, texts::NoAck), tested(2, 77, 78, texts::NoDc4),
          tested(4, 145, texts::NoAck2)}},
        // 3 3 2 0 18 0 0 0 3 3 [ACK] (10), 2 0 19 0 0 0 3 3 [ACK] (18), 2 0 20 4 0 1 0 [DC4]
        // (25), 3 3 [ACK] (27): a block 5 bytes wide and 2 rows high.
        {"transfer",
         [](Context &c) {
             transferimage(c.m,
                           ImageBoxes{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("5"),
                                      QStringLiteral("2")},
                           c.report);
             return c.report.messages;
         },
         27,
         false,
         {tested(1, 10, texts::NoAck), tested(3, 25, texts::NoDc4Transfer),
          tested(4, 27, texts::NoAck)}},
        // Four runs 3 3 2 0 21, an index per register [value], 3 3 [ACK]: registers 0..23 (index
        // 3 goes out as 3 0; the run ends at 32), 24..71 (87), 72..80 (103), 81..123 (153). The
        // second run's index 24 is byte 38, so index 48 is byte 62.
        {"register read",
         [](Context &c) {
             readregisters(c.m, c.boxes, c.report);
             return c.report.messages;
         },
         153,
         false,
         {registerValue(1, 6, 0), tested(25, 32, texts::CommError), registerValue(50, 62, 48),
          tested(128, 153, texts::CommError)}},
        // Four runs 3 3 2 0 22 start, a value per register [DC4], 3 3 [ACK]: the runs end at 32,
        // 88, 105 and 156 bytes; register 48 is the 25th value of the second run (63).
        {"register write",
         [](Context &c) {
             c.boxes.texts.fill(QStringLiteral("1"));
             writeregisters(c.m, c.boxes, c.report);
             return c.report.messages;
         },
         156,
         false,
         {tested(1, 7, texts::NoDc4), tested(50, 63, texts::NoDc4),
          tested(128, 156, texts::CommError)}},
        // 3 3 2 0 23 [DC4] 3 3 [ACK].
        {"initialise",
         [](Context &c) {
             initmodule(c.m, c.boxes, c.report);
             return c.report.messages;
         },
         7,
         false,
         {tested(1, 5, texts::NoDc4), tested(2, 7, texts::CommError)}},
        // 2 0 26 0 15 0 3 3 [ACK].
        {"set attribute",
         [](Context &c) {
             setattribute(c.m, TextAttribute{}, c.report);
             return c.report.messages;
         },
         8,
         true,
         {tested(1, 8, texts::NoAck)}},
        // 2 0 25 0 0 3 3 [ACK].
        {"set position",
         [](Context &c) {
             setposition(c.m, 0, 0, c.report);
             return c.report.messages;
         },
         7,
         true,
         {tested(1, 7, texts::NoAck)}},
        // 2 0 27 [DC4] 3 3 [ACK].
        {"clear display",
         [](Context &c) {
             cleardisplay(c.m, c.report);
             return c.report.messages;
         },
         5,
         true,
         {tested(1, 3, texts::NoDc4CharacterMode), tested(2, 5, texts::NoAck)}},
        // 3 3 2 0 24, codes 30..255 each [DC4] (the code c goes out as byte c - 24), 3 3 [ACK].
        {"character set",
         [](Context &c) {
             displaycharset(c.m, c.report);
             return c.report.messages;
         },
         233,
         true,
         {tested(1, 6, texts::NoDc4CharacterMode), tested(113, 118, texts::NoDc4CharacterMode),
          tested(227, 233, texts::NoAck)}},
        // 3 3 2 0 24, H e l l o each [DC4], 3 3 [ACK].
        {"send text",
         [](Context &c) {
             sendtext(c.m, QStringLiteral("Hello"), c.report);
             return c.report.messages;
         },
         12,
         true,
         {tested(1, 6, texts::NoDc4CharacterMode), tested(3, 8, texts::NoDc4CharacterMode),
          tested(6, 12, texts::NoAck)}},
    };
    return table;
}

} // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void faultAtReply_data();
    void faultAtReply();
};

void TestFaultMatrix::faultAtReply_data()
{
    QTest::addColumn<int>("exchange");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("fault");
    for (int e = 0; e < exchanges().size(); ++e) {
        const ExchangeCase &x = exchanges().at(e);
        for (int p = 0; p < x.points.size(); ++p)
            for (int f = 0; f < FaultCount; ++f)
                QTest::addRow("%s, reply %d, %s", x.name, x.points.at(p).reply, Faults[f].name)
                    << e << p << f;
    }
}

void TestFaultMatrix::faultAtReply()
{
    QFETCH(int, exchange);
    QFETCH(int, point);
    QFETCH(int, fault);
    const ExchangeCase &x = exchanges().at(exchange);
    const ReplyPoint &at = x.points.at(point);

    // The line drops once the byte that asks for the reply is in, before the module answers it.
    const qint64 faultAt = fault == Hangup ? at.trigger : at.reply;
    SimProcess sim({QString::fromLatin1(Faults[fault].option), QString::number(faultAt)});
    QVERIFY(!sim.device().isEmpty());
    PtyLink link(sim.device());
    link.m.setReplyTimeouts(ReplyWait, ReplyWait);
    RecordingReporter report;
    PlainRegisterBoxes boxes;
    ImageDocument image;
    Context context{link.m, report, boxes, image};

    QElapsedTimer clock;
    clock.start();
    const QStringList shown = x.run(context);
    const auto elapsed = std::chrono::milliseconds(clock.elapsed());
    const bool portOpen = link.m.portOpen();
    const QJsonObject state = sim.stop();

    // Where the host stops sending: at the failed step, unless the reply is not tested.
    const bool untestedValue = at.registerAt >= 0;
    qint64 sent = x.total;
    if (fault == Hangup)
        sent = at.trigger;
    else if (fault != Extra && !untestedValue)
        sent = at.waitedAt;
    const QString expected = at.shown.at(size_t(fault));
    const int waitsMissed = fault == NoReply ? 1 : 0;

    QCOMPARE(shown, expected.isEmpty() ? QStringList() : QStringList{expected});
    QCOMPARE(state.value(QStringLiteral("received")).toInteger(), sent);
    QCOMPARE(portOpen, x.portLeftOpen && fault != Hangup);
    QVERIFY2(elapsed < ReplyWait * (waitsMissed + 1) + HangSlack,
             qPrintable(QStringLiteral("took %1 ms").arg(elapsed.count())));

    if (untestedValue) {
        const QJsonArray registers = state.value(QStringLiteral("registers")).toArray();
        const auto held = quint8(registers.at(at.registerAt).toInt());
        // A missing value reads 0; NAK and the wrong byte are values like any other. Colour
        // levels keep their high four bits.
        const quint8 values[FaultCount] = {0, NAK, 0x55, held, 0};
        quint8 value = values[fault];
        if (at.registerAt >= ColourFirst && at.registerAt < ColourFirst + ColourComponents)
            value &= ColourLevelMask;
        QCOMPARE(boxes.texts.at(size_t(at.registerAt)), registerText(value));
    }
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
