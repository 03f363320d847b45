#pragma once

#include <QRect>
#include <QSize>

namespace tavik {

// The windows are laid out in twips (1/1440 inch). At 96 dots per inch a pixel is 15 twips; these
// are Qt's device-independent pixels, which Qt scales on high-density screens.
inline constexpr int TwipsPerPixel = 15;

// Nearest pixel for a non-negative twips value.
constexpr int twips(int t)
{
    return (t + TwipsPerPixel / 2) / TwipsPerPixel;
}

// A control's place (left, top) and size in twips. The right and bottom edges are rounded rather
// than the size, so controls that touch in twips still touch in pixels.
inline QRect twipsRect(int left, int top, int width, int height)
{
    const int x = twips(left);
    const int y = twips(top);
    return QRect(x, y, twips(left + width) - x, twips(top + height) - y);
}

inline QSize twipsSize(int width, int height)
{
    return QSize(twips(width), twips(height));
}

} // namespace tavik
