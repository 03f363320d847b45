// The wire trace: what a user attaches to a bug report, line by line for known exchanges.

#include "app/windowtrace.h"
#include "ctlrun.h"
#include "files.h"
#include "filesizelimit.h"
#include "image/imagetransfer.h"
#include "kit/widgetreporter.h"
#include "link/wiretrace.h"
#include "linkfixture.h"
#include "simprocess.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Where a row of unopenableTraceFile_data puts its trace: name itself when it starts with /, else
// name in dir, made a FIFO when it starts with "unread"; empty when the FIFO cannot be made.
QString traceTarget(const QTemporaryDir &dir, const QString &name)
{
    if (name.startsWith(u'/'))
        return name;
    const QString path = dir.filePath(name);
    if (name.startsWith(QLatin1String("unread")) &&
        ::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return QString();
    return path;
}

// Starts the utility on the offscreen platform with COM1 on device and its trace going to
// tracePath, as a user sets TAVIK_TRACE.
void startTraced(QProcess &app, const QString &device, const QString &tracePath)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TAVIK_COM1"), device);
    environment.insert(QStringLiteral("TAVIK_TRACE"), tracePath);
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(TAVIK_APP_BIN), QStringList{});
}

} // namespace

class TestWireTrace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownExchanges();
    void lineEndsOnAThree();
    void tavikctlAppendsToTheFile();
    void unopenableTraceFile_data();
    void unopenableTraceFile();
    void traceFailsOnTheWay();
    void windowsTraceWithTheEnvironment();
    void windowsRefuseAnUnopenableTrace_data();
    void windowsRefuseAnUnopenableTrace();
    void windowsTraceFailsOnTheWay_data();
    void windowsTraceFailsOnTheWay();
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

// A line that ends on a 3 (a wait, or the trace's end, before the byte that pairs it) says so
// rather than leaving the 3 without a word.
void TestWireTrace::lineEndsOnAThree()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    {
        WireTrace trace(&buffer);
        trace.sent(ETX);
        trace.waiting();
        for (const quint8 b : {3, 2, 0, 17, 3})
            trace.sent(b);
        trace.waiting();
        for (const quint8 b : {0, 3})
            trace.sent(b);
    }
    const QStringList expected = {
        ">  03  a 3 that the next byte explains",
        ">  03 02 00 11 03  lead pair, STX, address 0, CMD_WRITEMEM, a 3 that the next byte "
        "explains",
        ">  00 03  arguments 03, a 3 that the next byte explains",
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
        const Run ctl =
            tavikctlOn(sim.device(), {QStringLiteral("--trace"), path, QStringLiteral("probe")});
        QCOMPARE(ctl.status, 0);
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

// Where a trace cannot go: the folder is missing, the device is full (no heading can be written),
// or the FIFO has no reader (opening it to write would wait for one). The windows' rows too.
void TestWireTrace::unopenableTraceFile_data()
{
    QTest::addColumn<QString>("name"); // in the test's folder unless it starts with /
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "none/wire.log"
                                    << "No such file or directory";
    QTest::newRow("full device") << "/dev/full"
                                 << "No space left on device";
    QTest::newRow("FIFO without a reader")
        << "unread.log"
        << "it is a FIFO (named pipe) that no program is reading";
}

// Refused before anything is sent, with exit status 2.
void TestWireTrace::unopenableTraceFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = traceTarget(dir, name);
    QVERIFY(!path.isEmpty());
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    const Run run =
        tavikctlOn(sim.device(), {QStringLiteral("--trace"), path, QStringLiteral("probe")});
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err,
             QStringLiteral("tavikctl: cannot open the trace file %1: %2\n").arg(path, reason));
    QCOMPARE(sim.stop().value(QStringLiteral("received")).toInt(), 0);
}

// The disk fills up under a running trace (a file size limit stands for it): one message naming
// the file and the reason, the exchange goes on to its end, and the exit status is not 0.
void TestWireTrace::traceFailsOnTheWay()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wire.log"));
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    // Room for the heading and part of the first line.
    const Run run = runProgram(QStringLiteral(TAVIK_CTL_BIN),
                               {QStringLiteral("--port"), sim.device(), QStringLiteral("--trace"),
                                path, QStringLiteral("probe")},
                               RunSetup{{}, {}, [] {
                                            const rlimit limit{200, 200};
                                            ::setrlimit(RLIMIT_FSIZE, &limit);
                                            std::signal(SIGXFSZ, SIG_IGN);
                                        }});
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QStringLiteral("ACK\n"));
    QCOMPARE(run.err, QStringLiteral("tavikctl: cannot write the trace file %1: File too large; "
                                     "the trace ends here\n")
                          .arg(path));
    QCOMPARE(QFileInfo(path).size(), 200);
    QVERIFY(sim.stop().value(QStringLiteral("received")).toInt() > 0);
}

