// Every exchange against a module that fails at one of its replies, over a pseudo-terminal with
// tavik-sim: the reply is missing, NAK, a wrong byte, followed by an extra byte in its chunk or in
// a chunk of its own, late (after the wait for it has ended), or the line hangs up just before
// it. Each case must show its message (or none), send nothing after the failure, leave the port
// as the exchange does, and end within the reply waits it used up, tightly enough that a wait
// twice as long fails. tavikctl, running the same exchange against the same fault, must end with
// the matching exit status and message.
//
// Frames carry address 0 and values without a byte 3, so every byte count below can be read off
// the frame layout; the one escape is register index 3 in the first read run.

#include "bmpfixture.h"
#include "ctlrun.h"
#include "files.h"
#include "image/compressor.h"
#include "image/imagedocument.h"
#include "image/imagetransfer.h"
#include "link/link.h"
#include "linkfixture.h"
#include "registers/plainregisterboxes.h"
#include "registers/registerexchange.h"
#include "registers/registermap.h"
#include "sim/modulemodel.h"
#include "simprocess.h"
#include "startup/devicesearch.h"
#include "text/textexchange.h"
#include "texts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The link's reply wait here: short, so the cases that wait it out stay quick, and longer than
// the slack below, so that a wait twice as long as it should be breaks the bound.
constexpr auto ReplyWait = 600ms;
// What a case may take beyond the reply waits it uses up: the exchange's own bytes and replies
// over the pseudo-terminal, the port's openings and closings. Measured by printing each case's
// time less its waits in 13 runs of this test on the 2-core build machine with both cores busy
// (two busy loops, in 11 of the runs a parallel build as well; load averages 2.2 to 7.3): at most
// 317 ms in 3,341 cases (the register read and the character set, with 128 and 227 replies, are
// the slowest), 9 ms as a median; with the machine otherwise idle at most 23 ms. So 450 ms, above
// the worst seen and below the 600 ms that a doubled wait adds.
constexpr auto Slack = 450ms;
// A late reply comes this long after the byte that asked for it: well after the wait has ended.
constexpr auto LateBy = ReplyWait + 300ms;
// The extra byte apart comes this long after its reply: by then the host has taken the reply, and
// the next reply the module owes has joined the extra byte's chunk.
constexpr auto ApartBy = 200ms;
// What the extra byte apart is: no reply any step takes.
constexpr quint8 StrayByte = 0x5A;
// The byte --wrong-at sends.
constexpr quint8 WrongByte = sim::Faults{}.wrongByte;
// How long the late reply may take to reach the line once the exchange has ended.
constexpr auto LateLimit = 5s;

// The faults, each with the simulator's options for it.
enum Fault { NoReply, Nak, Wrong, Extra, Apart, Late, Hangup, FaultCount };

constexpr const char *FaultNames[FaultCount] = {
    "no reply", "NAK", "wrong byte", "extra byte", "extra byte apart", "late reply", "hang-up",
};

QString msArgument(std::chrono::milliseconds t)
{
    return QString::number(t.count());
}

QStringList simOptions(Fault fault, int reply, qint64 trigger)
{
    const QString n = QString::number(reply);
    switch (fault) {
    case NoReply:
        return {"--no-reply-at", n};
    case Nak:
        return {"--nak-at", n};
    case Wrong:
        return {"--wrong-at", n};
    case Extra:
        return {"--extra-at", n};
    case Apart:
        return {"--apart-at",   n,
                "--apart-by",   msArgument(ApartBy),
                "--extra-byte", QString::number(StrayByte)};
    case Late:
        return {"--late-at", n, "--late-by", msArgument(LateBy)};
    case Hangup:
        // The line drops once the byte that asks for the reply is in, before the module answers.
        return {"--hangup-after", QString::number(trigger)};
    case FaultCount:
        break;
    }
    return {};
}

// A step of an exchange that takes a reply.
struct Step {
    qint64 waitedAt = -1; // bytes the host has sent when it waits; -1: there is no such step
    QString message;      // shown when the reply is missing or wrong, or the line dropped there
    int registerAt = -1;  // the register whose value the reply is (any byte goes), or -1
};

// A step whose reply is tested: a missing or wrong one ends the exchange with message.
Step waitFor(qint64 at, const QString &message)
{
    return {at, message, -1};
}

// A register value of the read: not tested, it shows in the register's box and the read goes
// on. A line that drops there leaves every later reply missing, so the run's ACK fails.
Step valueOf(qint64 at, int index)
{
    return {at, texts::CommError, index};
}

