// tavik-sim as a host sees it: a serial device that a QSerialPort opens and talks to.

#include "ctlrun.h"
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <csignal>

using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

constexpr auto StartTimeout = 5s;
constexpr auto ReplyTimeout = 3s;
// How long a silent module is listened to before the silence is taken as the answer.
constexpr auto SilenceWindow = 500ms;
constexpr auto PollStep = 100ms;

const QByteArray Probe = QByteArray::fromHex("03030200120000000303");

QByteArray probeTo(quint8 address)
{
    QByteArray frame = Probe;
    frame[3] = char(address);
    return frame;
}

// The simulator in a child process; stopped with SIGTERM when the test leaves.
class Sim {
public:
    bool start(QStringList args)
    {
        m_proc.setProgram(QStringLiteral(TAVIK_SIM_BIN));
        m_proc.setArguments(args << QStringLiteral("--quiet"));
        m_proc.start();
        const QDeadlineTimer deadline(StartTimeout);
        while (!m_proc.canReadLine()) {
            if (!m_proc.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        m_device = QString::fromLocal8Bit(m_proc.readLine().trimmed());
        return !m_device.isEmpty();
    }
    bool stop()
    {
        m_proc.terminate();
        return m_proc.waitForFinished(ms(StartTimeout)) &&
               m_proc.exitStatus() == QProcess::NormalExit && m_proc.exitCode() == 0;
    }
    ~Sim()
    {
        if (m_proc.state() != QProcess::NotRunning && !stop())
            m_proc.kill();
    }
    QString device() const { return m_device; }
    qint64 pid() const { return m_proc.processId(); }
    QString errors() { return QString::fromLocal8Bit(m_proc.readAllStandardError()); }

private:
    QProcess m_proc;
    QString m_device;
};

bool openPort(QSerialPort &port, const QString &device, qint32 baud)
{
    port.setPortName(device);
    port.setBaudRate(baud);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return port.open(QIODevice::ReadWrite);
}

// One byte per write, as the host's link writes.
void writeBytes(QSerialPort &port, const QByteArray &bytes)
{
    for (char c : bytes) {
        port.write(&c, 1);
        port.flush();
    }
}

// Whatever arrives until `want` bytes are in or the wait runs out; with want 0, everything
// that arrives within the whole wait.
QByteArray collect(QSerialPort &port, qsizetype want, std::chrono::milliseconds wait)
{
    QByteArray got = port.readAll();
    const QDeadlineTimer deadline(wait);
    while ((want == 0 || got.size() < want) && !deadline.hasExpired()) {
        if (port.waitForReadyRead(int(deadline.remainingTime())))
            got += port.readAll();
    }
    return got;
}

QByteArray exchange(QSerialPort &port, const QByteArray &frame, qsizetype want)
{
    writeBytes(port, frame);
    return collect(port, want, want > 0 ? ReplyTimeout : SilenceWindow);
}

} // namespace

class TestSimPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void probe_data();
    void probe();
    void timing_data();
    void timing();
    void extraByteApart();
    void portReopens();
    void stateAndLink();
    void stateThatCannotBeWritten();
    void logLimit();
    void hangUp_data();
    void hangUp();
};

void TestSimPty::probe_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("default module at 19200") << QStringList{} << 19200 << 0 << QByteArray("\x06");
    QTest::newRow("default module at 9600") << QStringList{} << 9600 << 0 << QByteArray();
    QTest::newRow("code 4 at 115200")
        << QStringList{"--baud-code", "4"} << 115200 << 0 << QByteArray("\x06");
    QTest::newRow("code 4 at 19200")
        << QStringList{"--baud-code", "4"} << 19200 << 0 << QByteArray();
    QTest::newRow("own address") << QStringList{"--address", "3"} << 19200 << 3
                                 << QByteArray("\x06");
    QTest::newRow("other address") << QStringList{"--address", "3"} << 19200 << 4 << QByteArray();
    QTest::newRow("NAK") << QStringList{"--nak-at", "1"} << 19200 << 0 << QByteArray("\x15");
    QTest::newRow("wrong byte") << QStringList{"--wrong-at", "1", "--wrong-byte", "0x41"} << 19200
                                << 0 << QByteArray("A");
    QTest::newRow("no reply") << QStringList{"--no-reply-at", "1"} << 19200 << 0 << QByteArray();
    QTest::newRow("extra byte") << QStringList{"--extra-at", "1", "--extra-byte", "20"} << 19200
                                << 0 << QByteArray("\x06\x14");
    QTest::newRow("line timing") << QStringList{"--line-timing"} << 19200 << 0
                                 << QByteArray("\x06");
}

