#include "sim/simserialcontrol.h"

#include <QTimer>

namespace tavik::sim {

SimSerialControl::SimSerialControl(QObject *parent)
    : SerialControl(parent)
{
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
    m_pending.clear();
    ++m_generation;
}

void SimSerialControl::clearInput()
{
    m_inputClears.append(m_wire.size());
    m_pending.clear();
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
    const QByteArray replies = model->feed(b);
    if (model->hangupDue()) {
        unplug();
        return;
    }
    if (replies.isEmpty())
        return;
    m_pending.append(replies);
    scheduleDelivery(model->faults.delayMs);
}

void SimSerialControl::inject(const QByteArray &chunk)
{
    // A closed port hears nothing.
    if (!m_open)
        return;
    m_pending.append(chunk);
    scheduleDelivery(0);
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

void SimSerialControl::scheduleDelivery(int delayMs)
{
    // Every reply reaches the host through the event loop, as a real port's would.
    const quint64 generation = m_generation;
    QTimer::singleShot(delayMs, this, [this, generation] {
        if (generation == m_generation)
            deliver();
    });
}

void SimSerialControl::deliver()
{
    if (m_pending.isEmpty())
        return;
    const QByteArray chunk = m_pending;
    m_pending.clear();
    Q_EMIT received(chunk);
}

} // namespace tavik::sim
