#include "cli/ctl.h"

#include "common/safefile.h"
#include "image/bmploader.h"

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavik {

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

void CtlReporter::message(const QString &text)
{
    err() << text << Qt::endl;
}

std::optional<BmpImage> loadBitmap(const QString &path)
{
    LoadResult loaded = loadBmp(path);
    if (!loaded.ok())
        err() << loaded.error << Qt::endl;
    return std::move(loaded.image);
}

bool writeOutputFile(const QString &name, const QByteArray &bytes)
{
    const FileWrite written = writeFileWhole(name, bytes, SpecialFiles::WrittenInPlace);
    if (written.ok())
        return true;
    const QString why = written.result == FileWrite::Result::Directory
                            ? QStringLiteral("it is a directory")
                            : written.reason;
    err() << "tavikctl: cannot write " << QDir::toNativeSeparators(name) << ": " << why << Qt::endl;
    return false;
}

int finishOutput(int status)
{
    out().flush();
    QString reason;
    if (out().status() != QTextStream::Ok) {
        reason = out().device()->errorString();
    } else if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        return status;
    }
    err() << "tavikctl: cannot write standard output: " << reason << Qt::endl;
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
