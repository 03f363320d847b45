#pragma once

#include <QObject>
#include <QString>

namespace tavik {

// Why a port could not be opened. Kept apart from the text so callers can choose their words
// (the device search shows one fixed message for every kind).
struct PortError {
    enum Kind { None, NotFound, Busy, Permission, Other };
    Kind kind = None;
    QString device; // what COMn resolved to, empty when nothing did
    QString reason; // the system's own words
};

// The serial-communications control that the link drives: exactly what the link asks of a port.
// Received bytes arrive through the received() notification on the user-interface thread, never
// inside a call to writeByte().
class SerialControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // CommPort: 1..4 for COM1..COM4, used by the next open().
    virtual void setPortNumber(int n) = 0;

    // Settings: baud rate, always 8 data bits, no parity, 1 stop bit, no flow control.
    virtual void setBaudRate(qint32 baud) = 0;

    // PortOpen.
    virtual bool open(PortError *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // InBufferCount = 0 and OutBufferCount = 0: drop whatever waits in either queue.
    virtual void clearInput() = 0;
    virtual void clearOutput() = 0;

    // RTSEnable.
    virtual void setRts(bool on) = 0;

    // Output: one byte, after any written before.
    virtual void writeByte(quint8 b) = 0;

    // What the open port is, for the wire trace: its device and how it was set up. Empty where
    // there is nothing to say beyond the port number.
    virtual QString deviceText() const { return {}; }

Q_SIGNALS:
    // OnComm with "bytes received": every byte that was waiting, at least one.
    void received(const QByteArray &chunk);
    // OnComm for line errors and status changes; the link ignores these.
    void lineEvent(int kind);
    // The device went away while open (USB adapter pulled, peer hung up); the port is closed.
    void lost(const QString &reason);
};

} // namespace tavik
