#pragma once

// Register files on disk for the register-file, tavikctl and picture tests.

#include "registers/registermap.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>

namespace tavik::test {

// The whole file, or an empty array when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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
