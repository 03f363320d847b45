#include "link/link.h"

#include "common/leadingnumber.h"
#include "link/timing.h"
#include "link/wiretrace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace tavik {

namespace {

// Used when no window is attached: address 0, main window visible.
class DefaultHost final : public LinkHost {
public:
    QString addressText() const override { return QStringLiteral("0"); }
    bool mainWindowVisible() const override { return true; }
};

DefaultHost defaultHost;

} // namespace

Link::Link(QObject *parent)
    : QObject(parent)
    , m_host(&defaultHost)
    , m_replyTimeout(ReplyTimeout)
    , m_searchReplyTimeout(SearchReplyTimeout)
{
}

Link::~Link()
{
    endWaits();
}

void Link::setControl(SerialControl *control)
{
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    attach(control);
}

void Link::setControlProvider(std::function<SerialControl *()> provider)
{
    m_provider = std::move(provider);
}

void Link::attach(SerialControl *control)
{
    m_control = control;
    if (!control)
        return;
    connect(control, &SerialControl::received, this, &Link::OnComm);
    connect(control, &SerialControl::lost, this, &Link::portLost);
}

SerialControl *Link::control()
{
    if (!m_control && m_provider) {
        // The provider may itself call setControl (the main window's creation does).
        SerialControl *provided = m_provider();
        if (!m_control)
            attach(provided);
    }
    return m_control;
}

bool Link::portOpen() const
{
    return m_control && m_control->isOpen();
}

void Link::setHost(LinkHost *host)
{
    m_host = host ? host : &defaultHost;
}

void Link::setTrace(std::unique_ptr<WireTrace> trace)
{
    m_trace = std::move(trace);
}

void Link::put(SerialControl *control, quint8 b)
{
    control->writeByte(b);
    if (m_trace)
        m_trace->sent(b);
}

void Link::setReplyTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds hidden)
{
    m_replyTimeout = normal;
    m_searchReplyTimeout = hidden;
}

std::optional<quint8> Link::addressByte() const
{
    const auto v = readWhole(m_host->addressText(), 0, MaxModuleAddress);
    if (!v)
        return std::nullopt;
    return quint8(*v);
}

void Link::sendetx()
{
    if (SerialControl *c = control()) {
        put(c, ETX);
        put(c, ETX);
    }
}

void Link::sendstx()
{
    SerialControl *c = control();
    if (!c)
        return;
    c->setRts(true);
    sendbyte(STX);
    // Read afresh for every frame. A box edited out of range while an exchange runs keeps the
    // byte that the last frame carried; exchanges refuse out-of-range values before they start.
    if (const auto a = addressByte())
        m_lastAddress = *a;
    put(c, m_lastAddress);
}

void Link::sendbyte(quint8 b)
{
    SerialControl *c = control();
    if (!c)
        return;
    put(c, b);
    if (b == ETX)
        put(c, FILL);
}

void Link::sendcommand(quint8 command, bool leadPair)
{
    if (leadPair)
        sendetx();
    sendstx();
    sendbyte(command);
}

void Link::sendaddress(AddressCommand command, quint32 address, bool leadPair)
{
    sendcommand(command.code(), leadPair);
    for (char b : le24(address))
        sendbyte(quint8(b));
    sendetx();
}

bool Link::setupport(PortError *error)
{
    SerialControl *c = control();
    if (!c) {
        if (error)
            *error = PortError{PortError::Other, QString(), QStringLiteral("no serial control")};
        return false;
    }
    if (c->isOpen()) {
        c->close();
        if (m_trace)
            m_trace->closed();
    }
    // A chunk stored since the last wait (a reply that came after its step had timed out, or a
    // stray byte on a port left open) belongs to no step of the operation now starting.
    if (gotreply && m_trace)
        m_trace->discarded(inbuffer);
    gotreply = false;
    c->setBaudRate(baudrate);
    PortError failure;
    if (!c->open(&failure)) {
        if (m_trace)
            m_trace->openFailed(commport, failure.reason);
        if (error)
            *error = failure;
        return false;
    }
    c->clearInput();
    c->clearOutput();
    if (m_trace)
        m_trace->opened(commport, c->deviceText(), baudrate);
    return true;
}

