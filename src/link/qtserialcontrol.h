#pragma once

#include "link/serialcontrol.h"

#include <QSerialPort>

namespace tavik {

// The serial control on a real port (or a pseudo-terminal): 8N1, no flow control, RTS on.
//
// Most USB serial adapters hold received bytes for up to 16 ms before passing them on (their
// latency timer), and every DC4 and register reply is a round trip: at 115200 baud a 64-byte block
// takes 5.6 ms on the line but could wait 16 ms for its DC4. So on Linux the port asks its driver
// for low latency when it opens (the common USB drivers then set a 1 ms timer) and gives the
// setting back when it closes; a port that does not support it (a pseudo-terminal, some built-in
// UARTs) is used as it is, without a word.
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
    // The device, and ", low latency" when its driver took the request.
    QString deviceText() const override;

private:
    void readAllWaiting();
    void portError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_device;          // empty: the COMn mapping
    QString m_opened;          // the device the port is open on
    bool m_lowLatency = false; // its driver runs in low-latency mode
    bool m_restore = false;    // ...because this control asked for it
    int m_portNumber = 1;
    qint32 m_baud = 9600;
};

} // namespace tavik
