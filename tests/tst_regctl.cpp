// tavikctl regs read, regs write and init end to end: tavik-sim on a pseudo-terminal.

#include "ctlrun.h"
#include "regfixture.h"
#include "registers/registerfile.h"
#include "simprocess.h"
#include "texts.h"

#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace tavik;
using namespace tavik::test;

namespace {

Run tavikctl(const QString &device, const QStringList &arguments)
{
    return tavikctlOn(device, arguments);
}

const QStringList AtRate = {QStringLiteral("--baud"), QStringLiteral("19200")};

// A register set unlike the simulator's own, in the form a read gives back: colours on their
// sixteen levels, a 3 among the values (escaped on the wire), the module's speed code and address
// kept so that it goes on answering.
QByteArray registerSet()
{
    QByteArray values(RegisterCount, 0);
    for (int i = 0; i < RegisterCount; ++i)
        values[i] = char(i * 37 + 11);
    for (int k = 0; k < ColourComponents; ++k)
        values[ColourFirst + k] = char((k * 16 + 32) & 0xF0);
    values[0] = 3;
    values[78] = 1;
    values[80] = 0;
    return values;
}

QByteArray fileOf(const QByteArray &values)
{
    return values.toHex().toUpper();
}

QByteArray registersOf(const QJsonObject &state)
{
    QByteArray values;
    for (const QJsonValue &v : state.value(QStringLiteral("registers")).toArray())
        values.append(char(v.toInt()));
    return values;
}

} // namespace

class TestRegCtl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writeThenReadBack();
    void refusedFileSendsNothing();
    void failedReadWritesNoFile();
    void closedPipeStillWritesTheFile();
    void nameThatIsNotUtf8();
    void initialise();

private:
    // The register set, in a file of the name given, written to the simulated module.
    bool setModuleRegisters(const SimProcess &sim, const QString &name) const
    {
        const QString set = m_dir.filePath(name);
        return writeBytes(set, fileOf(registerSet())) &&
               tavikctl(sim.device(), AtRate + QStringList{"regs", "write", set}).status == 0;
    }

    QTemporaryDir m_dir;
};

void TestRegCtl::writeThenReadBack()
{
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    const QString file = m_dir.filePath(QStringLiteral("set1.hex"));
    QVERIFY(writeBytes(file, fileOf(registerSet())));

    const Run write = tavikctl(sim.device(), AtRate + QStringList{"regs", "write", file});
    QCOMPARE(write.status, 0);
    QCOMPARE(write.err, QString());

    // No --baud: the read finds the module first. "back" is saved as "back.hex".
    const QString back = m_dir.filePath(QStringLiteral("back"));
    const Run read = tavikctl(sim.device(), QStringList{"regs", "read", "-o", back});
    QCOMPARE(read.status, 0);
    QCOMPARE(fileBytes(back + QStringLiteral(".hex")), fileBytes(file));
    QVERIFY(!QFile::exists(back));
    const QStringList lines = read.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), RegisterCount);
    QCOMPARE(lines.at(0), QStringLiteral("0\tReg 01 Mode 0\t3"));
    QCOMPARE(lines.at(24), QStringLiteral("24\tColour 00 Red\t20"));
    QCOMPARE(lines.at(80), QStringLiteral("80\tTAVIK address\t0"));

    QCOMPARE(registersOf(sim.stop()), registerSet());
}

void TestRegCtl::refusedFileSendsNothing()
{
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    const QString file = m_dir.filePath(QStringLiteral("bad.hex"));
    QByteArray contents = fileOf(registerSet());
    contents.replace(2 * 50, 2, "X1");
    QVERIFY(writeBytes(file, contents));

    // Without --baud: not even the search goes out before the file is checked.
    const Run write = tavikctl(sim.device(), QStringList{"regs", "write", file});
    QCOMPARE(write.status, 2);
    QVERIFY2(write.err.contains(file) && write.err.contains(QStringLiteral("register 50")),
             qPrintable(write.err));
    const QJsonObject state = sim.stop();
    QCOMPARE(state.value(QStringLiteral("received")).toInt(), 0);
}

