#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tavik {

// What the record's fields and their 16-bit arithmetic hold: a width of at most 32767 pixels, a
// row of at most 32767 bits (so RowBytes and Stride stay within 4096), at most 32767 rows, and at
// most 32767 bits per pixel. The loader refuses a file beyond them, and the picture converter a
// size that would make one.
inline constexpr qint64 MaxBmpWidth = 32767;
inline constexpr qint64 MaxBmpRowBits = 32767;
inline constexpr qint64 MaxBmpRows = 32767;
inline constexpr qint64 MaxBmpBitsPerPixel = 32767;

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
