#include "common/regularfile.h"

#include "common/filenames.h"
#include "common/systemreason.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavik {

namespace {

RegularOpen outcome(RegularOpen::Result result, const QString &reason = {})
{
    return RegularOpen{result, reason};
}

#ifdef Q_OS_UNIX
QString fileKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO (named pipe)");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    return QStringLiteral("not a regular file");
}

RegularOpen systemFailure(int error)
{
    return outcome(error == ENOENT ? RegularOpen::Result::Missing : RegularOpen::Result::Failed,
                   systemReason(error));
}
#endif

} // namespace

RegularOpen openRegularFile(const QString &path, QFile &file)
{
#ifdef Q_OS_UNIX
    const QByteArray native = encodeFileName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return systemFailure(errno);
    if (!S_ISREG(info.st_mode))
        return outcome(RegularOpen::Result::NotRegular, fileKind(info.st_mode));
    // Non-blocking and without taking a controlling terminal, in case the path changed kind
    // since the check above.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return systemFailure(errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return outcome(RegularOpen::Result::NotRegular, fileKind(info.st_mode));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return outcome(RegularOpen::Result::Failed, file.errorString());
    }
#else
    const QFileInfo info(path);
    if (!info.exists())
        return outcome(RegularOpen::Result::Missing, QStringLiteral("there is no such file"));
    if (!info.isFile())
        return outcome(RegularOpen::Result::NotRegular, info.isDir()
                                                            ? QStringLiteral("a directory")
                                                            : QStringLiteral("not a regular file"));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return outcome(RegularOpen::Result::Failed, file.errorString());
#endif
    return outcome(RegularOpen::Result::Opened);
}

} // namespace tavik
