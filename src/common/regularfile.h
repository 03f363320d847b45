#pragma once

#include <QString>

class QFile;

namespace tavik {

// How opening a file the user named for reading went.
struct RegularOpen {
    enum class Result {
        Opened,     // open in the QFile
        Missing,    // nothing stands at the path
        NotRegular, // a directory, FIFO, socket or device: refused before it was opened
        Failed,     // a regular file the system would not open
    };
    Result result = Result::Failed;
    // NotRegular: what stands there ("a directory", "a FIFO (named pipe)", "a socket", "a
    // character device", "a block device"); Missing and Failed: the system's reason.
    QString reason;

    bool opened() const { return result == Result::Opened; }
};

// Opens path for reading, refusing anything but a regular file (or a link to one) before it is
// opened: opening a FIFO waits for a writer that may never come, a serial device may wait for its
// carrier or act on being opened, and a directory or a socket holds no file's bytes. The opened
// descriptor is checked again, so a file swapped for something else in between is refused too.
RegularOpen openRegularFile(const QString &path, QFile &file);

} // namespace tavik