// No step: the reply is the exchange's last.
const Step Ends;

// One reply of an exchange, numbered from 1 as the simulator counts them: the step that takes
// it, and the step that takes the reply after it (which a stray byte reaches first).
struct ReplyPoint {
    int reply;
    qint64 trigger; // bytes the module has received when it answers
    Step step;
    Step next;
};

struct Context {
    Link &m;
    RecordingReporter &report;
    PlainRegisterBoxes &boxes;
    ImageDocument &image;
};

// Runs the exchange and gives what it showed: its messages, or for the probe the reply.
using Exchange = QStringList (*)(Context &);
// tavikctl's words for the same exchange, with the files of the test in the folder given.
using CtlWords = QStringList (*)(const QDir &);

struct ExchangeCase {
    const char *name;
    Exchange run;
    CtlWords ctl;
    qint64 total;      // bytes the host sends when every reply is right
    bool portLeftOpen; // the character-mode commands (and the lone probe) leave it open
    QList<ReplyPoint> points;
    bool namesReply = false; // the probe shows the reply it took, and NAK means a module too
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

// Data bytes without a 3 and without two equal neighbours, from first on.
QByteArray distinctBytes(int count, int first)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(first + i % 100));
    return bytes;
}

// 130 bytes, 13 a row: two complete groups of 64 and two bytes more.
QByteArray uploadData()
{
    return distinctBytes(130, 0x10);
}

// 128 bytes, 16 a row: two complete groups, the second DC4 awaited after the last byte.
QByteArray groupsData()
{
    return distinctBytes(128, 0x10);
}

// 130 bytes, 13 a row, compressed to a run of 66 (42 11) and a literal of 64 (00 40 and the
// bytes): a stream of 68 bytes, 69 with the 0 after it.
QByteArray compressibleData()
{
    return QByteArray(66, '\x11') + distinctBytes(64, 0x20);
}

constexpr int UploadRow = 13;
constexpr int GroupsRow = 16;

QStringList upload(Context &c, const QByteArray &flat, int row, bool compressed)
{
    c.image.setBitmap(imageOf(flat, row), QString());
    if (compressed)
        compressimage(c.image);
    ImageBoxes boxes;
    boxes.eepromAdd = QStringLiteral("0");
    boxes.compressed = compressed;
    sendimage(c.m, c.image, boxes, c.report);
    return c.report.messages;
}

QString uploadFile(const QDir &files)
{
    return files.filePath(QStringLiteral("upload.bmp"));
}

QString groupsFile(const QDir &files)
{
    return files.filePath(QStringLiteral("groups.bmp"));
}

QString compressibleFile(const QDir &files)
{
    return files.filePath(QStringLiteral("compressible.bmp"));
}

QString onesFile(const QDir &files)
{
    return files.filePath(QStringLiteral("ones.hex"));
}

