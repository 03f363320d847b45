#pragma once

// A command-line program of the project run to its end, with what it printed and its status.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>

namespace tavik::test {

struct Run {
    int status = -1; // -1: it did not end within the limit, or did not start
    QString out;
    QString err;
};

// Far longer than any command of these tests takes; a program that blocks is stopped after it.
inline constexpr std::chrono::seconds RunLimit{30};

inline Run runProgram(const QString &program, const QStringList &arguments,
                      const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(int(std::chrono::milliseconds(RunLimit).count()))) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// tavikctl on the given port (a device path).
inline Run tavikctlOn(const QString &device, const QStringList &arguments,
                      const QByteArray &input = {})
{
    return runProgram(QStringLiteral(TAVIK_CTL_BIN),
                      QStringList{QStringLiteral("--port"), device} + arguments, input);
}

} // namespace tavik::test
