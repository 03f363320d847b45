#include "image/colours.h"

#include "registers/plainregisterboxes.h"
#include "registers/registerboxes.h"
#include "registers/registerfile.h"

namespace tavik {

ColourTable colourTable(const std::array<quint8, ColourComponents> &colours)
{
    ColourTable table{};
    for (size_t c = 0; c < table.size(); ++c)
        table[c] = qRgb(componentIntensity(colours[3 * c]), componentIntensity(colours[3 * c + 1]),
                        componentIntensity(colours[3 * c + 2]));
    return table;
}

ColourTable defaultColourTable()
{
    return colourTable(DefaultColourRegisters);
}

ColourTable boxColourTable(RegisterBoxes &boxes)
{
    std::array<quint8, ColourComponents> colours = DefaultColourRegisters;
    for (int k = 0; k < ColourComponents; ++k) {
        if (const std::optional<quint8> value = registerByte(boxes.text(ColourFirst + k)))
            colours[size_t(k)] = *value;
    }
    return colourTable(colours);
}

QList<QRgb> depthColours(int depth, const ColourTable &lut)
{
    switch (depth) {
    case 1:
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    case 2:
        return {qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170), qRgb(255, 255, 255)};
    case 4:
        return QList<QRgb>(lut.begin(), lut.end());
    case 8: {
        QList<QRgb> colours;
        colours.reserve(256);
        for (int v = 0; v < 256; ++v)
            colours.append(qRgb((v >> 5) * 255 / 7, ((v >> 2) & 7) * 255 / 7, (v & 3) * 85));
        return colours;
    }
    }
    return {};
}

std::optional<ColourTable> readColourTable(const QString &path, Reporter &report)
{
    PlainRegisterBoxes boxes;
    if (!loadregfile(path, boxes, report))
        return std::nullopt;
    // A loaded file holds two hexadecimal digits per entry, so every box holds its byte.
    return boxColourTable(boxes);
}

} // namespace tavik
