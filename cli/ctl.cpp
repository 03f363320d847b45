#include "cli/ctl.h"

#include "common/filenames.h"
#include "common/safefile.h"
#include "common/systemreason.h"
#include "image/bmploader.h"

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace tavik {

namespace {

bool failedOnTheWay = false;

void cannotWriteStandardOutput(const QString &reason)
{
    messageLine() << "cannot write standard output: " << reason << Qt::endl;
}

} // namespace

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QTextStream &messageLine()
{
    return err() << "tavikctl: ";
}

int refuse(const QString &why)
{
    messageLine() << why << Qt::endl;
    return ExitUsage;
}

void CtlReporter::message(const QString &text)
{
    messageLine() << text << Qt::endl;
}

std::optional<BmpImage> loadBitmap(const QString &path)
{
    LoadResult loaded = loadBmp(path);
    if (!loaded.ok())
        messageLine() << loaded.error << Qt::endl;
    return std::move(loaded.image);
}

bool isStandardOutput(const QString &name)
{
    if (name == QLatin1String("-"))
        return true;
    struct stat named {};
    struct stat standard {};
    return ::stat(encodeFileName(name).constData(), &named) == 0 &&
           ::fstat(fileno(stdout), &standard) == 0 && named.st_dev == standard.st_dev &&
           named.st_ino == standard.st_ino;
}

QTextStream &summaryStream(bool dataOnStandardOutput)
{
    return dataOnStandardOutput ? err() : out();
}

bool writeOutputFile(const QString &name, const QByteArray &bytes)
{
    // Standard output by any name is written as standard output, where it stands, so that what
    // the command prints later follows the data.
    if (isStandardOutput(name)) {
        out().flush();
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) ==
                size_t(bytes.size()) &&
            std::fflush(stdout) == 0)
            return true;
        cannotWriteStandardOutput(systemReason(errno));
        // Told once: the end of the command does not tell it again.
        std::clearerr(stdout);
        return false;
    }
    const FileWrite written = writeFileWhole(name, bytes, SpecialFiles::WrittenInPlace);
    if (written.ok())
        return true;
    messageLine() << "cannot write " << QDir::toNativeSeparators(name) << ": " << written.why()
                  << Qt::endl;
    return false;
}

void outputFailed()
{
    failedOnTheWay = true;
}

int finishOutput(int status)
{
    out().flush();
    QString reason;
    if (out().status() != QTextStream::Ok) {
        reason = out().device()->errorString();
    } else if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        reason = systemReason(errno);
    } else {
        return status == ExitOk && failedOnTheWay ? ExitUsage : status;
    }
    cannotWriteStandardOutput(reason);
    return status == ExitOk ? ExitUsage : status;
}

int outcomeStatus(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return ExitOk;
    case Outcome::NotStarted:
        return ExitUsage;
    case Outcome::Failed:
        break;
    }
    return ExitModule;
}

} // namespace tavik
