#pragma once

#include <QStringList>

class QFont;

namespace tavik {

// The windows were drawn for "MS Sans Serif", which this platform lacks; its usual stand-in is
// much wider, so fixed layouts would clip their texts. Every window font is made here: the family
// is replaced by a metric-close one, the point sizes stay as drawn.

// The families tried for "MS Sans Serif", best first.
QStringList sansSerifFamilies();

// "MS Sans Serif" at the given size.
QFont uiFont(qreal points, bool bold = false);

// The windows' default font: "MS Sans Serif" 7.8 point.
QFont defaultFont();

// The bold variant used for frame captions, buttons and option buttons.
QFont boldFont();

// The default font's narrow face, for boxes too small for the numbers they must show whole.
QFont narrowFont();

inline constexpr qreal DefaultPoints = 7.8;

} // namespace tavik
