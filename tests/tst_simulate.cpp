// tavik --simulate: the utility with a simulated module on COM1, tavik-sim as a child process with
// its display window. The utility finds that module, and the simulator never outlives the
// utility: not when the utility is killed, nor when it gives up on a simulator that does not
// come up.

#include "ctlrun.h"
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <memory>
#include <sys/types.h>

using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// Long enough for a loaded machine to start both programs and run the start-up search.
constexpr std::chrono::milliseconds StartLimit = 20s;
constexpr std::chrono::milliseconds EndLimit = 10s;
// The utility's own wait for a simulator that names no device, and some slack.
constexpr std::chrono::milliseconds GiveUpLimit = 20s;

// A process that has ended: gone from the process table, or a zombie waiting to be reaped.
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) S ...": the state follows the name's closing parenthesis.
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

bool writeScript(const QString &path, const QString &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8()) < 0)
        return false;
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class TestSimulate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void findsItsModule_data();
    void findsItsModule();
    void simulatorEndsWithTheKilledUtility_data();
    void simulatorEndsWithTheKilledUtility();
    void simulatorThatDoesNotStart_data();
    void simulatorThatDoesNotStart();
    void noSimulator();
    void unknownArgument();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A copy of tavik in bin/ and a stand-in for tavik-sim at simulator that records its process
    // id and runs the real simulator with a state file; on the simulator's end it writes its state
    // (registers, frames, display window) to state.json, and SIGUSR1 has it do so at once.
    void stage(const QString &simulator);
    // Starts bin/tavik --simulate and reads the line that names the simulated module's device.
    void startUtility(const QProcessEnvironment &environment);
    // The simulator's state, asked for with SIGUSR1; empty until it is written.
    QJsonObject state() const { return readState(path(QStringLiteral("state.json"))); }
    qint64 simulatorPid() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_utility;
    QString m_device;
};

void TestSimulate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QFile::copy(QStringLiteral(TAVIK_APP_BIN), path(QStringLiteral("bin/tavik"))));
    m_device.clear();
}

void TestSimulate::cleanup()
{
    if (m_utility.state() != QProcess::NotRunning) {
        m_utility.kill();
        m_utility.waitForFinished();
    }
}

void TestSimulate::stage(const QString &simulator)
{
    QVERIFY(writeScript(simulator,
                        QStringLiteral("echo $$ >'%1'\nexec '%2' --state '%3' \"$@\"")
                            .arg(path(QStringLiteral("sim.pid")), QStringLiteral(TAVIK_SIM_BIN),
                                 path(QStringLiteral("state.json")))));
}

