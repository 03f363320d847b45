/*
 * Stands in for a serial port in process: bytes written on an open port are logged and fed to the
 * ModuleModel on the chosen port, and its replies are queued with due times. A single-shot timer
 * later hands everything due to the host in one received() signal. send never lets a chunk fall
 * due before the one queued ahead of it, so m_flight stays in due order. open reads the port
 * number and baud set before it, and m_generation lets clearInput or close cancel a pending
 * hang-up.
 */
#include "sim/simserialcontrol.h"

#include <algorithm>

namespace tavik::sim {

SimSerialControl::SimSerialControl(QObject *parent)
    : SerialControl(parent)
{
    m_clock.start();
    // arrive rearms this timer for the next queued chunk, so one pending timeout serves the whole
    // queue.
    m_arrival.setSingleShot(true);
    connect(&m_arrival, &QTimer::timeout, this, &SimSerialControl::arrive);
}

SimSerialControl::~SimSerialControl() = default;

void SimSerialControl::setAbsent(int port)
{
    m_ports[port] = Port{};
}

void SimSerialControl::setEmpty(int port)
{
    m_ports[port] = Port{Kind::Empty, nullptr};
}

ModuleModel &SimSerialControl::attachModule(int port)
{
    m_ports[port] = Port{Kind::Module, std::make_unique<ModuleModel>()};
    return *m_ports[port].model;
}

ModuleModel *SimSerialControl::module(int port) const
{
    // Slot 0 of m_ports is never used; out-of-range numbers give null instead of indexing past the
    // array.
    return (port >= 1 && port <= 4) ? m_ports[port].model.get() : nullptr;
}

void SimSerialControl::setPortNumber(int n)
{
    m_port = n;
}

void SimSerialControl::setBaudRate(qint32 baud)
{
    m_baud = baud;
}

bool SimSerialControl::open(PortError *error)
{
    if (m_open)
        close();
    // An empty port passes this check but has no model, so what is written to it gets no reply.
    if (m_port < 1 || m_port > 4 || m_ports[m_port].kind == Kind::Absent) {
        if (error)
            *error = PortError{PortError::NotFound, QString(), QStringLiteral("no such port")};
        return false;
    }
    m_open = true;
    ++m_openCount;
    if (ModuleModel *model = m_ports[m_port].model.get())
        model->setLineBaud(m_baud);
    return true;
}

void SimSerialControl::close()
{
    m_open = false;
    m_rts = false;
    m_flight.clear();
    m_arrival.stop();
    // A hang-up scheduled before this point sees the changed generation and does nothing.
    ++m_generation;
}

void SimSerialControl::clearInput()
{
    // Records how many bytes had been written when input was dropped, e.g. 5 after five bytes.
    m_inputClears.append(m_wire.size());
    // What has arrived is dropped; a reply the module has not sent yet is still to come.
    const qint64 now = m_clock.elapsed();
    while (!m_flight.empty() && m_flight.front().dueMs <= now)
        m_flight.pop_front();
    ++m_generation;
}

void SimSerialControl::writeByte(quint8 b)
{
    if (!m_open)
        return;
    m_wire.append(char(b));
    ModuleModel *model = m_ports[m_port].model.get();
    if (!model)
        return;
    const QList<ReplyChunk> replies = model->feedChunks(b);
    // On a hang-up, the replies to this byte are dropped.
    if (model->hangupDue()) {
        unplug();
        return;
    }
    // Gaps add up: with delayMs 10 and afterMs 0 then 5, the chunks fall due at now+10 and now+15.
    qint64 due = m_clock.elapsed() + model->faults.delayMs;
    for (const ReplyChunk &chunk : replies) {
        due += chunk.afterMs;
        send(chunk.bytes, due);
    }
}

void SimSerialControl::inject(const QByteArray &chunk)
{
    // A closed port hears nothing.
    if (!m_open)
        return;
    send(chunk, m_clock.elapsed());
}

void SimSerialControl::injectLineEvent(int kind)
{
    QTimer::singleShot(0, this, [this, kind] { Q_EMIT lineEvent(kind); });
}

void SimSerialControl::unplug()
{
    const quint64 generation = ++m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation || !m_open)
            return;
        close();
        Q_EMIT lost(QStringLiteral("the simulated line hung up"));
    });
}

void SimSerialControl::send(const QByteArray &bytes, qint64 dueMs)
{
    if (!m_flight.empty())
        dueMs = std::max(dueMs, m_flight.back().dueMs);
    m_flight.push_back(InFlight{bytes, dueMs});
    // Every reply reaches the host through the event loop, as a real port's would.
    if (m_flight.size() == 1)
        m_arrival.start(int(std::max<qint64>(dueMs - m_clock.elapsed(), 0)));
}

void SimSerialControl::arrive()
{
    // Everything due by now comes as one chunk, as a port reads what has gathered.
    QByteArray chunk;
    const qint64 now = m_clock.elapsed();
    while (!m_flight.empty() && m_flight.front().dueMs <= now) {
        chunk.append(m_flight.front().bytes);
        m_flight.pop_front();
    }
    if (!m_flight.empty())
        m_arrival.start(int(std::max<qint64>(m_flight.front().dueMs - now, 0)));
    if (!chunk.isEmpty())
        Q_EMIT received(chunk);
}

} // namespace tavik::sim
