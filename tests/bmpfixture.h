#pragma once

// Bitmap files written by the tests themselves.

#include "image/bmpimage.h"

#include <QByteArray>
#include <QtEndian>

namespace tavik::test {

inline void putU16(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

inline void putU32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

// The pixel bytes a bitmap() file stores, bottom row first, padding included.
inline QByteArray bitmapPixels(int width, int height, int bits, int seed = 0)
{
    const int stride = (width * bits + 31) / 32 * 4;
    QByteArray pixels(qsizetype(stride) * height, Qt::Uninitialized);
    for (qsizetype i = 0; i < pixels.size(); ++i)
        pixels[i] = char((i / 3 + seed) * 37); // runs of three, every byte value in turn
    return pixels;
}

// The same pixels as the module is sent them: RowBytes of each row, top row first.
inline QByteArray bitmapFlat(int width, int height, int bits, int seed = 0)
{
    const int stride = (width * bits + 31) / 32 * 4;
    const int rowBytes = (width * bits + 7) / 8;
    const QByteArray pixels = bitmapPixels(width, height, bits, seed);
    QByteArray flat;
    for (int r = height - 1; r >= 0; --r)
        flat += pixels.mid(qsizetype(r) * stride, rowBytes);
    return flat;
}

// A bitmap file with a 40-byte info header, a grey colour table for depths up to 8 (so the
// platform's picture loader can show it too) and the given pixel bytes, stored as they stand.
inline QByteArray bitmapOf(int width, int height, int bits, const QByteArray &pixels,
                           quint32 compression = 0)
{
    const int stride = (width * bits + 31) / 32 * 4;
    const int colours = bits <= 8 ? 1 << bits : 0;
    QByteArray info;
    putU32(info, 40);
    putU32(info, quint32(width));
    putU32(info, quint32(height));
    putU16(info, 1);
    putU16(info, quint16(bits));
    putU32(info, compression);
    putU32(info, quint32(stride * height));
    putU32(info, 2835);
    putU32(info, 2835);
    putU32(info, 0);
    putU32(info, 0);
    for (int i = 0; i < colours; ++i) {
        const char grey = char(i * 255 / (colours - 1));
        info.append(grey).append(grey).append(grey).append('\0');
    }
    const quint32 offset = 14 + quint32(info.size());
    QByteArray file = "BM";
    putU32(file, offset + quint32(pixels.size()));
    putU32(file, 0);
    putU32(file, offset);
    return file + info + pixels;
}

// The same with the pixels of bitmapPixels.
inline QByteArray bitmap(int width, int height, int bits, quint32 compression = 0, int seed = 0)
{
    return bitmapOf(width, height, bits, bitmapPixels(width, height, bits, seed), compression);
}

// A loaded 8-bpp image whose flattened bytes are exactly flat. Rows whose width is not a multiple
// of 4 are padded with EE bytes in storage, which flattening must leave out.
inline BmpImage imageOf(const QByteArray &flat, int rowBytes)
{
    BmpImage image;
    image.Width = qint16(rowBytes);
    image.Height = qint32(flat.size() / rowBytes);
    image.BitsPerPixel = 8;
    image.RowBytes = rowBytes;
    image.Stride = qint16((rowBytes + 3) / 4 * 4);
    // Stored bottom row first, each row padded.
    for (int r = image.Height - 1; r >= 0; --r) {
        image.Pixels += flat.mid(qsizetype(r) * rowBytes, rowBytes);
        image.Pixels += QByteArray(image.Stride - rowBytes, '\xEE');
    }
    return image;
}

} // namespace tavik::test
