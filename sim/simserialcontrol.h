#pragma once

#include "link/serialcontrol.h"
#include "sim/modulemodel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <deque>
#include <memory>

namespace tavik::sim {

// The serial control on an in-process simulated line. Each port number 1..4 is either absent
// (opening it fails as a missing device), an empty port (opens, nothing answers) or a port with a
// ModuleModel on it. Replies are delivered through the event loop, never inside writeByte, so the
// reply wait runs exactly as on a real port; they arrive in the order the module sent them, each
// chunk at its time (a late reply holds back what follows it).
class SimSerialControl final : public SerialControl {
    Q_OBJECT
public:
    explicit SimSerialControl(QObject *parent = nullptr);
    ~SimSerialControl() override;

    // Wiring of the four ports. By default every port is absent.
    void setAbsent(int port);
    void setEmpty(int port);
    ModuleModel &attachModule(int port); // creates the model, replacing any earlier one
    ModuleModel *module(int port) const;

    // Every byte written while open, in order, across openings; and cleared on request.
    QByteArray wire() const { return m_wire; }
    void clearWire() { m_wire.clear(); }

    // Delivers bytes as if the line had received them, through the event loop.
    void inject(const QByteArray &chunk);
    // Raises a line-error notification through the event loop.
    void injectLineEvent(int kind);
    // Pulls the plug: the port is closed and lost() raised, through the event loop.
    void unplug();

    // Where in wire() the input queue was dropped: once per opening and once per reply taken, so
    // a test can tell after which byte the host took each reply.
    QList<qsizetype> inputClears() const { return m_inputClears; }

    int openCount() const { return m_openCount; }
    qint32 baudRate() const { return m_baud; }
    bool rts() const { return m_rts; }

    void setPortNumber(int n) override;
    int portNumber() const { return m_port; }
    void setBaudRate(qint32 baud) override;
    bool open(PortError *error) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    void clearInput() override;
    void clearOutput() override {}
    void setRts(bool on) override { m_rts = on; }
    void writeByte(quint8 b) override;

private:
    // Bytes on their way to the host, which arrive at dueMs of clock, not before the bytes sent
    // ahead of them.
    void send(const QByteArray &bytes, qint64 dueMs);
    void arrive();

    enum class Kind { Absent, Empty, Module };
    struct Port {
        Kind kind = Kind::Absent;
        std::unique_ptr<ModuleModel> model;
    };
    Port m_ports[5];
    int m_port = 1;
    qint32 m_baud = 9600;
    bool m_open = false;
    bool m_rts = false;
    int m_openCount = 0;
    QByteArray m_wire;
    QList<qsizetype> m_inputClears;
    struct InFlight {
        QByteArray bytes;
        qint64 dueMs;
    };
    std::deque<InFlight> m_flight; // sent by the module, not yet told to the host, in order
    QElapsedTimer m_clock;
    QTimer m_arrival;
    quint64 m_generation = 0; // discards a hang-up scheduled before a clear or close
};

} // namespace tavik::sim
