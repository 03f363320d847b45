#pragma once

// Register files on disk for the register-file, tavikctl and picture tests.

#include "files.h"
#include "registers/registermap.h"

#include <QByteArray>
#include <array>

namespace tavik::test {

// A register file whose look-up table registers hold colours; every other register 0.
inline QByteArray colourRegisterFile(const std::array<quint8, ColourComponents> &colours)
{
    QByteArray file(2 * RegisterCount, '0');
    for (int k = 0; k < ColourComponents; ++k)
        file.replace(2 * (ColourFirst + k), 2,
                     QByteArray::number(colours[size_t(k)], 16).rightJustified(2, '0'));
    return file;
}

} // namespace tavik::test
