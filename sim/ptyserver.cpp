#include "sim/ptyserver.h"

#include "common/systemreason.h"
#include "sim/modulemodel.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tavik::sim {

namespace {

// One byte on an 8N1 line is ten bits: start, eight data, stop.
constexpr qint64 BitsPerByte = 10;
constexpr qint64 NsPerSecond = 1'000'000'000;
constexpr qint64 NsPerMs = 1'000'000;
constexpr size_t ReadChunk = 4096;

qint64 byteNs(qint32 baud)
{
    return baud > 0 ? BitsPerByte * NsPerSecond / baud : 0;
}

qint32 speedToBaud(speed_t speed)
{
    struct Pair {
        speed_t speed;
        qint32 baud;
    };
    static constexpr Pair Speeds[] = {
        {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
        {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
        {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    for (const Pair &p : Speeds) {
        if (p.speed == speed)
            return p.baud;
    }
    return 0;
}

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), systemReason(errno));
}

} // namespace

PtyServer::PtyServer(ModuleModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    m_clock.start();
    connect(&m_processTimer, &NsTimer::timeout, this, &PtyServer::processDue);
    connect(&m_writeTimer, &NsTimer::timeout, this, &PtyServer::writeDue);
}

PtyServer::~PtyServer()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PtyServer::open(QString *error)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    const char *name = nullptr;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || !(name = ptsname(master))) {
        *error = systemError("pseudo-terminal set-up");
        ::close(master);
        return false;
    }
    const QString path = QString::fromLocal8Bit(name);
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        *error = systemError("open slave");
        ::close(master);
        return false;
    }
    // Raw until the host sets its own modes: above all no echo, which would hand the model's
    // replies straight back to it.
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);

    m_master = master;
    m_slave = slave;
    m_slavePath = path;
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyServer::readAvailable);
    return true;
}

qint32 PtyServer::hostBaud() const
{
    // On Linux the master's termios are the slave's: this is the speed the host chose.
    termios tio{};
    if (tcgetattr(m_master, &tio) != 0)
        return 0;
    speed_t speed = cfgetispeed(&tio);
    if (speed == B0)
        speed = cfgetospeed(&tio);
    return speedToBaud(speed);
}

void PtyServer::readAvailable()
{
    char buffer[ReadChunk];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            // Cannot happen while the server's own slave descriptor is open; stop listening
            // rather than spin on a dead descriptor.
            if (!m_quiet)
                std::fprintf(stderr, "tavik-sim: %s\n", qPrintable(systemError("read")));
            m_notifier->setEnabled(false);
            break;
        }
        const qint32 baud = hostBaud();
        const qint64 now = nowNs();
        for (ssize_t i = 0; i < n; ++i) {
            qint64 due = now;
            if (m_lineTiming) {
                m_rxFreeNs = std::max(m_rxFreeNs, now) + byteNs(baud);
                due = m_rxFreeNs;
            }
            m_in.push_back(Incoming{quint8(buffer[i]), baud, due});
        }
    }
    processDue();
}

void PtyServer::processDue()
{
    while (!m_in.empty() && m_in.front().dueNs <= nowNs()) {
        const Incoming in = m_in.front();
        m_in.pop_front();
        m_model.setLineBaud(in.baud);
        const QList<ReplyChunk> replies = m_model.feedChunks(in.byte);
        logNewFrames();
        if (m_model.hangupDue()) {
            hangUp();
            return;
        }
        queueReplies(replies, in.baud, in.dueNs);
    }
    if (!m_in.empty())
        arm(m_processTimer, m_in.front().dueNs);
    writeDue();
}

void PtyServer::queueReplies(const QList<ReplyChunk> &replies, qint32 baud, qint64 receivedNs)
{
    if (replies.isEmpty())
        return;
    // With line timing a reply starts when the byte that caused it was in, not when the event
    // loop got round to it.
    const qint64 base = m_lineTiming ? receivedNs : nowNs();
    qint64 ready = base + qint64(m_model.faults.delayMs) * NsPerMs;
    for (const ReplyChunk &chunk : replies) {
        ready += qint64(chunk.afterMs) * NsPerMs;
        if (!m_lineTiming) {
            // Its own write unless it is due together with the bytes before it.
            m_out.push_back(Outgoing{chunk.bytes, ready});
            continue;
        }
        // Each reply byte is on the host's side once its last bit has gone out.
        for (char c : chunk.bytes) {
            m_txFreeNs = std::max(m_txFreeNs, ready) + byteNs(baud);
            m_out.push_back(Outgoing{QByteArray(1, c), m_txFreeNs});
        }
    }
}

void PtyServer::writeDue()
{
    QByteArray chunk;
    const qint64 now = nowNs();
    while (!m_out.empty() && m_out.front().dueNs <= now) {
        chunk.append(m_out.front().bytes);
        m_out.pop_front();
    }
    // Everything due goes out in one write, so bytes meant as one chunk arrive as one.
    const char *data = chunk.constData();
    qsizetype left = chunk.size();
    while (left > 0) {
        const ssize_t n = ::write(m_master, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Nobody drains the line (no host has the port open and its queue is full).
            if (!m_quiet)
                std::fprintf(stderr, "tavik-sim: %lld reply bytes dropped\n", qlonglong(left));
            break;
        }
        data += n;
        left -= n;
        m_sent += n;
    }
    if (!m_out.empty())
        arm(m_writeTimer, m_out.front().dueNs);
}

qint64 PtyServer::queuedCount() const
{
    qint64 bytes = 0;
    for (const Outgoing &out : m_out)
        bytes += out.bytes.size();
    return bytes;
}

void PtyServer::arm(NsTimer &timer, qint64 dueNs)
{
    timer.start(dueNs - nowNs());
}

void PtyServer::hangUp()
{
    if (!m_quiet)
        std::fprintf(stderr, "tavik-sim: hanging up after %lld bytes\n",
                     qlonglong(m_model.receivedCount()));
    // Called from inside the notifier's own signal: let it go once that has returned.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    m_processTimer.stop();
    m_writeTimer.stop();
    m_in.clear();
    m_out.clear();
    ::close(m_slave);
    ::close(m_master);
    m_slave = -1;
    m_master = -1;
    Q_EMIT hungUp();
}

void PtyServer::logNewFrames()
{
    const QList<FrameRecord> &frames = m_model.frames();
    const QStringList &notes = m_model.notes();
    if (!m_quiet) {
        // What came since the last call and the logs still hold (one frame or note, as a rule).
        const qint64 newFrames =
            std::min<qint64>(m_model.frameCount() - m_loggedFrames, frames.size());
        for (qsizetype i = frames.size() - newFrames; i < frames.size(); ++i) {
            const FrameRecord &f = frames[i];
            std::fprintf(stderr, "tavik-sim: frame address %u command %u args %s replies %s%s%s\n",
                         unsigned(f.address), unsigned(f.command), f.args.toHex().constData(),
                         f.replies.toHex().constData(), f.complete ? "" : " (incomplete)",
                         f.answered ? "" : " (not addressed)");
        }
        const qint64 newNotes = std::min<qint64>(m_model.noteCount() - m_loggedNotes, notes.size());
        for (qsizetype i = notes.size() - newNotes; i < notes.size(); ++i)
            std::fprintf(stderr, "tavik-sim: %s\n", qPrintable(notes[i]));
    }
    m_loggedFrames = m_model.frameCount();
    m_loggedNotes = m_model.noteCount();
}

} // namespace tavik::sim
