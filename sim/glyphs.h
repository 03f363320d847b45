#pragma once

#include <QtGlobal>
#include <array>

namespace tavik::sim {

// One character cell of the simulated screen: eight rows, top first; in each row bit 7 is the
// leftmost of eight pixels. Letters stand on row 6 and take columns 1 to 5; descenders reach
// row 7.
using Glyph = std::array<quint8, 8>;

// The simulator's own 8x8 character set for a code of code page 1252. Printable ASCII is drawn
// by hand; letters with an accent (code page 1252 has sixty) are their base letter with the
// accent drawn above, the letter squeezed where it has no room; a few symbols have glyphs of
// their own; the no-break space is blank. Every other code (the control codes, DEL, the five
// codes the code page leaves undefined and the symbols without a glyph) gets an empty box.
const Glyph &glyph(quint8 code);

} // namespace tavik::sim
