#pragma once

#include "link/protocol.h"
#include "link/rates.h"
#include "link/serialcontrol.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QEventLoop;

namespace tavik {

class WireTrace;

// The code of a command that takes a 24-bit address and draws no reply before its ACK, checked
// against the command table when the program is compiled.
class AddressCommand {
public:
    consteval AddressCommand(quint8 code)
        : m_code(code)
    {
        // By value, not through commandInfo's pointer: a null test of a pointer is no constant
        // expression under the undefined-behaviour sanitizer.
        bool address = false;
        for (const CommandInfo &command : CommandTable) {
            if (command.code == code)
                address = command.arguments == ArgumentShape::Address24 &&
                          command.pacing == Pacing::AckOnly;
        }
        if (!address)
            throw "the command takes no 24-bit address";
    }
    quint8 code() const { return m_code; }

private:
    quint8 m_code;
};

// What the link needs from the window that owns it: the address box read at every frame, and
// whether the main window is visible (the reply wait is short while it is hidden).
class LinkHost {
public:
    virtual ~LinkHost() = default;
    virtual QString addressText() const = 0;
    virtual bool mainWindowVisible() const = 0;
    // A second exchange was refused while one runs.
    virtual void refused() {}
};

// The serial link: the one port, the send procedures and the reply wait, and the link state that
// every window shares.
class Link : public QObject {
    Q_OBJECT
public:
    explicit Link(QObject *parent = nullptr);
    ~Link() override;

    // Link state.
    quint8 commport = 0;   // 1..4 for COM1..COM4; 0 until the search gives it its default
    qint32 baudrate = 0;   // one of SearchRates; 0 until the search sets it
    bool gotreply = false; // a received chunk waits in inbuffer
    QByteArray inbuffer;   // the chunk received last

    // The serial control. The provider runs at the first use when no control is set yet (the
    // application creates its hidden main window there, which owns the control).
    void setControl(SerialControl *control);
    void setControlProvider(std::function<SerialControl *()> provider);
    SerialControl *control();
    bool portOpen() const;

    void setHost(LinkHost *host);
    LinkHost *host() const { return m_host; }

    // The wire trace (off, and costing nothing, until one is set). The link owns it.
    void setTrace(std::unique_ptr<WireTrace> trace);
    WireTrace *trace() const { return m_trace.get(); }

    // Frames. None of these opens the port, waits or reports an error.
    void sendetx();          // 3 3, unescaped
    void sendstx();          // RTS on, STX, then the address byte unescaped
    void sendbyte(quint8 b); // b, and a 0 after it when b is 3
    // A frame's opening: [3 3] 2 a command, the lead pair when asked (it ends whatever frame an
    // earlier, failed exchange left open).
    void sendcommand(quint8 command, bool leadPair = false);

    // A whole set-and-confirm frame for a 24-bit address (CMD_DISPADDR, CMD_MEMADDR), opened with
    // the lead pair when asked:  [3 3] 2 a cmd A0 A1 A2 3 3. The caller then waits for ACK.
    void sendaddress(AddressCommand command, quint32 address, bool leadPair);

    // Close, configure and open the port on commport at baudrate, with both queues and the
    // stored chunk discarded. False when it cannot be opened; error then says why.
    bool setupport(PortError *error = nullptr);
    void closeport();

    // The next reply byte, or 0 when nothing came in time.
    quint8 getreply();
    // The same wait for a reply that may be any byte, a register's value: nothing when nothing
    // came in time (or the port closed, or the exchange was aborted).
    std::optional<quint8> waitreply();

    // The received-bytes notification of the control. An empty chunk is ignored.
    void OnComm(const QByteArray &chunk);

    // The paced stream of CMD_WRITEMEM: sends every byte, taking a DC4 after each complete group
    // of 64 data bytes one byte later (or at once when the data ends on a group boundary).
    // after(i) runs once byte i has gone out and its pacing reply, if any, was taken. False when a
    // pacing reply was not DC4.
    bool sendpaced(const QByteArray &data, const std::function<void(qint64)> &after = {});

    // The address byte of every frame: the address box by the leading-number rule. Empty when the
    // box holds a value outside 0..255.
    std::optional<quint8> addressByte() const;

    // Ends every running wait at once and closes the port; later waits give 0 at once and
    // exchanges end without messages. Used when the program closes under a running exchange.
    void abort();
    bool aborted() const { return m_aborted; }

    // An exchange is in progress (see ExchangeSession).
    bool busy() const { return m_busy; }

    void setReplyTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds hidden);
    std::chrono::milliseconds replyTimeout() const { return m_replyTimeout; }
    std::chrono::milliseconds searchReplyTimeout() const { return m_searchReplyTimeout; }

    // Message for a port that cannot be opened, naming the port and the reason.
    static QString openErrorText(int portNumber, const PortError &error);

Q_SIGNALS:
    void chunkStored();

private:
    friend class ExchangeSession;
    void attach(SerialControl *control);
    void put(SerialControl *control, quint8 b);
    void portLost(const QString &reason);
    void endWaits();

    QPointer<SerialControl> m_control;
    std::function<SerialControl *()> m_provider;
    LinkHost *m_host = nullptr;
    quint8 m_lastAddress = 0;
    bool m_aborted = false;
    bool m_busy = false;
    QList<QEventLoop *> m_waits;
    std::chrono::milliseconds m_replyTimeout;
    std::chrono::milliseconds m_searchReplyTimeout;
    std::unique_ptr<WireTrace> m_trace;
};

} // namespace tavik
