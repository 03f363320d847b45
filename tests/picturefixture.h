#pragma once

// Pictures for the conversion tests: drawn pixel by pixel, and converted by tavikctl.

#include "ctlrun.h"
#include "image/bmploader.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavik::test {

using Pixels = std::function<QRgb(int x, int y)>;

inline QImage picture(const QSize &size, const Pixels &colour)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colour(x, y));
    return image;
}

// tavikctl convert PICTUREFILE -o BITMAPFILE with the options, and the bitmap it wrote; printed,
// when given, gets what tavikctl printed. Nothing, with a warning that says why, when tavikctl
// fails or the bitmap does not load.
inline std::optional<BmpImage> convertedBitmap(const QString &pictureFile,
                                               const QString &bitmapFile,
                                               const QStringList &options,
                                               QString *printed = nullptr)
{
    const Run run = runProgram(
        QStringLiteral(TAVIK_CTL_BIN),
        QStringList{QStringLiteral("convert"), pictureFile, QStringLiteral("-o"), bitmapFile} +
            options);
    if (run.status != 0) {
        qWarning("tavikctl convert ended with %d: %s", run.status, qPrintable(run.err));
        return std::nullopt;
    }
    if (printed)
        *printed = run.out;
    LoadResult loaded = loadBmp(bitmapFile);
    if (!loaded.ok())
        qWarning("%s", qPrintable(loaded.error));
    return std::move(loaded.image);
}

} // namespace tavik::test
