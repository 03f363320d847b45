#pragma once

#include "link/frameparser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

class QIODevice;

namespace tavik {

// A trace of the serial line for a user to attach to a bug report: every byte in each direction,
// one line per frame (or the part of a frame sent before a wait) and one per reply, each with the
// time since the trace began from a monotonic clock, the bytes as they went over the wire and
// what they mean. A reply line gives its delay: the time from the last byte sent to its arrival,
// where a USB adapter's latency timer shows.
//
//     0.000412  -  open COM1 (/dev/ttyUSB0, low latency) at 19200 baud
//     0.000530  >  02 00 13 03 00 03 00 00 03 03  STX, address 0, CMD_MEMADDR 03 03 00, end pair
//     0.001702  <  06  ACK after 1.162 ms
//     5.001790  !  no reply within 5000 ms
//
// The link feeds it (Link::setTrace); without a trace the link does no work for it at all.
class WireTrace {
public:
    // Lines go to out, which must stay open as long as the trace lives.
    explicit WireTrace(QIODevice *out);
    ~WireTrace();
    WireTrace(const WireTrace &) = delete;
    WireTrace &operator=(const WireTrace &) = delete;

    // A trace appended to the file at path, headed by a line naming the program and the wall-clock
    // time; empty, with the reason in error, when the file cannot be opened or its heading cannot
    // be written (a full disk, /dev/full), so that a trace that would stay empty is refused before
    // anything is sent. The file is opened without waiting: a FIFO that no program reads is
    // refused, not waited on.
    static std::unique_ptr<WireTrace> appendTo(const QString &path, QString *error);

    // Called once, with the system's reason, when a line cannot be written (the disk filled up,
    // the FIFO's reader went away). The trace writes nothing more after it; the exchange goes on.
    void onWriteFailure(std::function<void(const QString &reason)> report);
    bool failed() const { return m_failed; }

    // The port: opened on a device at a rate, or not; closed; lost under a running exchange.
    void opened(int commport, const QString &device, qint32 baud);
    void openFailed(int commport, const QString &reason);
    void closed();
    void lost(const QString &reason);

    // One byte the host wrote.
    void sent(quint8 byte);

    // The reply wait: begun, its reply taken, or given up (time-out, port closed, aborted).
    void waiting();
    void taken(quint8 reply);
    void timedOut(std::chrono::milliseconds wait);
    void noReply(const QString &why);

    // A chunk of bytes arrived; a stored chunk was discarded unread.
    void received(const QByteArray &chunk);
    void discarded(const QByteArray &chunk);

private:
    void line(char direction, const QString &text, qint64 at = -1);
    bool write(const QByteArray &bytes);
    void endSentLine();
    void decode(quint8 byte);
    void flushArguments();
    QString replyMeaning(quint8 byte) const;
    QString stamp(qint64 nanoseconds) const;

    std::unique_ptr<QIODevice> m_owned;
    QIODevice *m_out;
    QElapsedTimer m_clock;
    std::function<void(const QString &)> m_failureReport;
    bool m_failed = false;

    FrameParser m_parser;       // the host's frames as the module parses them
    bool m_commandLast = false; // the command is the line's last word: its arguments join it
    QByteArray m_sentBytes;     // wire bytes of the line being built
    qint64 m_sentAt = 0;        // when its first byte went out
    qint64 m_lastSentAt = -1;   // when the last byte went out; the reply delays count from there
    QStringList m_meaning;      // what the line's bytes mean, so far
    QByteArray m_arguments;     // unescaped arguments not yet put into m_meaning
    bool m_escapedArgument = false; // one of them was a 3 sent as 3 0
    bool m_waiting = false;
    bool m_storedUnasked = false; // a chunk came while no wait ran
};

} // namespace tavik
