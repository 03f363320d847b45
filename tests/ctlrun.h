#pragma once

// A command-line program of the project run to its end, with what it printed and its status.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <csignal>
#include <functional>
#include <unistd.h>

namespace tavik::test {

struct Run {
    int status = -1; // -1: it did not end within the limit, did not start, or died of a signal
    QString out;
    QString err;
    QByteArray bytes; // standard output as it came, for data
};

// Far longer than any command of these tests takes; a program that blocks is stopped after it.
inline constexpr std::chrono::seconds RunLimit{30};

// A time in the milliseconds that QProcess's and QTest's waits take.
inline int ms(std::chrono::milliseconds time)
{
    return int(time.count());
}

// What a run needs beyond its arguments.
struct RunSetup {
    QByteArray input;   // standard input
    QString outputFile; // when not empty, standard output goes to this file
    // Run in the child between fork and exec, after the standard streams are set up: only calls
    // a signal handler may make (dup2, close, setrlimit, signal).
    std::function<void()> inChild;
};

inline Run runProgram(const QString &program, const QStringList &arguments, const RunSetup &setup)
{
    QProcess process;
    if (!setup.outputFile.isEmpty())
        process.setStandardOutputFile(setup.outputFile);
    if (setup.inChild)
        process.setChildProcessModifier(setup.inChild);

    process.start(program, arguments);
    process.write(setup.input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(ms(RunLimit))) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.bytes = process.readAllStandardOutput();
    run.out = QString::fromLocal8Bit(run.bytes);
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

inline Run runProgram(const QString &program, const QStringList &arguments,
                      const QByteArray &input = {})
{
    return runProgram(program, arguments, RunSetup{input, {}, {}});
}

// tavikctl on the given port (a device path).
inline Run tavikctlOn(const QString &device, const QStringList &arguments,
                      const QByteArray &input = {})
{
    return runProgram(QStringLiteral(TAVIK_CTL_BIN),
                      QStringList{QStringLiteral("--port"), device} + arguments, input);
}

// The names by which -o means standard output, as rows of a column "output" of a test's data.
inline void standardOutputRows()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("-o -") << "-";
    QTest::newRow("-o /dev/stdout") << "/dev/stdout";
}

// A pipe whose reader has gone, as in "tavikctl ... | true" once true has ended, for a child's
// standard output; SIGPIPE at its default in the child, as a shell leaves it.
class ClosedPipe {
public:
    ClosedPipe()
    {
        int ends[2] = {-1, -1};
        if (::pipe(ends) == 0) {
            ::close(ends[0]);
            m_writer = ends[1];
        }
    }
    ~ClosedPipe()
    {
        if (m_writer >= 0)
            ::close(m_writer);
    }
    ClosedPipe(const ClosedPipe &) = delete;
    ClosedPipe &operator=(const ClosedPipe &) = delete;

    bool valid() const { return m_writer >= 0; }
    std::function<void()> asStandardOutput() const
    {
        const int writer = m_writer;
        return [writer] {
            ::dup2(writer, STDOUT_FILENO);
            std::signal(SIGPIPE, SIG_DFL);
        };
    }

private:
    int m_writer = -1;
};

} // namespace tavik::test
