#pragma once

#include "link/protocol.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tavik {

class ExchangeSession;
class Link;
struct PortError;

// The search probe: on a freshly opened port, a frame that sets the display address to 0,
//   3 3 2 a 18 0 0 0 3 3
// and the reply to it. A module that is present answers ACK, or NAK when it refuses the frame.
// False when the port could not be opened (error says why); reply is then untouched. The port
// stays open.
//
// The first form is one try inside an exchange that is already under way (the search); the
// second is an exchange of its own (tavikctl's probe), refused while another runs.
bool probe(ExchangeSession &session, quint8 *reply, PortError *error);
bool probe(Link &link, quint8 *reply, PortError *error);

// ACK and NAK both mean that a module answered.
inline bool moduleAnswered(quint8 reply)
{
    return reply == ACK || reply == NAK;
}

// Where the start-up search writes what it finds: the splash window's two lines and the parts of
// the main window it reaches into. tavikctl and the tests have their own.
class SearchView {
public:
    virtual ~SearchView() = default;
    virtual void setStatus(const QString &text) = 0;      // the status line
    virtual void setWaitLine(const QString &text) = 0;    // the line above it
    virtual void enableModuleButtons() = 0;               // "Modify Registers", "Character set"
    virtual void setPortCaption(const QString &text) = 0; // the main window's "Port" frame
    virtual void showError(const QString &text) = 0;      // a message box with OK
};

enum class SearchOutcome { Found, NotFound, Error, Refused };

// The start-up search on link.commport: ten tries, each rate twice, a probe per try. Sets
// link.baudrate at every try and leaves it at the last rate tried. The port is closed at the end,
// found or not; a port that cannot be opened ends the search with its message and leaves the
// lines as they stood. The search is one exchange: it does not start while another runs
// (Refused; nothing is shown or sent).
SearchOutcome runsearch(Link &link, SearchView &view);

inline constexpr const char *SearchErrorText = "An error has occurred please try another comm port";
inline constexpr const char *NotFoundText = "Sorry TAVIK not detected!";
inline constexpr const char *WaitLineAfterSearch = "Click to continue or enter to try again.";
inline constexpr const char *WaitLineSearching = "Please wait    Searching for TAVIK";

} // namespace tavik
