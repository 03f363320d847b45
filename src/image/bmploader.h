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
    CannotOpen,     // the file cannot be opened for reading
    NotRegularFile, // a directory, FIFO, socket or device, refused before it is opened
    NotBitmap,      // the first two bytes are not "BM"
    Truncated,      // shorter than its headers, or than the pixel bytes they promise
    Compressed,     // RLE, JPEG, PNG or Huffman coded: the bytes are not raw pixels
    BitsPerPixel,   // over 32767, more than the record's 16-bit field holds
    Dimensions,     // a negative width, over 32767 pixels or rows, or a row over 32767 bits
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
// four bytes, bottom row first (a top-down file has its rows reversed), Height positive. Only a
// regular file (or a symbolic link to one) is opened.
//
// The info header's size only tells the OS/2 1.x core header of 12 bytes (16-bit width and height
// at 18 and 20, bits per pixel at 24) from the others, whose width, height and bits per pixel are
// read at 18, 22 and 28 whatever the size says. Their compression code at 30 is read where the
// header reaches it (20 bytes or more): for OS/2 2.x headers (16 to 39 bytes, or exactly 64) 1 to
// 4 are RLE8, RLE4, Huffman 1D and RLE24; for the others 1, 2, 4 and 5 are RLE8, RLE4, JPEG and
// PNG, and 0 (none), 3 (bit fields) and 6 (alpha bit fields) leave raw pixel bytes. Coded pixels
// and unknown codes are refused. Any depth whose row stays within 32767 bits loads; width, height
// or depth 0 give an image without pixel bytes. Planes, colour counts, the colour table and the
// file size field are not read.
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
// Height x RowBytes bytes (flatSize); empty when no image is loaded.
QByteArray flatten(const BmpImage &image);
qint64 flatSize(const BmpImage &image);

} // namespace tavik
