// The link end to end: QSerialPort on a pseudo-terminal, tavik-sim at the other end, and
// tavikctl on the same line.

#include "link/link.h"
#include "link/qtserialcontrol.h"
#include "simprocess.h"
#include "startup/devicesearch.h"
#include "texts.h"

#include <QJsonArray>
#include <QTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

class TestLinkPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void probeAtEachSpeed_data();
    void probeAtEachSpeed();
    void hangupEndsWait();
    void lowLatencyRefusedSilently();
    void tavikctl_data();
    void tavikctl();
};

void TestLinkPty::probeAtEachSpeed_data()
{
    QTest::addColumn<QString>("baudCode");
    QTest::addColumn<QString>("hostBaud");
    QTest::addColumn<int>("reply");

    QTest::newRow("module at 19200, host at 19200") << "1"
                                                    << "19200" << int(ACK);
    QTest::newRow("module at 19200, host at 9600: silence") << "1"
                                                            << "9600" << int(NOREPLY);
    QTest::newRow("module at 115200, host at 115200") << "4"
                                                      << "115200" << int(ACK);
    QTest::newRow("module at 9600, host at 57600: silence") << "0"
                                                            << "57600" << int(NOREPLY);
}

void TestLinkPty::probeAtEachSpeed()
{
    QFETCH(QString, baudCode);
    QFETCH(QString, hostBaud);
    QFETCH(int, reply);

    SimProcess sim({QStringLiteral("--baud-code"), baudCode});
    QVERIFY(!sim.device().isEmpty());
    PtyLink link(sim.device());
    link.m.baudrate = hostBaud.toInt();
    quint8 got = 0xFF;
    PortError error;
    QVERIFY2(probe(link.m, &got, &error), qPrintable(error.reason));
    link.m.closeport();
    QCOMPARE(int(got), reply);

    // The simulator saw the frame byte for byte at the matching speed.
    const QJsonArray frames = sim.stop().value(QStringLiteral("frames")).toArray();
    if (reply == ACK) {
        QCOMPARE(frames.size(), 1);
        const QJsonObject frame = frames.first().toObject();
        QCOMPARE(frame.value(QStringLiteral("command")).toInt(), int(CMD_DISPADDR));
        QCOMPARE(frame.value(QStringLiteral("args")).toString(), QStringLiteral("000000"));
    } else {
        QVERIFY(frames.isEmpty());
    }
}

void TestLinkPty::hangupEndsWait()
{
    SimProcess sim({QStringLiteral("--hangup-after"), QStringLiteral("4")});
    QVERIFY(!sim.device().isEmpty());
    PtyLink link(sim.device());
    link.m.baudrate = 19200;
    link.m.setReplyTimeouts(20s, 20s);
    quint8 got = 0xFF;
    PortError error;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(probe(link.m, &got, &error));
    QCOMPARE(got, NOREPLY);
    QVERIFY2(clock.elapsed() < 15000, "the line dropped: the wait ends, it is not waited out");
    QVERIFY(!link.m.portOpen());
}

// A pseudo-terminal has no latency timer to lower: the port opens and works as before, and says
// nothing of low latency.
void TestLinkPty::lowLatencyRefusedSilently()
{
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    PtyLink link(sim.device());
    quint8 got = 0xFF;
    PortError error;
    QVERIFY2(probe(link.m, &got, &error), qPrintable(error.reason));
    QCOMPARE(got, ACK);
    QCOMPARE(link.control.deviceText(), sim.device());
    link.m.closeport();
    QVERIFY(link.control.deviceText().isEmpty());
    // Opened again after the close, as every operation does.
    QVERIFY(probe(link.m, &got, &error));
    QCOMPARE(got, ACK);
}

void TestLinkPty::tavikctl_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lastLine");

    QTest::newRow("probe ACK") << QStringList{} << QStringList{QStringLiteral("probe")} << 0
                               << QStringLiteral("ACK");
    QTest::newRow("probe NAK") << QStringList{QStringLiteral("--nak-at"), QStringLiteral("1")}
                               << QStringList{QStringLiteral("probe")} << 0
                               << QStringLiteral("NAK");
    QTest::newRow("probe at the wrong speed")
        << QStringList{}
        << QStringList{QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("probe")}
        << 1 << QStringLiteral("no reply");
    QTest::newRow("probe another module's address")
        << QStringList{QStringLiteral("--address"), QStringLiteral("9")}
        << QStringList{QStringLiteral("--address"), QStringLiteral("&H08"), QStringLiteral("probe")}
        << 1 << QStringLiteral("no reply");
    QTest::newRow("search finds 38400")
        << QStringList{QStringLiteral("--baud-code"), QStringLiteral("2")}
        << QStringList{QStringLiteral("search")} << 0 << texts::foundOn(QStringLiteral("38400"));
}

void TestLinkPty::tavikctl()
{
    QFETCH(QStringList, simOptions);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, lastLine);

    SimProcess sim(simOptions);
    QVERIFY(!sim.device().isEmpty());
    QProcess ctl;
    ctl.start(QStringLiteral(TAVIK_CTL_BIN),
              QStringList{QStringLiteral("--port"), sim.device()} + arguments);
    QVERIFY(ctl.waitForFinished(60000));
    const QStringList lines =
        QString::fromLocal8Bit(ctl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(ctl.exitCode(), status);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), lastLine);
}

QTEST_GUILESS_MAIN(TestLinkPty)
#include "tst_linkpty.moc"
