#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tavik {

// A loaded bitmap: the pixel bytes exactly as the file stores them, rows padded to four bytes and
// the bottom row first, with the numbers needed to walk the rows.
struct BmpImage {
    qint16 Width = 0;        // pixels
    qint32 Height = 0;       // rows; 0 means no image is loaded
    qint16 Stride = 0;       // bytes per stored row, padding included; a multiple of 4
    qint32 RowBytes = 0;     // bytes that carry the pixels of one row
    qint16 BitsPerPixel = 0; // as the file states them
    QByteArray Pixels;       // Stride x Height bytes, bottom row first
};

} // namespace tavik