void TestRegCtl::failedReadWritesNoFile()
{
    // The module refuses the ACK that ends the colour run.
    SimProcess sim({QStringLiteral("--nak-at"), QStringLiteral("74")});
    QVERIFY(!sim.device().isEmpty());
    const QString out = m_dir.filePath(QStringLiteral("kept.hex"));
    QVERIFY(writeBytes(out, "an older register set"));

    const Run read = tavikctl(sim.device(), AtRate + QStringList{"regs", "read", "-o", out});
    QCOMPARE(read.status, 1);
    QCOMPARE(read.err.trimmed(), QStringLiteral("tavikctl: ") + texts::CommError);
    QCOMPARE(read.out, QString());
    QCOMPARE(fileBytes(out), QByteArray("an older register set"));
}

// regs read -o FILE | true: standard output fails once its reader has gone, but the register file
// asked for is written all the same, and the failure is told with exit status 2.
void TestRegCtl::closedPipeStillWritesTheFile()
{
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    QVERIFY(setModuleRegisters(sim, QStringLiteral("piped-set.hex")));

    const QString out = m_dir.filePath(QStringLiteral("piped.hex"));
    const ClosedPipe pipe;
    QVERIFY(pipe.valid());
    const Run read = runProgram(QStringLiteral(TAVIK_CTL_BIN),
                                QStringList{QStringLiteral("--port"), sim.device()} + AtRate +
                                    QStringList{"regs", "read", "-o", out},
                                RunSetup{{}, {}, pipe.asStandardOutput()});
    QCOMPARE(read.status, 2);
    QCOMPARE(read.err, QStringLiteral("tavikctl: cannot write standard output: Broken pipe\n"));
    QCOMPARE(fileBytes(out), fileOf(registerSet()));
}

// A Latin-1 name, not valid UTF-8: the register file goes under the very bytes given, and a file
// under the name a lossy decoding would make of them stays as it was.
void TestRegCtl::nameThatIsNotUtf8()
{
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    QVERIFY(setModuleRegisters(sim, QStringLiteral("latin1-set.hex")));

    const QByteArray dir = QFile::encodeName(m_dir.path());
    const QByteArray latin1 = dir + "/caf\xe9.hex";
    const QString replaced = m_dir.filePath(QStringLiteral("caf\uFFFD.hex"));
    QCOMPARE(QFile::encodeName(replaced), dir + "/caf\xef\xbf\xbd.hex");
    // QTemporaryDir removes names through Qt's decoding, which cannot give these bytes back.
    const auto removeLatin1 = qScopeGuard([&] { ::unlink(latin1.constData()); });
    QVERIFY(writeBytes(replaced, "an unrelated file"));

    // printf makes the byte E9 from the octal escape; QProcess could not pass it.
    const Run read = runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("\"$0\" --port \"$1\" --baud 19200 regs read -o \"$(printf '%s/caf\\351' "
                        "\"$2\")\""),
         QStringLiteral(TAVIK_CTL_BIN), sim.device(), m_dir.path()});
    QCOMPARE(read.status, 0);
    QCOMPARE(read.err, QString());
    QCOMPARE(fileBytes(replaced), QByteArray("an unrelated file"));
    QFile written;
    const int fd = ::open(latin1.constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QVERIFY(written.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(written.readAll(), fileOf(registerSet()));
}

void TestRegCtl::initialise()
{
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    const Run init = tavikctl(sim.device(), AtRate + QStringList{"init"});
    QCOMPARE(init.status, 0);
    QCOMPARE(sim.stop().value(QStringLiteral("inits")).toInt(), 1);

    SimProcess refusing({QStringLiteral("--nak-at"), QStringLiteral("1")});
    QVERIFY(!refusing.device().isEmpty());
    const Run refused = tavikctl(refusing.device(), AtRate + QStringList{"init"});
    QCOMPARE(refused.status, 1);
    QCOMPARE(refused.err.trimmed(), QStringLiteral("tavikctl: ") + texts::NoDc4);
}

QTEST_GUILESS_MAIN(TestRegCtl)
#include "tst_regctl.moc"