// The utility traces its start-up search when TAVIK_TRACE names a file.
void TestWireTrace::windowsTraceWithTheEnvironment()
{
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("windows.log"));
    QProcess app;
    startTraced(app, sim.device(), path);
    QVERIFY(app.waitForStarted(ms(RunLimit)));

    // The search's first try finds the module; every line is in the file as soon as it is written.
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(path).contains("ACK after"), ms(RunLimit));
    app.kill();
    app.waitForFinished(ms(RunLimit));

    const QByteArray written = fileBytes(path);
    QVERIFY(written.contains("# wire trace of tavik,"));
    const QStringList lines = untimed(written);
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines.mid(0, 3),
             QStringList({QStringLiteral("-  open COM1 (%1) at 19200 baud").arg(sim.device()),
                          ">  03 03 02 00 12 00 00 00 03 03  lead pair, STX, address 0, "
                          "CMD_DISPADDR 00 00 00, end pair",
                          "<  06  ACK after _ ms"}));
}

void TestWireTrace::windowsRefuseAnUnopenableTrace_data()
{
    unopenableTraceFile_data();
}

// The utility says why on standard error, before any window, and runs without a trace: its
// search reaches the module. A FIFO without a reader used to hold it before its first window.
void TestWireTrace::windowsRefuseAnUnopenableTrace()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = traceTarget(dir, name);
    QVERIFY(!path.isEmpty());
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    QProcess app;
    startTraced(app, sim.device(), path);
    QVERIFY(app.waitForStarted(ms(RunLimit)));

    QString err;
    const QString message =
        QStringLiteral("tavik: cannot open the trace file %1: %2\n").arg(path, reason);
    QTRY_VERIFY_WITH_TIMEOUT(
        (err += QString::fromLocal8Bit(app.readAllStandardError())).contains(message),
        ms(RunLimit));
    QTRY_VERIFY_WITH_TIMEOUT(sim.current().value(QStringLiteral("received")).toInt() > 0,
                             ms(RunLimit));
    app.kill();
    app.waitForFinished(ms(RunLimit));
}

void TestWireTrace::windowsTraceFailsOnTheWay_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("a window is up: a message box") << true;
    QTest::newRow("no window yet: standard error") << false;
}

// In the windows the trace that cannot be written on is told once, in a message box over the
// window or on standard error while none is up, and dropped; the exchange goes on.
void TestWireTrace::windowsTraceFailsOnTheWay()
{
    QFETCH(bool, window);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("windows.log"));
    qputenv("TAVIK_TRACE", QFile::encodeName(path));
    QStringList boxes;
    setMessageBoxFunction([&](QWidget *, const QString &text) { boxes << text; });
    QWidget shown;
    if (window) {
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
    }
    // Standard error into a file while the exchange runs.
    QFile errors(dir.filePath(QStringLiteral("stderr")));
    QVERIFY(errors.open(QIODevice::ReadWrite));
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(errors.handle(), STDERR_FILENO);

    LinkFixture f;
    Outcome outcome = Outcome::Failed;
    {
        // Room for the heading only.
        const FileSizeLimit limit(150);
        traceFromEnvironment(f.m);
        QVERIFY(f.m.trace());
        const ImageBoxes boxesToSend{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4"),
                                     QStringLiteral("3"), false};
        outcome = transferimage(f.m, boxesToSend, f.reporter);
        QTRY_VERIFY(!f.m.trace());
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    qunsetenv("TAVIK_TRACE");
    setMessageBoxFunction({});

    QCOMPARE(outcome, Outcome::Done);
    const QString text = QStringLiteral("The wire trace cannot be written to %1: File too large. "
                                        "The utility goes on without it.")
                             .arg(path);
    errors.seek(0);
    const QString written = QString::fromLocal8Bit(errors.readAll());
    if (window) {
        QCOMPARE(boxes, QStringList{text});
        QCOMPARE(written, QString());
    } else {
        QCOMPARE(boxes, QStringList());
        QCOMPARE(written, QStringLiteral("tavik: ") + text + u'\n');
    }
}

QTEST_MAIN(TestWireTrace)
#include "tst_wiretrace.moc"
