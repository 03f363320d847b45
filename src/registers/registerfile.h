#pragma once

#include "registers/registermap.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace tavik {

class RegisterBoxes;
class Reporter;

// A register file holds the 124 entries of the register image in index order, each two
// characters of text with no separator: 248 bytes. A box of one character is stored with a "0"
// before it; letter case is kept.
inline constexpr int RegisterFileSize = 2 * RegisterCount;

// The name box's text with ".hex" appended unless it already ends exactly in ".hex" (letter case
// included): "set1" gives "set1.hex", "set1.HEX" gives "set1.HEX.hex", "" gives ".hex".
QString hexFileName(const QString &nameBox);

// Every box converted with registerByte, in index order. The first box that holds no byte is
// refused with one message naming its index, its name and its text, followed by refusal
// ("Nothing was sent.", "Nothing was saved."); the result is then empty.
std::optional<std::array<quint8, RegisterCount>>
registerBytes(RegisterBoxes &boxes, Reporter &report, const QString &refusal);

// "Load": reads the file at path into the boxes. Everything is checked first: a path that is not
// a regular file (refused before it is opened, so a FIFO cannot block), a file that cannot be
// opened, one shorter than RegisterFileSize, or an entry that is not two hexadecimal digit
// characters is refused with a message naming the file (and the first bad entry's index) and no
// box changes. Then the boxes are filled in index order, an entry "0x" giving "x"; each colour
// bar is set after its box; finally the slide-show window is brought to the front.
bool loadregfile(const QString &path, RegisterBoxes &boxes, Reporter &report);

// "Save": writes the boxes to the file at path. The boxes are checked first (registerBytes);
// nothing is written when one fails. Entries are the box texts, one character getting a "0"
// before it. The file is replaced as a whole, so a failed save leaves the old file as it was and
// reports the file and the reason; bytes of an existing file beyond the 248th are kept.
bool saveregfile(const QString &path, RegisterBoxes &boxes, Reporter &report);

} // namespace tavik
