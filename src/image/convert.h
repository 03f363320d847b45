#pragma once

// Any picture Qt's image readers take (PNG, JPEG, GIF, BMP and what the installed image-format
// plugins add), turned into a bitmap the module can be sent: an uncompressed, bottom-up BMP at 1,
// 2, 4 or 8 bits per pixel whose pixel values are what the module shows (image/colours.h says
// what each stands for). The written file's colour table holds these colours, so a picture viewer
// shows what the module will show. The import window and tavikctl share it.
//
// The import window, at every change of its choices:
//
//     const PictureRead read = readPicture(path);  // once per picture
//     ConvertSettings settings;                     // depth, size mode and target, dithering
//     settings.lut = boxColourTable(boxes);         // the colour boxes' table (image/colours.h)
//     const ConvertedPicture converted = convertForModule(read.picture, settings);
//
// converted.indexed is the preview at the module's colours; storedBytes() and compressedBytes()
// the sizes; image what "Load" gives ImageDocument::setBitmap; file() what "Save BMP..." writes.
//
// tavikctl convert: convertFile(path, settings); tavikctl put: readPicture, then convertRead.

#include "image/bmpimage.h"
#include "image/colours.h"
#include "image/displaygeometry.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

namespace tavik {

// How a picture is brought to the target size. Every size is at least 1 x 1.
enum class SizeMode {
    AsItIs,  // its own size; the target is not used
    Fit,     // the largest size within the target that keeps its aspect, up or down
    Shrink,  // as Fit, but a picture already within the target keeps its own size
    Fill,    // the smallest size that covers the target and keeps the aspect, cut to the target
             // around its middle
    Stretch, // the target, the aspect not kept
};

// How the colours the module has stand in for the picture's.
enum class Dithering {
    None,    // every pixel the nearest colour
    Diffuse, // error diffusion: each pixel's error spread over its neighbours; best for photos
    Ordered, // an 8 x 8 pattern of thresholds (Bayer's): a pixel depends only on its own colour
             // and place, so the edges of text and line art stay where they are
};

struct ConvertSettings {
    int depth = DefaultDepth; // bits per pixel: 1, 2, 4 or 8
    SizeMode sizeMode = SizeMode::AsItIs;
    QSize target; // for every mode but AsItIs; while it is not valid the picture keeps its size
    Dithering dithering = Dithering::None;
    ColourTable lut = defaultColourTable(); // the module's colours, for depth 4
};

// The size a picture of size picture takes with settings.
QSize convertedSize(const QSize &picture, const ConvertSettings &settings);

// The picture as the module will show it: a Format_Indexed8 image whose pixel indexes are the
// pixel values (below 2^depth) and whose colour table is depthColours. Sized first as the
// settings say. Transparent parts are laid on colour 0, the colour a cleared display shows. 1 and
// 2 bits go by the picture's brightness (QImage's grey level, in linear light), 4 and 8 bits by
// the colour. Without dithering every pixel takes the nearest entry (by the sum of the component
// differences). Error diffusion spreads each pixel's error over its neighbours: at 1 bit by
// QImage's own diffusion, at the other depths by Floyd and Steinberg's weights, since QImage
// dithers onto no colour table but its own. Ordered dithering moves every component by the
// threshold of the pixel's place in an 8 x 8 tile, scaled to the step between the levels the
// table has of that component, and then takes the nearest entry.
QImage convertPicture(const QImage &picture, const ConvertSettings &settings);

// The bitmap the loader makes of the written file: the indexes packed depth bits to the pixel,
// the leftmost pixel in the high bits, rows padded to four bytes, bottom row first.
BmpImage packPixels(const QImage &indexed, int depth);

// The other way: a loaded bitmap's pixels (depth 1, 2, 4 or 8) as a Format_Indexed8 picture whose
// colour table is colours, for a preview of a file the platform's reader cannot show (2 bits per
// pixel). A null image for any other depth, or pixels short of what the record says.
QImage bitmapPicture(const BmpImage &image, const QList<QRgb> &colours);

// The bytes of an uncompressed BMP file holding image: 14-byte file header, 40-byte info header,
// the colour table (colours, blue-green-red-0 each) and the pixel bytes as image holds them.
QByteArray bmpFile(const BmpImage &image, const QList<QRgb> &colours);

// Why a picture of size cannot be a bitmap at depth, as the loader would refuse it (wider than
// 32767 pixels or a row of more than 32767 bits, more than 32767 rows), ending in wayOut ("give
// --fit a smaller size"); empty when it can.
QString sizeRefusal(const QSize &size, int depth, const QString &wayOut);

// A picture converted for the module, or why it cannot be.
struct ConvertedPicture {
    QImage indexed; // convertPicture's image: the preview at the module's colours
    BmpImage image; // the bitmap the loader makes of file(): what "Load" makes the loaded bitmap
    QString refusal;

    bool ok() const { return refusal.isEmpty(); }
    // The bytes "Send image to EEprom" stores uncompressed: RowBytes x Height.
    qint64 storedBytes() const;
    // The length of the compressed stream, as "Compress Data" shows it (image/compressor.h).
    qint32 compressedBytes() const;
    // The BMP file's bytes, with the depth's colours in its colour table.
    QByteArray file() const;
};

// convertPicture, packPixels and the rest at once; a size beyond the loader's limits is refused
// with sizeRefusal and wayOut.
ConvertedPicture convertForModule(const QImage &picture, const ConvertSettings &settings,
                                  const QString &wayOut = QStringLiteral("choose a smaller size"));

// A picture read from a file, or a message naming the file.
struct PictureRead {
    QImage picture;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads the picture at path: only a regular file is opened, so a FIFO cannot block; the name's
// suffix is only a hint; an EXIF orientation is applied. A WebP or TIFF picture (by its content
// or its name) that no installed reader takes is refused with a message naming the Debian package
// of Qt's image-format plugins, which reads them.
PictureRead readPicture(const QString &path);

// The outcome of converting one file: the BMP file's bytes and the bitmap they hold, or a message
// naming the file.
struct ConvertResult {
    QByteArray file;
    BmpImage image;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads the picture at path and converts it. A file no image reader takes, or a result too large
// for the loader, is refused.
ConvertResult convertFile(const QString &path, const ConvertSettings &settings);

// The same for a picture already read from path (tavikctl put reads it first to size it).
ConvertResult convertRead(const QString &path, const QImage &picture,
                          const ConvertSettings &settings);

} // namespace tavik
