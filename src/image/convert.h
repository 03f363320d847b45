#pragma once

// Any picture Qt's image readers take (PNG, JPEG, GIF, BMP and what the installed image-format
// plugins add), turned into a bitmap the module can be sent: an uncompressed, bottom-up BMP at 1,
// 2, 4 or 8 bits per pixel whose pixel values are what the module shows (image/colours.h says
// what each stands for). The written file's colour table holds these colours, so a picture viewer
// shows what the module will show.

#include "image/bmpimage.h"
#include "image/colours.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

namespace tavik {

class Reporter;

// The colour table of a register file (".hex"), checked as the register-file chooser's "Load"
// checks it; a refused file is reported with a message naming it.
std::optional<ColourTable> readColourTable(const QString &path, Reporter &report);

struct ConvertSettings {
    int depth = 4;       // bits per pixel: 1, 2, 4 or 8
    QSize fit;           // when valid, the picture is scaled to the largest size within it that
                         // keeps its aspect (up or down)
    bool dither = false; // error diffusion instead of the nearest colour for every pixel
    ColourTable lut = defaultColourTable(); // the module's colours, for depth 4
};

// The size a picture of size picture takes: the largest within fit that keeps its aspect (at
// least 1x1), or its own size when fit is not valid.
QSize convertedSize(const QSize &picture, const QSize &fit);

// The picture as the module will show it: a Format_Indexed8 image whose pixel indexes are the
// pixel values (below 2^depth) and whose colour table is depthColours. Scaled first when the
// settings ask for it. Transparent parts are laid on colour 0, the colour a cleared display
// shows. 1 and 2 bits go by the picture's brightness (QImage's grey level, in linear light), 4
// and 8 bits by the colour. Without dithering every pixel takes the nearest entry (by the sum of
// the component differences). Dithering spreads each pixel's error over its neighbours: at 1 bit
// by QImage's own diffusion, at the other depths by Floyd and Steinberg's weights, since QImage
// dithers onto no colour table but its own.
QImage convertPicture(const QImage &picture, const ConvertSettings &settings);

// The bitmap the loader makes of the written file: the indexes packed depth bits to the pixel,
// the leftmost pixel in the high bits, rows padded to four bytes, bottom row first.
BmpImage packPixels(const QImage &indexed, int depth);

// The bytes of an uncompressed BMP file holding image: 14-byte file header, 40-byte info header,
// the colour table (colours, blue-green-red-0 each) and the pixel bytes as image holds them.
QByteArray bmpFile(const BmpImage &image, const QList<QRgb> &colours);

// Why a picture of size cannot be a bitmap at depth, as the loader would refuse it (wider than
// 32767 pixels or a row of more than 32767 bits, more than 32767 rows), naming --fit as the way
// out; empty when it can.
QString sizeRefusal(const QSize &size, int depth);

// The outcome of converting one file: the BMP file's bytes and the bitmap they hold, or a message
// naming the file.
struct ConvertResult {
    QByteArray file;
    BmpImage image;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads the picture at path (only a regular file is opened, so a FIFO cannot block; an EXIF
// orientation is applied) and converts it. A file no image reader takes, or a result too large
// for the loader, is refused.
ConvertResult convertFile(const QString &path, const ConvertSettings &settings);

} // namespace tavik
