#include "common/safefile.h"

#include "common/filenames.h"
#include "common/systemreason.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDir>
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

// Opens native with flags and O_NONBLOCK, so that neither a FIFO without a reader nor a device
// waiting for its carrier can hold the program, then takes O_NONBLOCK off again, for writes that
// wait as usual. -1 with errno when the system refuses it, ENXIO for a FIFO that no program reads.
int openWithoutWaiting(const QByteArray &native, int flags)
{
    const int fd = ::open(native.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Why native could not be opened, after openWithoutWaiting gave error.
QString openReason(const QByteArray &native, int error)
{
    struct stat info {};
    if (error == ENXIO && ::stat(native.constData(), &info) == 0 && S_ISFIFO(info.st_mode))
        return QStringLiteral("it is a FIFO (named pipe) that no program is reading");
    return systemReason(error);
}

// A device or a FIFO: written as it stands, neither created nor truncated.
FileWrite writeInPlace(const QByteArray &target, const QByteArray &bytes)
{
    const int fd = openWithoutWaiting(target, O_WRONLY);
    if (fd < 0)
        return outcome(FileWrite::Result::Failed, openReason(target, errno));
    const WriteAll all = writeAll(fd, bytes);
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (all.error != 0)
        return outcome(FileWrite::Result::Incomplete, systemReason(all.error), all.written);
    if (closed != 0)
        return failed(closed);
    return outcome(FileWrite::Result::Written);
}

// The start of a temporary name beside target: a dot, the target's name (cut short) and a dot.
QByteArray temporaryStem(const QByteArray &target)
{
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1).left(MaxTemporaryBase);
    return folderOf(target) + "/." + base + '.';
}

QByteArray randomSuffix()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// A new temporary file beside target, open for writing; -1 with errno when none can be made.
// Opened with O_EXCL under a fresh name rather than by mkstemp, so that the system gives a new
// file the mode the umask leaves, as it would any file the program creates.
int createTemporary(const QByteArray &target, QByteArray *temporary)
{
    const QByteArray stem = temporaryStem(target);
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        *temporary = stem + randomSuffix();
        const int fd =
            ::open(temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The bytes into the new file fd, with the old file's mode, and on to the disk; errno of the
// first failure, or 0. The file is not closed.
struct Filled {
    WriteAll all;
    int error = 0;
};

Filled fill(int fd, const struct stat *existing, const QByteArray &bytes)
{
    Filled filled{writeAll(fd, bytes), 0};
    filled.error = filled.all.error;
    if (filled.error == 0 && existing && ::fchmod(fd, existing->st_mode & 07777) != 0)
        filled.error = errno;
    if (filled.error == 0 && ::fsync(fd) != 0)
        filled.error = errno;
    return filled;
}

FileWrite failure(const Filled &filled, int error)
{
    if (filled.all.error != 0)
        return outcome(FileWrite::Result::Incomplete, systemReason(error), filled.all.written);
    return failed(error);
}

// The rename reaches the disk with the folder. The new file is in place whatever this gives, so
// a failure here is no failure to write it.
FileWrite committed(const QByteArray &target)
{
    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return outcome(FileWrite::Result::Written);
}

// Gives the unnamed file fd the name target: directly when nothing stands there, else under a
// temporary name beside it, made only now that every byte is on the disk, renamed over target.
// errno of the failure, or 0.
int linkUnnamed(int fd, const QByteArray &target)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    const QByteArray stem = temporaryStem(target);
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        const QByteArray temporary = stem + randomSuffix();
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(),
                     AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::rename(temporary.constData(), target.constData()) == 0)
            return 0;
        const int error = errno;
        ::unlink(temporary.constData());
        return error;
    }
    return EEXIST;
}

// Where the filesystem has unnamed files (O_TMPFILE): the bytes go into one in target's folder
// and it is linked in only once they are on the disk, so a kill at any point before leaves
// nothing behind. Empty when the filesystem has none, or /proc is missing to link one.
std::optional<FileWrite> replaceThroughUnnamed(const QByteArray &target,
                                               const struct stat *existing, const QByteArray &bytes)
{
#ifdef O_TMPFILE
    const int fd = ::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return std::nullopt;
        return failed(errno);
    }
    const Filled filled = fill(fd, existing, bytes);
    int error = filled.error;
    if (error == 0)
        error = linkUnnamed(fd, target);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == ENOENT && filled.error == 0)
        return std::nullopt;
    if (error != 0)
        return failure(filled, error);
    return committed(target);
#else
    Q_UNUSED(target);
    Q_UNUSED(existing);
    Q_UNUSED(bytes);
    return std::nullopt;
#endif
}

// A regular file, or a new one: the bytes reach the disk in a file of their own, which then
// replaces target in one step. On any failure target stays as it was and no file is left.
FileWrite replaceFile(const QByteArray &target, const struct stat *existing,
                      const QByteArray &bytes)
{
    if (const std::optional<FileWrite> done = replaceThroughUnnamed(target, existing, bytes))
        return *done;
    // Elsewhere a named temporary file beside target, removed on failure.
    QByteArray temporary;
    const int fd = createTemporary(target, &temporary);
    if (fd < 0)
        return failed(errno);
    const Filled filled = fill(fd, existing, bytes);
    int error = filled.error;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return failure(filled, error);
    }
    return committed(target);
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
    // What stands there is asked of the system, which follows every link, those of /proc/self/fd
    // to a pipe or a socket too; only a file to replace is looked for at the end of the links.
    const QByteArray native = encodeFileName(name);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT ? replaceFile(followLinks(native), nullptr, bytes) : failed(errno);
    const Standing standing = standingOf(info.st_mode);
    if (standing == Standing::File)
        return replaceFile(followLinks(native), &info, bytes);
    if (standing == Standing::Directory)
        return outcome(FileWrite::Result::Directory);
    if (special == SpecialFiles::Refused)
        return outcome(FileWrite::Result::Special);
    return writeInPlace(native, bytes);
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

bool openToAppend(const QString &name, QFile &file, QString *reason)
{
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
#ifdef Q_OS_UNIX
    const QByteArray native = encodeFileName(name);
    const int fd = openWithoutWaiting(native, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) {
        if (reason)
            *reason = openReason(native, errno);
        return false;
    }
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
#else
    file.setFileName(name);
    if (file.open(mode))
        return true;
#endif
    if (reason)
        *reason = file.errorString();
    return false;
}

QString FileWrite::why() const
{
    switch (result) {
    case Result::Directory:
        return QStringLiteral("it is a directory");
    case Result::Special:
        return QStringLiteral("it is a device, a FIFO or a socket");
    default:
        return reason;
    }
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
