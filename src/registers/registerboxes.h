#pragma once

#include <QString>

namespace tavik {

// The register image has no store of its own: register i is the text of its box (0..80 in the
// register window, 81..123 in the slide-show window). The exchanges with the module and the
// register file read and write the boxes through this interface; the register windows implement
// it on their controls, tavikctl and the tests on a plain array.
//
// Reaching a box of a window that is not loaded loads that window first, hidden: for the register
// window that runs a full read of the module. The window side keeps that rule in one place, its
// implementation of this interface.
class RegisterBoxes {
public:
    virtual ~RegisterBoxes() = default;

    // The text of the box of register index (0..123), as the user left it.
    virtual QString text(int index) = 0;
    virtual void setText(int index, const QString &text) = 0;

    // Colour scroll bar k (0..47; its box is register 24 + k) set by the program to value. The
    // bar runs over 0..240: a value that differs from the bar's moves it, its box then shows the
    // value in text form and the swatch of colour k / 3 is recoloured. A value above 240 leaves
    // the bar at 240 without rewriting the box. Setting the bar's own value changes nothing.
    virtual void setColourBar(int k, int value) = 0;

    // All sixteen swatches recoloured from their boxes, colour 00 first (after a read's colour
    // run).
    virtual void recolourSwatches() = 0;

    // Brings the slide-show window to the front: raised when shown; a hidden one stays hidden,
    // one not loaded yet is loaded hidden.
    virtual void raiseSlideShow() = 0;
};

} // namespace tavik