const QList<ExchangeCase> &exchanges()
{
    using L = QStringList;
    static const QList<ExchangeCase> table = {
        // 3 3 2 0 18 0 0 0 3 3 [ACK]; ACK and NAK both mean a module answered.
        {"search probe",
         [](Context &c) {
             quint8 reply = 0;
             PortError error;
             if (!probe(c.m, &reply, &error))
                 return QStringList{error.reason};
             return reply == ACK ? QStringList() : QStringList{replyName(reply)};
         },
         [](const QDir &) { return L{"probe"}; },
         10,
         true,
         {{1, 10, waitFor(10, QStringLiteral("no reply")), Ends}},
         true},
        // 3 3 2 0 19 0 0 0 3 3 [ACK] (10), 2 0 17 (13), 64 bytes (77, DC4 due), one more
        // byte (78, DC4 taken), 64 bytes (141, DC4 due), one more (142, DC4 taken), the last
        // (143), 3 3 [ACK2] (145).
        {"upload",
         [](Context &c) { return upload(c, uploadData(), UploadRow, false); },
         [](const QDir &files) {
             return L{"upload", uploadFile(files)};
         },
         145,
         false,
         {{1, 10, waitFor(10, texts::NoAck), waitFor(78, texts::NoDc4)},
          {2, 77, waitFor(78, texts::NoDc4), waitFor(142, texts::NoDc4)},
          {4, 145, waitFor(145, texts::NoAck2), Ends}}},
        // The same to 13 (ACK at 10), 64 bytes (77, DC4 due), one more (78, DC4 taken), the
        // other 63 (141): the second DC4 is due with the last byte and awaited before the end
        // pair, 3 3 [ACK2] (143).
        {"upload of whole groups",
         [](Context &c) { return upload(c, groupsData(), GroupsRow, false); },
         [](const QDir &files) {
             return L{"upload", groupsFile(files)};
         },
         143,
         false,
         {{3, 141, waitFor(141, texts::NoDc4), waitFor(143, texts::NoAck2)},
          {4, 143, waitFor(143, texts::NoAck2), Ends}}},
        // The same to 13 (ACK at 10), the 69 bytes of the stream and its 0: 64 (77, DC4 due),
        // one more (78, DC4 taken), the other 4 (82), 3 3 [ACK2] (84).
        {"compressed upload",
         [](Context &c) { return upload(c, compressibleData(), UploadRow, true); },
         [](const QDir &files) {
             return L{"upload", compressibleFile(files), "--compressed"};
         },
         84,
         false,
         {{1, 10, waitFor(10, texts::NoAck), waitFor(78, texts::NoDc4)},
          {2, 77, waitFor(78, texts::NoDc4), waitFor(84, texts::NoAck2)},
          {3, 84, waitFor(84, texts::NoAck2), Ends}}},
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
         [](const QDir &) {
             return L{"show", "--width", "5", "--height", "2"};
         },
         27,
         false,
         {{1, 10, waitFor(10, texts::NoAck), waitFor(18, texts::NoAck)},
          {2, 18, waitFor(18, texts::NoAck), waitFor(25, texts::NoDc4Transfer)},
          {3, 25, waitFor(25, texts::NoDc4Transfer), waitFor(27, texts::NoAck)},
          {4, 27, waitFor(27, texts::NoAck), Ends}}},
        // Four runs 3 3 2 0 21, an index per register [value], 3 3 [ACK]: registers 0..23 (index
        // 3 goes out as 3 0; the run ends at 32), 24..71 (87), 72..80 (103), 81..123 (153). The
        // runs' first indexes are bytes 6, 38, 93 and 109, and index 48 is byte 62. Replies: 24
        // values and ACK 25, 48 values and ACK 74, 9 values and ACK 84, 43 values and ACK 128.
        {"register read",
         [](Context &c) {
             readregisters(c.m, c.boxes, c.report);
             return c.report.messages;
         },
         [](const QDir &) {
             return L{"regs", "read"};
         },
         153,
         false,
         {{1, 6, valueOf(6, 0), valueOf(7, 1)},
          {25, 32, waitFor(32, texts::CommError), valueOf(38, 24)},
          {50, 62, valueOf(62, 48), valueOf(63, 49)},
          {74, 87, waitFor(87, texts::CommError), valueOf(93, 72)},
          {84, 103, waitFor(103, texts::CommError), valueOf(109, 81)},
          {128, 153, waitFor(153, texts::CommError), Ends}}},
        // Four runs 3 3 2 0 22 start, a value per register [DC4], 3 3 [ACK]: the runs' first
        // values are bytes 7, 39, 95 and 112, and they end at 32, 88, 105 and 156; register 48 is
        // the 25th value of the second run (63). Replies: 24 DC4 and ACK 25, 48 and ACK 74, 9
        // and ACK 84, 43 and ACK 128.
        {"register write",
         [](Context &c) {
             c.boxes.texts.fill(QStringLiteral("1"));
             writeregisters(c.m, c.boxes, c.report);
             return c.report.messages;
         },
         [](const QDir &files) {
             return L{"regs", "write", onesFile(files)};
         },
         156,
         false,
         {{1, 7, waitFor(7, texts::NoDc4), waitFor(8, texts::NoDc4)},
          {25, 32, waitFor(32, texts::CommError), waitFor(39, texts::NoDc4)},
          {50, 63, waitFor(63, texts::NoDc4), waitFor(64, texts::NoDc4)},
          {74, 88, waitFor(88, texts::CommError), waitFor(95, texts::NoDc4)},
          {84, 105, waitFor(105, texts::CommError), waitFor(112, texts::NoDc4)},
          {128, 156, waitFor(156, texts::CommError), Ends}}},
        // 3 3 2 0 23 [DC4] 3 3 [ACK].
        {"initialise",
         [](Context &c) {
             initmodule(c.m, c.boxes, c.report);
             return c.report.messages;
         },
         [](const QDir &) { return L{"init"}; },
         7,
         false,
         {{1, 5, waitFor(5, texts::NoDc4), waitFor(7, texts::CommError)},
          {2, 7, waitFor(7, texts::CommError), Ends}}},
        // 2 0 26 0 15 0 3 3 [ACK].
        {"set attribute",
         [](Context &c) {
             setattribute(c.m, TextAttribute{}, c.report);
             return c.report.messages;
         },
         [](const QDir &) { return L{"attr", "--size", "0", "--fg", "15", "--bg", "0"}; },
         8,
         true,
         {{1, 8, waitFor(8, texts::NoAck), Ends}}},
        // 2 0 25 0 0 3 3 [ACK].
        {"set position",
         [](Context &c) {
             setposition(c.m, 0, 0, c.report);
             return c.report.messages;
         },
         [](const QDir &) {
             return L{"pos", "0", "0"};
         },
         7,
         true,
         {{1, 7, waitFor(7, texts::NoAck), Ends}}},
        // 2 0 27 [DC4] 3 3 [ACK].
        {"clear display",
         [](Context &c) {
             cleardisplay(c.m, c.report);
             return c.report.messages;
         },
         [](const QDir &) { return L{"clear"}; },
         5,
         true,
         {{1, 3, waitFor(3, texts::NoDc4CharacterMode), waitFor(5, texts::NoAck)},
          {2, 5, waitFor(5, texts::NoAck), Ends}}},
        // 3 3 2 0 24, codes 30..255 each [DC4] (the code c goes out as byte c - 24), 3 3 [ACK].
        {"character set",
         [](Context &c) {
             displaycharset(c.m, c.report);
             return c.report.messages;
         },
         [](const QDir &) { return L{"charset"}; },
         233,
         true,
         {{1, 6, waitFor(6, texts::NoDc4CharacterMode), waitFor(7, texts::NoDc4CharacterMode)},
          {113, 118, waitFor(118, texts::NoDc4CharacterMode),
           waitFor(119, texts::NoDc4CharacterMode)},
          {227, 233, waitFor(233, texts::NoAck), Ends}}},
        // 3 3 2 0 24, H e l l o each [DC4], 3 3 [ACK].
        {"send text",
         [](Context &c) {
             sendtext(c.m, QStringLiteral("Hello"), c.report);
             return c.report.messages;
         },
         [](const QDir &) {
             return L{"text", "Hello"};
         },
         12,
         true,
         {{1, 6, waitFor(6, texts::NoDc4CharacterMode), waitFor(7, texts::NoDc4CharacterMode)},
          {3, 8, waitFor(8, texts::NoDc4CharacterMode), waitFor(9, texts::NoDc4CharacterMode)},
          {6, 12, waitFor(12, texts::NoAck), Ends}}},
    };
    return table;
}

