#pragma once

// The simulated module's display as images: what a test expects to see, drawn independently of
// the model, and where it differs from what the simulator drew.

#include "sim/glyphs.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace tavik::test {

// A display of the given size, every pixel black (colour 0 of every depth's default).
inline QImage blackScreen(int width = 320, int height = 240)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// The glyph of code as the simulator draws a character: lit pixels in fg, the others in bg, the
// cell's top left at (x, y), every glyph row twice when tall.
inline void drawGlyph(QImage &image, quint8 code, int x, int y, bool tall, QRgb fg, QRgb bg)
{
    const sim::Glyph &rows = sim::glyph(code);
    for (int r = 0; r < (tall ? 16 : 8); ++r) {
        for (int c = 0; c < 8; ++c)
            image.setPixel(x + c, y + r, (rows[size_t(tall ? r / 2 : r)] & (0x80 >> c)) ? fg : bg);
    }
}

// The first pixel, row by row, where actual differs from expected, as a text; empty when the two
// are alike pixel for pixel.
inline QString firstDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("the image is %1 x %2, not %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            if (a != e)
                return QStringLiteral("pixel (%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(a).name(), QColor(e).name());
        }
    }
    return {};
}

} // namespace tavik::test
