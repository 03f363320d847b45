#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <deque>

#include "sim/nstimer.h"

class QSocketNotifier;

namespace tavik::sim {

class ModuleModel;
struct ReplyChunk;

// Serves a ModuleModel on the master side of a pseudo-terminal. The host opens the slave device
// as it would a serial port; the speed it sets there is what the model hears the line at.
//
// The server keeps a slave descriptor of its own open, so the master never reads end-of-file
// when the host closes its port, and the next host can open it again. A hang-up closes both
// descriptors, and the host sees its line drop.
class PtyServer : public QObject {
    Q_OBJECT
public:
    explicit PtyServer(ModuleModel &model, QObject *parent = nullptr);
    ~PtyServer() override;

    // Emulated line timing: every byte takes 10/baud seconds on the wire in each direction.
    void setLineTiming(bool on) { m_lineTiming = on; }
    // Received frames, and the model's notes, are logged on standard error unless quiet.
    void setQuiet(bool quiet) { m_quiet = quiet; }

    // Opens the pseudo-terminal and starts serving; false with a reason on failure.
    bool open(QString *error);
    QString slavePath() const { return m_slavePath; }
    bool isOpen() const { return m_master >= 0; }
    // Reply bytes written to the line so far (a late reply counts once it has gone out), and
    // reply bytes waiting for their time.
    qint64 sentCount() const { return m_sent; }
    qint64 queuedCount() const;

Q_SIGNALS:
    void hungUp();

private:
    struct Incoming {
        quint8 byte;
        qint32 baud;  // the host's speed when the byte was read
        qint64 dueNs; // when its last bit is in
    };
    struct Outgoing {
        QByteArray bytes;
        qint64 dueNs; // not written before this
    };

    void readAvailable();
    void processDue();
    void writeDue();
    void queueReplies(const QList<ReplyChunk> &replies, qint32 baud, qint64 receivedNs);
    void hangUp();
    void logNewFrames();
    void arm(NsTimer &timer, qint64 dueNs);
    qint32 hostBaud() const;
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }

    ModuleModel &m_model;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    bool m_lineTiming = false;
    bool m_quiet = false;

    QElapsedTimer m_clock;
    NsTimer m_processTimer;
    NsTimer m_writeTimer;
    std::deque<Incoming> m_in;
    std::deque<Outgoing> m_out;
    qint64 m_rxFreeNs = 0; // when the receiving wire is free for the next byte
    qint64 m_txFreeNs = 0; // the same for the sending wire
    qint64 m_sent = 0;
    qint64 m_loggedFrames = 0; // frames and notes of the model printed so far
    qint64 m_loggedNotes = 0;
};

} // namespace tavik::sim