// How a case ends.
struct Expected {
    QStringList shown;
    qint64 sent = 0;                   // bytes the simulator received
    int box = -1;                      // a register box whose value the fault decides, or -1
    int value = -1;                    // its value; -1: the value the module holds
    int missedWaits = 0;               // reply waits that time out
    std::chrono::milliseconds held{0}; // how long a reply the exchange waits for is held back
};

Expected expected(const ExchangeCase &x, const ReplyPoint &at, Fault fault)
{
    Expected e;
    e.sent = x.total;
    const Step &step = at.step;
    const bool value = step.registerAt >= 0;
    const auto failsAt = [&](const Step &s, const QString &shown) {
        e.shown = QStringList{shown};
        e.sent = s.waitedAt;
    };
    const auto taken = [&](quint8 byte) {
        if (value) {
            e.box = step.registerAt;
            e.value = byte;
        } else if (x.namesReply) {
            failsAt(step, replyName(byte));
        } else {
            failsAt(step, step.message);
        }
    };
    switch (fault) {
    case NoReply:
    case Late:
        e.missedWaits = 1;
        taken(NOREPLY);
        break;
    case Nak:
        taken(NAK);
        break;
    case Wrong:
        taken(WrongByte);
        break;
    case Extra:
        // The extra byte comes in the reply's chunk and is dropped with the rest of it.
        if (value)
            e.box = step.registerAt;
        break;
    case Apart:
        // The stray byte is the next step's reply; the next reply, in its chunk, is dropped.
        e.held = ApartBy;
        if (at.next.registerAt >= 0) {
            e.box = at.next.registerAt;
            e.value = StrayByte;
        } else if (at.next.waitedAt >= 0) {
            failsAt(at.next, at.next.message);
        }
        break;
    case Hangup:
        e.shown = QStringList{step.message};
        e.sent = at.trigger;
        break;
    case FaultCount:
        break;
    }
    return e;
}

