#pragma once

// The colours the module shows for its pixel values, which the picture converter and the
// simulator's display share.
//
// What a pixel value stands for at each depth:
//   1 bit   0 black, 1 white;
//   2 bits  four greys, 0 black, 1 (85, 85, 85), 2 (170, 170, 170), 3 white;
//   4 bits  an entry of the module's colour look-up table (registers 24..71), each component's
//           level (the high four bits of its register) an intensity, see componentIntensity;
//   8 bits  a fixed 3-3-2 palette: the value's top three bits are red, the next three green and
//           the low two blue, each spread evenly over 0..255 (red and green in steps of 255/7,
//           blue in steps of 85), so 0 is black, 255 white, 0xE0 red, 0x1C green, 0x03 blue.

#include "registers/registermap.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <array>
#include <optional>

namespace tavik {

class RegisterBoxes;
class Reporter;

// The module's colour look-up table as colours, entry 0 first.
using ColourTable = std::array<QRgb, ColourCount>;

// The look-up table the module starts with, as its registers 24..71 hold it (the simulator starts
// with it too): each component a level in the high four bits, three registers (red, green, blue)
// for each of colours 0..15: black, blue, green, cyan, red, magenta, brown, light grey, dark grey,
// light blue, light green, light cyan, light red, light magenta, yellow and white.
inline constexpr std::array<quint8, ColourComponents> DefaultColourRegisters = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x00, 0xA0, 0x00, 0x00, 0xA0, 0xA0, 0xA0, 0x00, 0x00, 0xA0,
    0x00, 0xA0, 0xA0, 0x50, 0x00, 0xA0, 0xA0, 0xA0, 0x50, 0x50, 0x50, 0x50, 0x50, 0xF0, 0x50, 0xF0,
    0x50, 0x50, 0xF0, 0xF0, 0xF0, 0x50, 0x50, 0xF0, 0x50, 0xF0, 0xF0, 0xF0, 0x50, 0xF0, 0xF0, 0xF0};

// A colour component's intensity 0..255: the level in the high four bits of its register, 0..15,
// spread evenly (F0 is 255); the low four bits are not used.
inline constexpr int componentIntensity(quint8 component)
{
    return (component >> 4) * 17;
}

// The colour table that look-up table registers hold: colour c is registers 24 + 3c (red), + 1
// (green) and + 2 (blue). colours holds registers 24..71.
ColourTable colourTable(const std::array<quint8, ColourComponents> &colours);

// The module's colours at start, from DefaultColourRegisters.
ColourTable defaultColourTable();

// The look-up table the colour boxes (registers 24..71) hold, as the module shows it once they
// are written: each box read as a write reads it (registerByte), a box that holds no byte leaving
// its component as in the default table. For the import window's preview; it reads the boxes
// through the interface, so the caller decides whether a register window not loaded yet is read.
ColourTable boxColourTable(RegisterBoxes &boxes);

// The colour table of a register file (".hex"), checked as the register-file chooser's "Load"
// checks it; a refused file is reported with a message naming it.
std::optional<ColourTable> readColourTable(const QString &path, Reporter &report);

// The colours the pixel values of a depth (1, 2, 4 or 8) stand for, value 0 first: 2, 4, 16 or
// 256 of them. lut serves depth 4.
QList<QRgb> depthColours(int depth, const ColourTable &lut);

} // namespace tavik