void TestSimPty::probe()
{
    QFETCH(QStringList, args);
    QFETCH(int, baud);
    QFETCH(int, address);
    QFETCH(QByteArray, reply);

    Sim sim;
    QVERIFY(sim.start(args));
    QSerialPort port;
    QVERIFY2(openPort(port, sim.device(), baud), qPrintable(port.errorString()));
    QCOMPARE(exchange(port, probeTo(quint8(address)), reply.size()), reply);
    QVERIFY(sim.stop());
}

void TestSimPty::timing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("atLeastMs");

    // Ten probe bytes in and the ACK out at 9600 baud: eleven bytes of 1.04 ms on the wire.
    QTest::newRow("line timing at 9600")
        << QStringList{"--line-timing", "--baud-code", "0"} << 9600 << 11;
    QTest::newRow("delay") << QStringList{"--delay", "300"} << 19200 << 300;
    QTest::newRow("late reply") << QStringList{"--late-at", "1", "--late-by", "300"} << 19200
                                << 300;
}

void TestSimPty::timing()
{
    QFETCH(QStringList, args);
    QFETCH(int, baud);
    QFETCH(int, atLeastMs);

    Sim sim;
    QVERIFY(sim.start(args));
    QSerialPort port;
    QVERIFY(openPort(port, sim.device(), baud));
    QElapsedTimer clock;
    clock.start();
    port.write(Probe);
    QCOMPARE(collect(port, 1, ReplyTimeout), QByteArray("\x06"));
    // The emulated wire cannot be faster than itself.
    QVERIFY2(clock.elapsed() >= atLeastMs, qPrintable(QString::number(clock.elapsed())));
}

// The extra byte of --apart-at comes in a read of its own, not before its time.
void TestSimPty::extraByteApart()
{
    Sim sim;
    QVERIFY(sim.start({"--apart-at", "1", "--apart-by", "500", "--extra-byte", "20"}));
    QSerialPort port;
    QVERIFY(openPort(port, sim.device(), 19200));
    QElapsedTimer clock;
    clock.start();
    writeBytes(port, Probe);
    QCOMPARE(collect(port, 1, ReplyTimeout), QByteArray("\x06"));
    QCOMPARE(collect(port, 1, ReplyTimeout), QByteArray("\x14"));
    QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
}

void TestSimPty::portReopens()
{
    Sim sim;
    QVERIFY(sim.start({}));
    for (int round = 0; round < 2; ++round) {
        QSerialPort port;
        QVERIFY2(openPort(port, sim.device(), 19200), qPrintable(port.errorString()));
        QCOMPARE(exchange(port, Probe, 1), QByteArray("\x06"));
        port.close();
    }
}

