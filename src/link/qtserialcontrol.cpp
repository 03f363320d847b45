#include "link/qtserialcontrol.h"

#include "link/portmap.h"

#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace tavik {

namespace {

// Sets or clears the driver's low-latency flag. False where the driver has no such setting.
bool setLowLatency(int fd, bool on, bool *wasOn = nullptr)
{
#ifdef Q_OS_LINUX
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return false;
    const bool before = (serial.flags & ASYNC_LOW_LATENCY) != 0;
    if (wasOn)
        *wasOn = before;
    if (before == on)
        return true;
    if (on)
        serial.flags |= ASYNC_LOW_LATENCY;
    else
        serial.flags &= ~ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
#else
    Q_UNUSED(fd);
    Q_UNUSED(on);
    Q_UNUSED(wasOn);
    return false;
#endif
}

} // namespace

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
    close();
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
    bool wasOn = false;
    m_lowLatency = setLowLatency(int(m_port.handle()), true, &wasOn);
    m_restore = m_lowLatency && !wasOn;
    return true;
}

void QtSerialControl::close()
{
    if (m_port.isOpen()) {
        m_port.flush();
        // The adapter goes back to the timer it had for the next program.
        if (m_restore)
            setLowLatency(int(m_port.handle()), false);
        m_port.close();
    }
    m_lowLatency = false;
    m_restore = false;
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
    if (!m_port.isOpen())
        return {};
    return m_lowLatency ? m_opened + QStringLiteral(", low latency") : m_opened;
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
        // Nothing to give back on a device that is gone.
        m_lowLatency = false;
        m_restore = false;
        Q_EMIT lost(reason);
        return;
    }
    default:
        Q_EMIT lineEvent(int(error));
        return;
    }
}

} // namespace tavik
