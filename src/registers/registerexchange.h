#pragma once

#include "common/reporter.h"

#include <QList>
#include <QtGlobal>
#include <optional>

namespace tavik {

class Link;
class RegisterBoxes;

// The three exchanges of the register image with the module. Each takes the program-wide
// Exchange guard, checks the address box before anything is sent, opens every run with the lead
// pair (3 3 2 a cmd) and leaves the port closed; the read and the write close it between their
// four runs as well. Busy marks and bringing the slide-show window forward after "Read from
// TAVIK" are the windows' part.

// Fills the boxes from the module, one run per register group (CMD_READREGS, one index byte out
// and one value byte back per register, the replies not tested). Each box is updated as its value
// arrives; colour values are cut to their high four bits and each colour bar is set after its
// box; all swatches are recoloured after the colour run. A run whose end pair is not answered
// with ACK ends the read with RegCommErrorText; the groups after it keep their texts.
Outcome readregisters(Link &link, RegisterBoxes &boxes, Reporter &report);

// Reads the registers at indexes (0..123), in that order, in one CMD_READREGS run on a freshly
// opened port that is closed at the end: 3 3 2 a 21, each index answered by the register's value
// (an index 3 goes out escaped, 3 0), then the end pair, answered by ACK. Unlike the read of the
// boxes, a value that does not come ends the read at once: a 0 in its place could not be told
// from a register holding 0. That, or an end pair not answered with ACK, is reported with
// RegCommErrorText and gives Failed without values; a refusal before anything is sent (another
// exchange running, the address box, a port that does not open) gives NotStarted.
struct RegisterValues {
    Outcome outcome = Outcome::NotStarted;
    QList<quint8> values; // in the order of the indexes, when Done
};
RegisterValues readRegisterValues(Link &link, const QList<int> &indexes, Reporter &report);

// Sends the boxes to the module, one CMD_WRITEREGS run per group (start index, then each value
// answered by DC4). Every box is converted before the port opens; a box that is not one or two
// hexadecimal digits refuses the whole write, naming the register, and nothing is sent. Colour
// values go out as their boxes hold them. A missing DC4 ends with RegNoDc4Text (no end pair for
// that frame), a missing ACK with RegCommErrorText. After the slide-show group's ACK the
// slide-show window is brought to the front.
Outcome writeregisters(Link &link, RegisterBoxes &boxes, Reporter &report);

// Has the module initialise itself: 3 3 2 a 23, DC4, 3 3, ACK; then the slide-show window is
// brought to the front.
Outcome initmodule(Link &link, RegisterBoxes &boxes, Reporter &report);

inline constexpr const char *RegCommErrorText = "Communication error !";

} // namespace tavik