void TestSimulate::startUtility(const QProcessEnvironment &environment)
{
    m_utility.setProcessEnvironment(environment);
    m_utility.start(path(QStringLiteral("bin/tavik")), {QStringLiteral("--simulate")});
    QVERIFY(m_utility.waitForStarted());
    QDeadlineTimer deadline(StartLimit);
    while (!m_utility.canReadLine() && m_utility.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    static const QRegularExpression line(
        QStringLiteral("^COM1 is a simulated TAVIK module on (/dev/\\S+)\\.\n$"));
    const QString printed = QString::fromLocal8Bit(m_utility.readLine());
    const QRegularExpressionMatch match = line.match(printed);
    QVERIFY2(match.hasMatch(),
             qPrintable(printed + QString::fromLocal8Bit(m_utility.readAllStandardError())));
    m_device = match.captured(1);
}

qint64 TestSimulate::simulatorPid() const
{
    QFile file(path(QStringLiteral("sim.pid")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// The environment the utility starts in: TAVIK_SIM as given, and a COM1 that --simulate replaces.
QProcessEnvironment environmentWith(const QString &simulator)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TAVIK_SIM"));
    if (!simulator.isEmpty())
        environment.insert(QStringLiteral("TAVIK_SIM"), simulator);
    environment.insert(QStringLiteral("TAVIK_COM1"), QStringLiteral("/dev/no-such-port"));
    return environment;
}

void TestSimulate::findsItsModule_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("tavik-sim beside tavik") << false;
    QTest::newRow("TAVIK_SIM names it") << true;
}

// The start-up search finds the simulated module on COM1: it takes the probe and answers ACK, at
// the first rate tried. The simulator shows its display in a window.
void TestSimulate::findsItsModule()
{
    QFETCH(bool, named);
    const QString simulator =
        path(named ? QStringLiteral("elsewhere-sim") : QStringLiteral("bin/tavik-sim"));
    stage(simulator);
    startUtility(environmentWith(named ? simulator : QString()));
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = simulatorPid();
    QVERIFY(pid > 0);

    const auto probeAnswered = [&] {
        ::kill(pid_t(pid), SIGUSR1);
        for (const QJsonValue frame : state().value(QStringLiteral("frames")).toArray()) {
            if (frame[QStringLiteral("accepted")].toBool() &&
                frame[QStringLiteral("replies")].toString().startsWith(QLatin1String("06")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(probeAnswered(), ms(StartLimit));
    const QJsonObject found = state();
    QCOMPARE(found.value(QStringLiteral("device")).toString(), m_device);
    QCOMPARE(found.value(QStringLiteral("lineBaud")).toInt(), 19200);
    QVERIFY(found.contains(QStringLiteral("view")));

    m_utility.kill();
    QVERIFY(m_utility.waitForFinished(ms(EndLimit)));
    QTRY_VERIFY_WITH_TIMEOUT(ended(pid), ms(EndLimit));
}

void TestSimulate::simulatorEndsWithTheKilledUtility_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP: its terminal closed") << int(SIGHUP);
}

// A utility that ends by a signal runs none of its own clean-up; the simulator ends all the same,
// and cleanly: it writes its state on the way out.
void TestSimulate::simulatorEndsWithTheKilledUtility()
{
    QFETCH(int, signal);
    stage(path(QStringLiteral("bin/tavik-sim")));
    startUtility(environmentWith(QString()));
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = simulatorPid();
    QVERIFY(pid > 0);
    QVERIFY(!ended(pid));
    QVERIFY(!QFile::exists(path(QStringLiteral("state.json"))));

    QCOMPARE(::kill(pid_t(m_utility.processId()), signal), 0);
    QVERIFY(m_utility.waitForFinished(ms(EndLimit)));
    QCOMPARE(m_utility.exitStatus(), QProcess::CrashExit);
    QTRY_VERIFY_WITH_TIMEOUT(ended(pid), ms(EndLimit));
    QCOMPARE(state().value(QStringLiteral("device")).toString(), m_device);
}

void TestSimulate::simulatorThatDoesNotStart_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ends at once") << "echo $$ >\"$0.pid\"\nexit 3"
                                  << "it ended without naming its device";
    QTest::newRow("names no device") << "echo $$ >\"$0.pid\"\nexec sleep 60"
                                     << "it named no device within 10 s";
}

// The utility gives up with a message and no window, and leaves no simulator behind.
void TestSimulate::simulatorThatDoesNotStart()
{
    QFETCH(QString, body);
    QFETCH(QString, reason);
    const QString simulator = path(QStringLiteral("bin/tavik-sim"));
    QVERIFY(writeScript(simulator, body));

    QProcess utility;
    utility.setProcessEnvironment(environmentWith(QString()));
    utility.start(path(QStringLiteral("bin/tavik")), {QStringLiteral("--simulate")});
    QVERIFY(utility.waitForFinished(ms(GiveUpLimit)));
    QCOMPARE(utility.exitStatus(), QProcess::NormalExit);
    QCOMPARE(utility.exitCode(), 1);
    QCOMPARE(utility.readAllStandardOutput(), QByteArray());
    QVERIFY2(utility.readAllStandardError().contains(
                 QStringLiteral("tavik: the simulated module did not start: %1: %2\n")
                     .arg(simulator, reason)
                     .toLocal8Bit()),
             qPrintable(reason));

    QFile pidFile(simulator + QStringLiteral(".pid"));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(ended(pid), ms(EndLimit));
}

// Neither TAVIK_SIM, nor tavik-sim beside tavik or on the PATH.
void TestSimulate::noSimulator()
{
    QProcessEnvironment environment = environmentWith(QString());
    environment.insert(QStringLiteral("PATH"), path(QStringLiteral("empty")));
    QProcess utility;
    utility.setProcessEnvironment(environment);
    utility.start(path(QStringLiteral("bin/tavik")), {QStringLiteral("--simulate")});
    QVERIFY(utility.waitForFinished(ms(EndLimit)));
    QCOMPARE(utility.exitCode(), 1);
    QVERIFY(utility.readAllStandardError().contains(
        "tavik: --simulate needs tavik-sim, which is neither beside tavik nor on the PATH "
        "(TAVIK_SIM=PATH names it)\n"));
}

void TestSimulate::unknownArgument()
{
    const Run run = runProgram(path(QStringLiteral("bin/tavik")), {QStringLiteral("--simulat")});
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(QStringLiteral(
        "tavik: unknown argument \"--simulat\" (tavik --help lists the options)\n")));
}

QTEST_GUILESS_MAIN(TestSimulate)
#include "tst_simulate.moc"
