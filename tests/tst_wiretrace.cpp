// The wire trace: what a user attaches to a bug report, line by line for known exchanges.

#include "image/imagetransfer.h"
#include "link/wiretrace.h"
#include "linkfixture.h"
#include "simprocess.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The trace's lines without headings, their times checked and taken off: the stamps never go
// backwards within a run, and each reply's delay reads "after _ ms".
QStringList untimed(const QByteArray &trace)
{
    static const QRegularExpression stamp(QStringLiteral("^ *(\\d+\\.\\d{6})  "));
    static const QRegularExpression delay(QStringLiteral("after \\d+\\.\\d{3} ms"));
    QStringList lines;
    double last = 0;
    for (const QString &line : QString::fromUtf8(trace).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#')) {
            last = 0; // each run's times start at its heading
            continue;
        }
        const QRegularExpressionMatch m = stamp.match(line);
        if (!m.hasMatch())
            return {QStringLiteral("no time stamp: ") + line};
        const double at = m.captured(1).toDouble();
        if (at < last)
            return {QStringLiteral("time goes back: ") + line};
        last = at;
        lines << line.mid(m.capturedLength()).replace(delay, QStringLiteral("after _ ms"));
    }
    return lines;
}

} // namespace

class TestWireTrace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownExchanges();
    void tavikctlAppendsToTheFile();
    void unopenableTraceFile();
    void windowsTraceWithTheEnvironment();
};

void TestWireTrace::knownExchanges()
{
    QBuffer buffer; // outlives the link and its trace
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    LinkFixture f;
    f.m.setTrace(std::make_unique<WireTrace>(&buffer));

    // A transfer from memory 771 (hexadecimal 303: two escaped 3s) of a block 4 bytes wide.
    const ImageBoxes boxes{QStringLiteral("771"), QStringLiteral("0"), QStringLiteral("4"),
                           QStringLiteral("3"), false};
    QCOMPARE(transferimage(f.m, boxes, f.reporter), Outcome::Done);

    // A register read: a value of 6 is a value, not ACK.
    f.module->reg(0) = ACK;
    QVERIFY(f.m.setupport());
    f.m.sendstx();
    f.m.sendbyte(CMD_READREGS);
    f.m.sendbyte(0);
    QCOMPARE(f.m.getreply(), ACK);
    f.m.sendetx();
    QCOMPARE(f.m.getreply(), ACK);
    f.m.closeport();

    // Bytes that come while no step waits; a time-out.
    f.line.setEmpty(1);
    QVERIFY(f.m.setupport());
    f.line.inject(QByteArray(1, char(NAK)));
    QTRY_VERIFY(f.m.gotreply);
    QCOMPARE(f.m.getreply(), NAK);
    f.line.inject(QByteArray("\x06\x14", 2));
    QTRY_VERIFY(f.m.gotreply);
    QVERIFY(f.m.setupport());
    QCOMPARE(f.m.getreply(), NOREPLY);
    f.m.closeport();

    const QStringList expected = {
        "-  open COM1 at 19200 baud",
        ">  03 03 02 00 12 00 00 00 03 03  lead pair, STX, address 0, CMD_DISPADDR 00 00 00, end "
        "pair",
        "<  06  ACK after _ ms",
        ">  02 00 13 03 00 03 00 00 03 03  STX, address 0, CMD_MEMADDR 03 03 00, end pair",
        "<  06  ACK after _ ms",
        ">  02 00 14 03 00 00 02 00  STX, address 0, CMD_SHOWBLOCK 03 00 02 00",
        "<  14  DC4 after _ ms",
        ">  03 03  end pair",
        "<  06  ACK after _ ms",
        "-  close",
        "-  open COM1 at 19200 baud",
        ">  02 00 15 00  STX, address 0, CMD_READREGS 00",
        "<  06  value 06 after _ ms",
        ">  03 03  end pair",
        "<  06  ACK after _ ms",
        "-  close",
        "-  open COM1 at 19200 baud",
        "<  15  NAK after _ ms; no step waits, it is kept for the next wait",
        "=  the kept 15 taken as this wait's reply",
        "<  06 14  ACK after _ ms; the 1 bytes after it are dropped; no step waits, it is kept for "
        "the next wait",
        "-  close",
        "-  the kept reply 06 discarded: it came after its step",
        "-  open COM1 at 19200 baud",
        "!  no reply within 300 ms",
        "-  close",
    };
    QCOMPARE(untimed(buffer.data()), expected);
}

// tavikctl --trace appends to the file, one headed section per run, with the device opened.
void TestWireTrace::tavikctlAppendsToTheFile()
{
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wire.log"));
    for (int run = 0; run < 2; ++run) {
        QProcess ctl;
        ctl.start(QStringLiteral(TAVIK_CTL_BIN),
                  QStringList{QStringLiteral("--port"), sim.device(), QStringLiteral("--trace"),
                              path, QStringLiteral("probe")});
        QVERIFY(ctl.waitForFinished(30000));
        QCOMPARE(ctl.exitCode(), 0);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray trace = file.readAll();
    QCOMPARE(trace.count("# wire trace of tavikctl"), 2);
    const QStringList once = {
        QStringLiteral("-  open COM1 (%1) at 19200 baud").arg(sim.device()),
        ">  03 03 02 00 12 00 00 00 03 03  lead pair, STX, address 0, CMD_DISPADDR 00 00 00, end "
        "pair",
        "<  06  ACK after _ ms",
        "-  close",
    };
    QCOMPARE(untimed(trace), once + once);
}

void TestWireTrace::unopenableTraceFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none/wire.log"));
    QProcess ctl;
    ctl.start(QStringLiteral(TAVIK_CTL_BIN),
              QStringList{QStringLiteral("--port"), QStringLiteral("/dev/null"),
                          QStringLiteral("--trace"), path, QStringLiteral("probe")});
    QVERIFY(ctl.waitForFinished(30000));
    QCOMPARE(ctl.exitCode(), 2);
    QCOMPARE(QString::fromLocal8Bit(ctl.readAllStandardError()),
             QStringLiteral("tavikctl: cannot open the trace file %1: No such file or directory\n")
                 .arg(path));
}

// The utility traces its start-up search when TAVIK_TRACE names a file.
void TestWireTrace::windowsTraceWithTheEnvironment()
{
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("windows.log"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TAVIK_COM1"), sim.device());
    environment.insert(QStringLiteral("TAVIK_TRACE"), path);
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(TAVIK_APP_BIN), QStringList{});
    QVERIFY(app.waitForStarted(30000));

    // The search's first try finds the module; every line is in the file as soon as it is written.
    const auto trace = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTRY_VERIFY_WITH_TIMEOUT(trace().contains("ACK after"), 30000);
    app.kill();
    app.waitForFinished(30000);

    const QByteArray written = trace();
    QVERIFY(written.contains("# wire trace of tavik,"));
    const QStringList lines = untimed(written);
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines.mid(0, 3),
             QStringList({QStringLiteral("-  open COM1 (%1) at 19200 baud").arg(sim.device()),
                          ">  03 03 02 00 12 00 00 00 03 03  lead pair, STX, address 0, "
                          "CMD_DISPADDR 00 00 00, end pair",
                          "<  06  ACK after _ ms"}));
}

QTEST_GUILESS_MAIN(TestWireTrace)
#include "tst_wiretrace.moc"
