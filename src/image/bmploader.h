#pragma once

#include "image/bmpimage.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace tavik {

// Why a file could not serve as pixel data for the module.
enum class BmpRefusal {
    None,
    CannotOpen,   // the file cannot be opened for reading
    NotBitmap,    // the first two bytes are not "BM"
    Truncated,    // shorter than its headers, or than the pixel bytes they promise
    HeaderSize,   // an info header of no size this loader knows
    Compressed,   // RLE, JPEG, PNG or Huffman coded: the bytes are not raw pixels
    BitsPerPixel, // not 1, 2, 4, 8, 16, 24 or 32
    Dimensions,   // width <= 0, height 0, a row over 32767 bits or over 32767 rows
};

// The outcome of loading one file: the image, or the reason and a message that names the file.
struct LoadResult {
    std::optional<BmpImage> image;
    BmpRefusal refusal = BmpRefusal::None;
    QString error;

    bool ok() const { return image.has_value(); }
};

// Whole bytes that hold w x b bits, in 16-bit signed arithmetic: with q = (w x b) div 8, q + 1
// where q x 8 differs from w x b, else q. The loader never passes more than 32767 bits; beyond
// that the product wraps as a 16-bit register does.
qint16 rowbytes(qint16 w, qint16 b);

// Bytes per stored row: the row's bits rounded up to whole 32-bit words. At most 4096 for rows
// of up to 32767 bits.
qint16 stride(qint16 w, qint16 b);

// Reads a bitmap file into a new image: the pixel bytes as the file stores them, rows padded to
// four bytes, bottom row first (a top-down file has its rows reversed), Height positive.
//
// Understood info headers: the OS/2 1.x core header of 12 bytes (16-bit width and height at 18
// and 20, bits per pixel at 24); the OS/2 2.x header, 16 to 39 bytes or exactly 64, whose
// compression codes 1 to 4 are RLE8, RLE4, Huffman 1D and RLE24 (the code is 0 when the header
// ends before it); every other size from 40 to 124, where 1, 2, 4 and 5 are RLE8, RLE4, JPEG and
// PNG and 0 (none), 3 (bit fields) and 6 (alpha bit fields) leave raw pixel bytes. Unknown codes
// are refused too.
// Planes, colour counts, the colour table and the file size field are not read.
//
// The pixel bytes are read at the stated offset, which may lie anywhere in the file. Nothing is
// allocated before the file is known to hold the bytes its header promises.
LoadResult loadBmp(const QString &path);

// "1bpp (Monochrome)", "2bpp (4 colours)", "4bpp (16 colours)", "8bpp (256 colours)"; empty for
// every other depth.
QString depthText(qint16 bitsPerPixel);

// The main window's attribute line: "128x64, 1bpp (Monochrome)  1024 Bytes", or
// "10x10,   320 Bytes" where there is no depth text. The count is Stride x Height.
QString attributeLine(const BmpImage &image);

// The flattened image: RowBytes bytes of every row, top row first, without the row padding.
// Height x RowBytes bytes; empty when no image is loaded.
QByteArray flatten(const BmpImage &image);

} // namespace tavik