void Link::closeport()
{
    if (m_control && m_control->isOpen()) {
        m_control->close();
        if (m_trace)
            m_trace->closed();
    }
}

void Link::OnComm(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    if (m_trace)
        m_trace->received(chunk);
    inbuffer = chunk;
    gotreply = true;
    Q_EMIT chunkStored();
}

quint8 Link::getreply()
{
    return waitreply().value_or(NOREPLY);
}

std::optional<quint8> Link::waitreply()
{
    QElapsedTimer clock;
    clock.start();
    if (m_trace)
        m_trace->waiting();
    for (;;) {
        // Let whatever is pending run once: the received notification may be among it.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (gotreply) {
            gotreply = false;
            const quint8 reply = quint8(inbuffer.at(0));
            // Bytes after the first of the chunk, and bytes queued since, are not replies.
            if (portOpen())
                m_control->clearInput();
            if (m_trace)
                m_trace->taken(reply);
            return reply;
        }
        if (m_aborted || !portOpen()) {
            if (m_trace)
                m_trace->noReply(m_aborted ? QStringLiteral("the exchange was aborted")
                                           : QStringLiteral("the port is closed"));
            return std::nullopt;
        }

        const auto limit = m_host->mainWindowVisible() ? m_replyTimeout : m_searchReplyTimeout;
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds::zero()) {
            if (m_trace)
                m_trace->timedOut(limit);
            return std::nullopt;
        }

        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &Link::chunkStored, &loop, &QEventLoop::quit);
        deadline.start(left);
        m_waits.append(&loop);
        loop.exec();
        m_waits.removeOne(&loop);
    }
}

bool Link::sendpaced(const QByteArray &data, const std::function<void(qint64)> &after)
{
    int counter = 0;
    for (qint64 i = 0; i < data.size(); ++i) {
        sendbyte(quint8(data.at(i)));
        // The DC4 for a complete group of 64 is taken one byte later, after the first byte of
        // the next group has gone out.
        if (counter == PaceBlock) {
            counter = 0;
            if (getreply() != DC4)
                return false;
        }
        if (after)
            after(i);
        ++counter;
    }
    if (counter == PaceBlock) {
        if (getreply() != DC4)
            return false;
    }
    return true;
}

void Link::abort()
{
    m_aborted = true;
    endWaits();
    closeport();
}

void Link::endWaits()
{
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
}

void Link::portLost(const QString &reason)
{
    if (m_trace)
        m_trace->lost(reason);
    // The control has closed itself; the running wait ends now as "no reply".
    endWaits();
    closeport();
}

QString Link::openErrorText(int portNumber, const PortError &error)
{
    const QString port = QStringLiteral("COM%1").arg(portNumber);
    const QString where =
        error.device.isEmpty() ? port : QStringLiteral("%1 (%2)").arg(port, error.device);
    switch (error.kind) {
    case PortError::NotFound:
        if (error.device.isEmpty())
            return QStringLiteral("Cannot open %1: no serial port is mapped to it.").arg(port);
        return QStringLiteral("Cannot open %1: the port does not exist.").arg(where);
    case PortError::Busy:
        return QStringLiteral("Cannot open %1: the port is in use by another program.").arg(where);
    case PortError::Permission:
#ifdef Q_OS_LINUX
        return QStringLiteral("Cannot open %1: permission denied. Your user must be in the "
                              "\"dialout\" group (sudo usermod -aG dialout $USER, then log in "
                              "again).")
            .arg(where);
#else
        return QStringLiteral("Cannot open %1: permission denied.").arg(where);
#endif
    case PortError::None:
    case PortError::Other:
        break;
    }
    return QStringLiteral("Cannot open %1: %2").arg(where, error.reason);
}

} // namespace tavik
