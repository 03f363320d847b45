#pragma once

#include "registers/registerboxes.h"
#include "registers/registermap.h"

#include <QString>
#include <array>

namespace tavik {

// The register image on a plain array, for tavikctl and the tests: the box texts, the colour
// bars with the windows' rule for setting them, and counts of the window effects.
class PlainRegisterBoxes final : public RegisterBoxes {
public:
    QString text(int index) override;
    void setText(int index, const QString &text) override;
    void setColourBar(int k, int value) override;
    void recolourSwatches() override { ++swatchRecolours; }
    void raiseSlideShow() override { ++slideShowRaises; }

    std::array<QString, RegisterCount> texts{};
    std::array<int, ColourComponents> bars{};
    int swatchRecolours = 0;
    int slideShowRaises = 0;
};

} // namespace tavik
