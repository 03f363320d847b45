#pragma once

#include "link/serialcontrol.h"

#include <QSerialPort>

namespace tavik {

// The serial control on a real port (or a pseudo-terminal): 8N1, no flow control, RTS on.
class QtSerialControl final : public SerialControl {
    Q_OBJECT
public:
    explicit QtSerialControl(QObject *parent = nullptr);
    // Opens this device whatever the port number, instead of the COMn mapping (deviceForPort).
    void setDevice(const QString &device);

    void setPortNumber(int n) override;
    void setBaudRate(qint32 baud) override;
    bool open(PortError *error) override;
    void close() override;
    bool isOpen() const override;
    void clearInput() override;
    void clearOutput() override;
    void setRts(bool on) override;
    void writeByte(quint8 b) override;
    QString deviceText() const override;

private:
    void readAllWaiting();
    void portError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_device; // empty: the COMn mapping
    QString m_opened; // the device the port is open on
    int m_portNumber = 1;
    qint32 m_baud = 9600;
};

} // namespace tavik
