#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;

namespace tavik {

// What stands at a name the user gave, looked up by the name's bytes with a symbolic link
// followed.
enum class Standing {
    Nothing,   // nothing yet, in a folder that exists
    NoFolder,  // the folder of the name does not exist, or is no folder
    File,      // a regular file
    Directory, // a directory
    Special,   // a device, a FIFO or a socket
    Unknown,   // the system would not say (a folder that may not be searched, for example)
};
Standing whatStandsAt(const QString &name);

// What writeFileWhole does with a device, a FIFO or a socket standing at the name.
enum class SpecialFiles {
    Refused,        // only a regular file, or a new one, is written
    WrittenInPlace, // opened and written as it is, never created, truncated or replaced
};

// How writing a file went.
struct FileWrite {
    enum class Result {
        Written,
        Directory,  // a directory stands at the name: refused
        Special,    // a device, a FIFO or a socket, refused as the caller asked
        Failed,     // the system refused the file, its sync or its replacing the old one
        Incomplete, // the system took only `written` of the bytes
    };
    Result result = Result::Failed;
    QString reason;     // Failed and Incomplete: the system's own reason
    qint64 written = 0; // Incomplete: the bytes that went out before the failure

    bool ok() const { return result == Result::Written; }
    // Why it was not written, as the command line tells it after "cannot write NAME: ": "it is
    // a directory", "it is a device, a FIFO or a socket", or the system's reason.
    QString why() const;
};

// Writes bytes to the file the user named, whole or not at all, under the very bytes of the name
// (encodeFileName). A regular file, or a new one, is written to a file of its own in the same
// folder, flushed to the disk and only then put in the target's place, so any failure (a short
// write, a full disk, a failed sync) leaves the old file as it was, or none, and no temporary
// file. Where the filesystem has unnamed files (O_TMPFILE) that file has no name until every byte
// is on the disk, so a kill leaves nothing behind either (but in the instant between linking it
// under a hidden name and renaming that over an existing file); elsewhere it is a hidden
// ".NAME.XXXX" that a kill before the rename leaves. An existing file keeps its mode; a new one
// gets the mode the umask leaves. A symbolic link keeps pointing at the file it names, which is the
// one replaced. A directory is always refused; a device, a FIFO or a socket as special says, opened
// without waiting (a FIFO that no program reads is refused, as openToAppend does).
FileWrite writeFileWhole(const QString &name, const QByteArray &bytes, SpecialFiles special);

// Opens the file the user named (by its bytes) into file to append to it, unbuffered, creating it
// when missing, without waiting: a FIFO that no program reads, or a device waiting for its
// carrier, is refused at once instead of holding the program. Its writes then wait as usual. On
// failure gives false and the reason ("it is a FIFO (named pipe) that no program is reading", or
// the system's own).
bool openToAppend(const QString &name, QFile &file, QString *reason);

// What a save that failed tells the user, "Cannot save "NAME": ...", with the name as shown and
// the bytes the file was to hold; empty for a file that was written.
QString saveFailure(const QString &shownName, const FileWrite &written, qint64 bytes);

} // namespace tavik
