#pragma once

#include "common/reporter.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tavik {

class Link;
struct PortError;

// The message of a missing ACK, which the upload, the transfer and the character-mode commands
// share, and of a missing DC4, which the upload and the register write and initialise share.
inline constexpr const char *NoAckText = "Communication error no ack !";
inline constexpr const char *NoDc4Text = "Communication error no Dc4 !";

// One exchange with the module, from the click that starts it to its end: the search's probes, an
// upload, a transfer, a register read, write or initialise, a character-mode command.
//
//     ExchangeSession session(link, report);
//     if (!session.begin())           // another exchange runs, or the address box is bad
//         return session.outcome();
//     ...check the exchange's own values (refusals give NotStarted)...
//     if (!session.open())            // the port, reported when it cannot be opened
//         return session.outcome();
//     link.sendaddress(...);
//     if (!session.expect(ACK, "Communication error no ack !"))
//         return session.finish();
//     ...
//     return session.finish();
//
// The rules every exchange shares are kept here, once:
//   - One exchange at a time, program-wide. An exchange started while another waits for the
//     module (a click on another window's button during a reply wait) is refused before it sends
//     anything; the link's host is told (the windows beep).
//   - The address box, which every frame carries, is checked before anything is sent: a value
//     outside 0..255 is refused with a message naming the box and its text.
//   - Once the program is closing under an exchange (Link::abort), the exchange ends without any
//     further message.
//   - The port is closed at the end (finish, or the session going out of scope), unless the
//     exchange leaves it open: the character-mode commands do, and the next exchange of any
//     window reconfigures it.
class ExchangeSession {
public:
    enum class PortAtEnd { Closed, LeftOpen };

    ExchangeSession(Link &link, Reporter &report, PortAtEnd atEnd = PortAtEnd::Closed);
    // For the start-up search and tavikctl's probe, which report in their own words.
    explicit ExchangeSession(Link &link, PortAtEnd atEnd = PortAtEnd::Closed);
    ~ExchangeSession();
    ExchangeSession(const ExchangeSession &) = delete;
    ExchangeSession &operator=(const ExchangeSession &) = delete;

    // Takes the one-at-a-time lock, then checks the address box. False when the exchange must
    // not start; the refusal has been told.
    bool begin();
    // The lock alone, for the search, which probes with whatever address the box holds.
    bool lock();

    // Closes, configures and opens the port (Link::setupport). When it cannot be opened the
    // reason is reported in the port's own words, unless error is given: the caller words it.
    bool open(PortError *error = nullptr);

    // Waits for the next reply. Anything but expected, no reply included, ends the exchange as
    // failed and shows message (unless the program is closing).
    bool expect(quint8 expected, const char *message);
    // Ends the frame with the end pair, which the module answers with ACK once it has taken the
    // whole frame; anything else fails as expect does.
    bool endFrame(const char *message);

    // Waits for a reply that may be any byte (a register's value). Nothing in time ends the
    // exchange as failed and shows message (unless the program is closing).
    std::optional<quint8> value(const char *message);

    // A step failed for a reason the exchange words itself.
    void fail(const QString &message);

    // True once the program is closing under the exchange (Link::abort): the exchange is to end
    // at once, without a word, and counts as failed.
    bool closing();

    // Closes the port now when the exchange closes it at the end (some exchanges close it before
    // their last report), and gives the outcome.
    Outcome finish();

    // NotStarted until the port was first opened, Failed once a step failed, else Done.
    Outcome outcome() const;

    Link &link() const { return m_link; }
    Reporter *reporter() const { return m_report; }

private:
    void tell(const QString &message);

    Link &m_link;
    Reporter *m_report = nullptr;
    PortAtEnd m_atEnd = PortAtEnd::Closed;
    bool m_locked = false;
    bool m_opened = false;
    bool m_failed = false;
};

} // namespace tavik