// A register's value as its box shows it: colour levels keep their high four bits.
QString boxText(int index, quint8 value)
{
    if (index >= ColourFirst && index < ColourFirst + ColourComponents)
        value &= ColourLevelMask;
    return registerText(value);
}

// What the box a fault decides shows: the value the fault gives it, or the one the module holds.
QString boxShown(const Expected &e, const QJsonObject &state)
{
    if (e.box < 0)
        return QString();
    const QJsonArray registers = state.value(QStringLiteral("registers")).toArray();
    return boxText(e.box, quint8(e.value >= 0 ? e.value : registers.at(e.box).toInt()));
}

// The value tavikctl regs read printed for a register: "index<TAB>name<TAB>value" lines.
QString printedValue(const QString &out, int index)
{
    const QString start = QString::number(index) + QLatin1Char('\t');
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            return line.section(QLatin1Char('\t'), -1);
    }
    return QString();
}

// tavikctl waits its own reply wait, far longer than these cases' wait: a late reply would come
// in time for it, and the missing replies are waited out side by side (missingReplyInTavikctl).
bool ctlRunsAlone(Fault fault)
{
    return fault != NoReply && fault != Late;
}

QStringList ctlArguments(const ExchangeCase &x, const QDir &files)
{
    return QStringList{QStringLiteral("--baud"), QStringLiteral("19200")} + x.ctl(files);
}

// tavikctl's exit status and standard error, and the bytes the simulator received, against what
// the exchange showed; for a register read that went through, the value printed for the box.
// Empty when all agree.
QString ctlMismatch(const ExchangeCase &x, Fault fault, const Expected &e, const Run &ctl,
                    qint64 received, const QString &boxValue)
{
    // 0: done; 1: the module failed. The probe's NAK is a module that answered.
    const bool done = e.shown.isEmpty() || (x.namesReply && fault == Nak);
    const QString err = done ? QString() : QStringLiteral("tavikctl: ") + e.shown.first() + u'\n';
    if (ctl.status != (done ? 0 : 1))
        return QStringLiteral("exit status %1").arg(ctl.status);
    if (!x.namesReply && ctl.err != err)
        return QStringLiteral("standard error \"%1\"").arg(ctl.err);
    if (received != e.sent)
        return QStringLiteral("%1 bytes received").arg(received);
    if (e.box >= 0 && done && printedValue(ctl.out, e.box) != boxValue)
        return QStringLiteral("register %1 printed as \"%2\"")
            .arg(e.box)
            .arg(printedValue(ctl.out, e.box));
    return QString();
}

// Initialise: 3 3 2 0 23 [DC4] 3 3 [ACK].
constexpr qint64 InitBytes = 7;

} // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void faultAtReply_data();
    void faultAtReply();
    void missingReplyInTavikctl();

private:
    QTemporaryDir m_files;
};

void TestFaultMatrix::initTestCase()
{
    QVERIFY(m_files.isValid());
    // The premise of the compressed upload's byte counts.
    QCOMPARE(compressStream(compressibleData()),
             QByteArray::fromHex("42110040") + distinctBytes(64, 0x20));
    const QDir files(m_files.path());
    const auto bmp = [](const QByteArray &flat, int row) {
        return bitmapOf(row, int(flat.size() / row), 8, imageOf(flat, row).Pixels);
    };
    QVERIFY(writeBytes(uploadFile(files), bmp(uploadData(), UploadRow)));
    QVERIFY(writeBytes(groupsFile(files), bmp(groupsData(), GroupsRow)));
    QVERIFY(writeBytes(compressibleFile(files), bmp(compressibleData(), UploadRow)));
    QVERIFY(writeBytes(onesFile(files), QByteArray("01").repeated(RegisterCount)));
}

void TestFaultMatrix::faultAtReply_data()
{
    QTest::addColumn<int>("exchange");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("fault");
    for (int e = 0; e < exchanges().size(); ++e) {
        const ExchangeCase &x = exchanges().at(e);
        for (int p = 0; p < x.points.size(); ++p) {
            for (int f = 0; f < FaultCount; ++f) {
                // A register value that comes late is taken by a later register's wait, or not,
                // as the timing falls: no outcome to hold the read to.
                if (f == Late && x.points.at(p).step.registerAt >= 0)
                    continue;
                QTest::addRow("%s, reply %d, %s", x.name, x.points.at(p).reply, FaultNames[f])
                    << e << p << f;
            }
        }
    }
}