void TestSimPty::stateAndLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("tavik0"));
    const QString state = dir.filePath(QStringLiteral("state.json"));

    Sim sim;
    QVERIFY(sim.start({"--link", link, "--state", state, "--address", "7"}));
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.device());

    QSerialPort port;
    QVERIFY2(openPort(port, link, 19200), qPrintable(port.errorString()));
    QCOMPARE(exchange(port, probeTo(7), 1), QByteArray("\x06"));
    // Display address 70000, then a frame for another module.
    QCOMPARE(exchange(port, QByteArray::fromHex("0207127011010303"), 1), QByteArray("\x06"));
    QCOMPARE(exchange(port, QByteArray::fromHex("0209120000000303"), 0), QByteArray());

    ::kill(pid_t(sim.pid()), SIGUSR1);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(state), ms(StartTimeout));
    const QJsonObject s = readState(state);
    QCOMPARE(s[QStringLiteral("device")].toString(), sim.device());
    QCOMPARE(s[QStringLiteral("sent")].toInt(), 2); // the two ACKs
    QCOMPARE(s[QStringLiteral("queued")].toInt(), 0);
    QCOMPARE(s[QStringLiteral("displayAddress")].toInt(), 70000);
    QCOMPARE(s[QStringLiteral("registers")].toArray()[80].toInt(), 7);
    const QJsonArray frames = s[QStringLiteral("frames")].toArray();
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames[1].toObject()[QStringLiteral("args")].toString(), QStringLiteral("701101"));
    QCOMPARE(frames[1].toObject()[QStringLiteral("replies")].toString(), QStringLiteral("06"));
    QCOMPARE(frames[2].toObject()[QStringLiteral("answered")].toBool(), false);

    port.close();
    QVERIFY(QFile::remove(state));
    QVERIFY(sim.stop());
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(readState(state)[QStringLiteral("frames")].toArray().size(), 3);
}

// The simulator says why its state was not written; for a directory it used to say nothing after
// the name.
void TestSimPty::stateThatCannotBeWritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Sim sim;
    QVERIFY(sim.start({"--state", dir.path()}));
    QVERIFY(sim.stop());
    QCOMPARE(sim.errors(),
             QStringLiteral("tavik-sim: cannot write %1: it is a directory\n").arg(dir.path()));
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void TestSimPty::logLimit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString state = dir.filePath(QStringLiteral("state.json"));
    Sim sim;
    QVERIFY(sim.start({"--state", state, "--log-limit", "2"}));
    QSerialPort port;
    QVERIFY2(openPort(port, sim.device(), 19200), qPrintable(port.errorString()));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(exchange(port, Probe, 1), QByteArray("\x06"));
    port.close();
    QVERIFY(sim.stop());
    const QJsonObject s = readState(state);
    QCOMPARE(s[QStringLiteral("frames")].toArray().size(), 2);
    QCOMPARE(s[QStringLiteral("frameCount")].toInt(), 3);
}

void TestSimPty::hangUp_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("keepWriting");
    QTest::addColumn<int>("error");

    // A host that writes on finds the line gone; one that only waits reads end of file, which
    // Qt reports as a read error.
    QTest::newRow("mid-frame, host writes on") << 4 << true << int(QSerialPort::ResourceError);
    QTest::newRow("after the end pair, host waits") << 10 << false << int(QSerialPort::ReadError);
}

void TestSimPty::hangUp()
{
    QFETCH(int, after);
    QFETCH(bool, keepWriting);
    QFETCH(int, error);

    Sim sim;
    QVERIFY(sim.start({"--hangup-after", QString::number(after)}));
    QSerialPort port;
    QVERIFY(openPort(port, sim.device(), 19200));
    QSignalSpy errors(&port, &QSerialPort::errorOccurred);
    const auto seen = [&] {
        for (const QList<QVariant> &e : errors) {
            if (e.at(0).value<QSerialPort::SerialPortError>() == error)
                return true;
        }
        return false;
    };

    writeBytes(port, Probe.left(after));
    const QDeadlineTimer deadline(ReplyTimeout);
    for (int i = after; !seen() && !deadline.hasExpired(); ++i) {
        if (keepWriting)
            writeBytes(port, Probe.mid(i % Probe.size(), 1));
        errors.wait(ms(PollStep));
    }
    QVERIFY(seen());
    QVERIFY(!port.readAll().contains('\x06'));
}

QTEST_GUILESS_MAIN(TestSimPty)
#include "tst_simpty.moc"
