#include "link/qtserialcontrol.h"

#include "link/portmap.h"

#include <QFileInfo>

namespace tavik {

QtSerialControl::QtSerialControl(QObject *parent)
    : SerialControl(parent)
    , m_port(this)
{
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialControl::readAllWaiting);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialControl::portError);
}

void QtSerialControl::setDevice(const QString &device)
{
    m_device = device;
}

void QtSerialControl::setPortNumber(int n)
{
    m_portNumber = n;
}

void QtSerialControl::setBaudRate(qint32 baud)
{
    m_baud = baud;
}

bool QtSerialControl::open(PortError *error)
{
    if (m_port.isOpen())
        m_port.close();
    const QString device = m_device.isEmpty() ? deviceForPort(m_portNumber) : m_device;
    if (device.isEmpty()) {
        if (error)
            *error = PortError{PortError::NotFound, QString(), QStringLiteral("not mapped")};
        return false;
    }
    m_port.setPortName(device);
    m_port.setBaudRate(m_baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (error) {
            PortError::Kind kind = PortError::Other;
            switch (m_port.error()) {
            case QSerialPort::DeviceNotFoundError:
                kind = PortError::NotFound;
                break;
            case QSerialPort::PermissionError:
                // Qt reports a port locked by another program as a permission error too.
                kind = QFileInfo(device).isReadable() && QFileInfo(device).isWritable()
                           ? PortError::Busy
                           : PortError::Permission;
                break;
            default:
                break;
            }
            *error = PortError{kind, device, m_port.errorString()};
        }
        m_port.clearError();
        return false;
    }
    m_port.setRequestToSend(true);
    m_opened = device;
    return true;
}

void QtSerialControl::close()
{
    if (m_port.isOpen()) {
        m_port.flush();
        m_port.close();
    }
}

bool QtSerialControl::isOpen() const
{
    return m_port.isOpen();
}

void QtSerialControl::clearInput()
{
    if (m_port.isOpen()) {
        m_port.clear(QSerialPort::Input);
        m_port.readAll(); // whatever Qt had already taken in
    }
}

void QtSerialControl::clearOutput()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Output);
}

void QtSerialControl::setRts(bool on)
{
    if (m_port.isOpen() && m_port.isRequestToSend() != on)
        m_port.setRequestToSend(on);
}

void QtSerialControl::writeByte(quint8 b)
{
    if (!m_port.isOpen())
        return;
    const char c = char(b);
    m_port.write(&c, 1);
    // Hand the byte to the driver now rather than when the event loop next runs.
    m_port.flush();
}

QString QtSerialControl::deviceText() const
{
    return m_port.isOpen() ? m_opened : QString();
}

void QtSerialControl::readAllWaiting()
{
    const QByteArray chunk = m_port.readAll();
    if (!chunk.isEmpty())
        Q_EMIT received(chunk);
}

void QtSerialControl::portError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        return;
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError: {
        // The device went away under us: an adapter pulled gives a resource error, a line that
        // hung up reads end-of-file, which Qt reports as a read error.
        const QString reason = m_port.errorString();
        m_port.clearError();
        if (m_port.isOpen())
            m_port.close();
        Q_EMIT lost(reason);
        return;
    }
    default:
        Q_EMIT lineEvent(int(error));
        return;
    }
}

} // namespace tavik
