#include "common/safefile.h"

#include "common/filenames.h"

#ifdef Q_OS_UNIX
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#endif

namespace tavik {

namespace {

FileWrite outcome(FileWrite::Result result, const QString &reason = {}, qint64 written = 0)
{
    return FileWrite{result, reason, written};
}

#ifdef Q_OS_UNIX
// The kernel gives up on a chain of symbolic links after as many.
constexpr int MaxLinks = 40;
// The temporary file is named after the target: a dot, at most this much of the target's name, a
// dot and a random suffix, within the 255 bytes a name may have.
constexpr qsizetype MaxTemporaryBase = 200;
// New temporary names tried when one is taken.
constexpr int TemporaryAttempts = 100;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileWrite failed(int error)
{
    return outcome(FileWrite::Result::Failed, systemReason(error));
}

Standing standingOf(mode_t mode)
{
    if (S_ISREG(mode))
        return Standing::File;
    if (S_ISDIR(mode))
        return Standing::Directory;
    return Standing::Special;
}

QByteArray folderOf(const QByteArray &native)
{
    const qsizetype slash = native.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : native.left(slash);
}

// The name a chain of symbolic links at native ends in, the last of which may name nothing yet;
// native itself when it is no link. A chain that does not end is left for stat to refuse.
QByteArray followLinks(QByteArray native)
{
    for (int i = 0; i < MaxLinks; ++i) {
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return native;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return native;
        target.truncate(n);
        native = target.startsWith('/') ? target : folderOf(native) + '/' + target;
    }
    return native;
}

struct WriteAll {
    qint64 written = 0;
    int error = 0; // errno of the failure, or 0
};

// Every byte to fd, across short writes and interruptions.
WriteAll writeAll(int fd, const QByteArray &bytes)
{
    WriteAll result;
    while (result.written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + result.written, size_t(bytes.size() - result.written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            result.error = n < 0 ? errno : EIO;
            break;
        }
        result.written += n;
    }
    return result;
}

// A device or a FIFO: written as it stands, neither created nor truncated.
FileWrite writeInPlace(const QByteArray &target, const QByteArray &bytes)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    const WriteAll all = writeAll(fd, bytes);
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (all.error != 0)
        return outcome(FileWrite::Result::Incomplete, systemReason(all.error), all.written);
    if (closed != 0)
        return failed(closed);
    return outcome(FileWrite::Result::Written);
}

// A new temporary file beside target, open for writing; -1 with errno when none can be made.
// Opened with O_EXCL under a fresh name rather than by mkstemp, so that the system gives a new
// file the mode the umask leaves, as it would any file the program creates.
int createTemporary(const QByteArray &target, QByteArray *temporary)
{
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1).left(MaxTemporaryBase);
    const QByteArray stem = folderOf(target) + "/." + base + '.';
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        *temporary = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd =
            ::open(temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A regular file, or a new one: the temporary file takes the bytes, reaches the disk and only
// then replaces target, in one step. On any failure it is removed and target stays as it was.
FileWrite replaceFile(const QByteArray &target, const struct stat *existing,
                      const QByteArray &bytes)
{
    QByteArray temporary;
    const int fd = createTemporary(target, &temporary);
    if (fd < 0)
        return failed(errno);
    const WriteAll all = writeAll(fd, bytes);
    int error = all.error;
    if (error == 0 && existing && ::fchmod(fd, existing->st_mode & 07777) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        if (all.error != 0)
            return outcome(FileWrite::Result::Incomplete, systemReason(error), all.written);
        return failed(error);
    }
    // The rename itself reaches the disk with the folder. The new file is in place whatever
    // this gives, so a failure here is no failure to write it.
    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return outcome(FileWrite::Result::Written);
}
#endif

} // namespace

Standing whatStandsAt(const QString &name)
{
#ifdef Q_OS_UNIX
    const QByteArray native = encodeFileName(name);
    struct stat info {};
    if (::stat(native.constData(), &info) == 0)
        return standingOf(info.st_mode);
    if (errno == ENOTDIR)
        return Standing::NoFolder;
    if (errno != ENOENT)
        return Standing::Unknown;
    const QByteArray folder = folderOf(followLinks(native));
    return ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? Standing::Nothing
                                                                           : Standing::NoFolder;
#else
    const QFileInfo info(name);
    if (info.isDir())
        return Standing::Directory;
    if (info.isFile())
        return Standing::File;
    if (info.exists())
        return Standing::Special;
    return info.absoluteDir().exists() ? Standing::Nothing : Standing::NoFolder;
#endif
}

FileWrite writeFileWhole(const QString &name, const QByteArray &bytes, SpecialFiles special)
{
#ifdef Q_OS_UNIX
    const QByteArray target = followLinks(encodeFileName(name));
    struct stat info {};
    if (::stat(target.constData(), &info) != 0)
        return errno == ENOENT ? replaceFile(target, nullptr, bytes) : failed(errno);
    const Standing standing = standingOf(info.st_mode);
    if (standing == Standing::File)
        return replaceFile(target, &info, bytes);
    if (standing == Standing::Directory)
        return outcome(FileWrite::Result::Directory);
    if (special == SpecialFiles::Refused)
        return outcome(FileWrite::Result::Special);
    return writeInPlace(target, bytes);
#else
    const QFileInfo info(name);
    if (info.isDir())
        return outcome(FileWrite::Result::Directory);
    if (info.exists() && !info.isFile()) {
        if (special == SpecialFiles::Refused)
            return outcome(FileWrite::Result::Special);
        QFile device(name);
        if (!device.open(QIODevice::WriteOnly))
            return outcome(FileWrite::Result::Failed, device.errorString());
        const qint64 written = device.write(bytes);
        if (written != bytes.size() || !device.flush())
            return outcome(FileWrite::Result::Incomplete, device.errorString(),
                           qMax<qint64>(written, 0));
        return outcome(FileWrite::Result::Written);
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return outcome(FileWrite::Result::Failed, file.errorString());
    // A disk that fills up (or a file size limit) can take part of the data and still let the
    // write succeed: the size on disk is what counts.
    file.write(bytes);
    file.flush();
    if (file.size() != bytes.size()) {
        const FileWrite incomplete =
            outcome(FileWrite::Result::Incomplete, file.errorString(), file.size());
        file.cancelWriting();
        return incomplete;
    }
    if (!file.commit())
        return outcome(FileWrite::Result::Failed, file.errorString());
    return outcome(FileWrite::Result::Written);
#endif
}

QString saveFailure(const QString &shownName, const FileWrite &written, qint64 bytes)
{
    switch (written.result) {
    case FileWrite::Result::Written:
        break;
    case FileWrite::Result::Directory:
        return QStringLiteral("Cannot save \"%1\": it is a directory, not a file.").arg(shownName);
    case FileWrite::Result::Special:
        return QStringLiteral("Cannot save \"%1\": it is a device or pipe, not a file.")
            .arg(shownName);
    case FileWrite::Result::Incomplete:
        return QStringLiteral("Cannot save \"%1\": only %2 of its %3 bytes could be written (is "
                              "the disk full?).")
            .arg(shownName)
            .arg(written.written)
            .arg(bytes);
    case FileWrite::Result::Failed:
        return QStringLiteral("Cannot save \"%1\": %2.").arg(shownName, written.reason);
    }
    return QString();
}

} // namespace tavik
