#pragma once

#include "common/reporter.h"

#include <QString>

namespace tavik {

class Link;

// The module's character mode: the attribute and writing position of the characters that
// follow, the characters themselves, and clearing the display. Every exchange here takes the
// program-wide exchange guard, refuses an address box or a value out of range with a message
// before anything is sent, and leaves the port open when it ends: the next exchange of any window
// reconfigures it.

// Ranges of the values the character-mode frames carry.
inline constexpr int MaxTextSize = 1;    // 0 for 8x8 characters, 1 for 8x16
inline constexpr int MaxTextColour = 15; // entries of the colour look-up table
inline constexpr int MaxTextColumn = 80; // 81 columns of 8x8 cells, 0 at the left
inline constexpr int MaxTextRow = 60;    // 61 rows of 8x8 cells, 0 at the top

// "Display Character Set" writes these codes, in ascending order.
inline constexpr int FirstCharacterSetCode = 30;
inline constexpr int LastCharacterSetCode = 255;

struct TextAttribute {
    int size = 0; // 0 for "Size 8x8", 1 for "Size 8x16"
    int foreground = MaxTextColour;
    int background = 0;
};

// "Set Attribute": 2 a 26 size foreground background 3 3, then ACK. No lead pair.
Outcome setattribute(Link &link, const TextAttribute &attribute, Reporter &report);

// "Set X/Y Position": 2 a 25 x y 3 3, then ACK. No lead pair.
Outcome setposition(Link &link, int x, int y, Reporter &report);

// "Clear Display": 2 a 27, DC4 when the module has cleared, then 3 3 and ACK. No lead pair; a
// missing DC4 leaves the frame without its end pair.
Outcome cleardisplay(Link &link, Reporter &report);

// "Display Character Set": 3 3 2 a 24, the codes 30..255 each answered by DC4, 3 3, ACK.
Outcome displaycharset(Link &link, Reporter &report);

// "Send Text": 3 3 2 a 24, the codes of the text (see encodeText) each answered by DC4, 3 3,
// ACK. A text with a character outside code page 1252 is refused whole before anything is sent.
// A missing DC4 ends the frame there, without further codes or the end pair.
Outcome sendtext(Link &link, const QString &text, Reporter &report);

inline constexpr const char *TextNoDc4Text = "Communication error no dc4 !";

} // namespace tavik