void TestFaultMatrix::faultAtReply()
{
    QFETCH(int, exchange);
    QFETCH(int, point);
    QFETCH(int, fault);
    const ExchangeCase &x = exchanges().at(exchange);
    const ReplyPoint &at = x.points.at(point);
    const Expected e = expected(x, at, Fault(fault));
    const QStringList options = simOptions(Fault(fault), at.reply, at.trigger);

    SimProcess sim(options);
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

    QCOMPARE(shown, e.shown);
    QCOMPARE(portOpen, x.portLeftOpen && fault != Hangup);
    const auto waits = ReplyWait * e.missedWaits;
    QVERIFY2(elapsed >= waits && elapsed < waits + e.held + Slack,
             qPrintable(QStringLiteral("took %1 ms").arg(elapsed.count())));

    qint64 followUp = 0;
    if (fault == Late) {
        // The reply comes once the exchange has given it up: on the port it left open it waits
        // unread, in a closed port's queue it is dropped at the next opening. Either way the next
        // exchange takes its own replies.
        QTRY_VERIFY_WITH_TIMEOUT(sim.current().value(QStringLiteral("queued")) == QJsonValue(0),
                                 ms(LateLimit));
        if (x.portLeftOpen)
            QTRY_VERIFY(link.m.gotreply);
        RecordingReporter next;
        PlainRegisterBoxes nextBoxes;
        QCOMPARE(initmodule(link.m, nextBoxes, next), Outcome::Done);
        QCOMPARE(next.messages, QStringList());
        followUp = InitBytes;
    }

    const QJsonObject state = sim.stop();
    QCOMPARE(state.value(QStringLiteral("received")).toInteger(), e.sent + followUp);
    const QString boxValue = boxShown(e, state);
    if (e.box >= 0)
        QCOMPARE(boxes.texts.at(size_t(e.box)), boxValue);

    if (!ctlRunsAlone(Fault(fault)))
        return;
    SimProcess ctlSim(options);
    QVERIFY(!ctlSim.device().isEmpty());
    const Run ctl = tavikctlOn(ctlSim.device(), ctlArguments(x, QDir(m_files.path())));
    const qint64 received = ctlSim.stop().value(QStringLiteral("received")).toInteger();
    const QString mismatch = ctlMismatch(x, Fault(fault), e, ctl, received, boxValue);
    QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("tavikctl: ") + mismatch));
}

// Every missing reply once more with tavikctl, all at once, since each waits out its 5 s.
void TestFaultMatrix::missingReplyInTavikctl()
{
    struct Job {
        const ExchangeCase *x;
        const ReplyPoint *at;
        std::unique_ptr<SimProcess> sim;
        std::unique_ptr<QProcess> ctl;
    };
    std::vector<Job> jobs;
    for (const ExchangeCase &x : exchanges()) {
        for (const ReplyPoint &at : x.points) {
            Job job{&x, &at,
                    std::make_unique<SimProcess>(simOptions(NoReply, at.reply, at.trigger)),
                    std::make_unique<QProcess>()};
            QVERIFY(!job.sim->device().isEmpty());
            job.ctl->start(QStringLiteral(TAVIK_CTL_BIN),
                           QStringList{QStringLiteral("--port"), job.sim->device()} +
                               ctlArguments(x, QDir(m_files.path())));
            jobs.push_back(std::move(job));
        }
    }
    for (Job &job : jobs) {
        const QString name =
            QStringLiteral("%1, reply %2: ").arg(QLatin1String(job.x->name)).arg(job.at->reply);
        QVERIFY2(job.ctl->waitForFinished(ms(RunLimit)),
                 qPrintable(name + QStringLiteral("tavikctl did not end")));
        Run ctl;
        if (job.ctl->exitStatus() == QProcess::NormalExit)
            ctl.status = job.ctl->exitCode();
        ctl.out = QString::fromLocal8Bit(job.ctl->readAllStandardOutput());
        ctl.err = QString::fromLocal8Bit(job.ctl->readAllStandardError());
        const Expected e = expected(*job.x, *job.at, NoReply);
        const QJsonObject state = job.sim->stop();
        const QString mismatch =
            ctlMismatch(*job.x, NoReply, e, ctl,
                        state.value(QStringLiteral("received")).toInteger(), boxShown(e, state));
        QVERIFY2(mismatch.isEmpty(), qPrintable(name + mismatch));
    }
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
