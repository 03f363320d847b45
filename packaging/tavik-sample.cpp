// tavik-sample: draws the sample picture the README's tour imports, so the project ships a
// picture of its own making.
//
//   tavik-sample FILE.png
//
// A 240 x 160 landscape with the gradients a photograph has (a sky, a sun, hills, a lake), and
// the line art and text where dithering shows most: a house drawn in one-pixel lines, the name in
// the simulator's 8x8 characters, a colour strip, a grey ramp and rows of ever finer lines. Every
// depth and every dithering mode leaves it looking different.

#include "sim/glyphs.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

constexpr QSize SampleSize(240, 160);
constexpr int SceneHeight = 112; // the landscape; the strips below it
constexpr int StripHeight = 16;
constexpr int GlyphSide = 8;

// text in the simulator's 8x8 characters, each pixel a scale x scale square, from (x, y).
void drawText(QPainter &painter, int x, int y, const char *text, int scale, const QColor &colour)
{
    for (const char *c = text; *c; ++c, x += GlyphSide * scale) {
        const tavik::sim::Glyph &g = tavik::sim::glyph(quint8(*c));
        for (int row = 0; row < GlyphSide; ++row)
            for (int column = 0; column < GlyphSide; ++column)
                if (g[size_t(row)] & (0x80 >> column))
                    painter.fillRect(x + column * scale, y + row * scale, scale, scale, colour);
    }
}

// A hill: the ridge down to the bottom of the landscape, shaded from top at row crest down.
void drawHill(QPainter &painter, QPainterPath ridge, int crest, const QColor &top,
              const QColor &bottom)
{
    ridge.lineTo(SampleSize.width(), SceneHeight);
    ridge.lineTo(0, SceneHeight);
    QLinearGradient shade(0, crest, 0, SceneHeight);
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    painter.setBrush(shade);
    painter.drawPath(ridge);
}

void drawScene(QPainter &painter)
{
    QLinearGradient sky(0, 0, 0, SceneHeight);
    sky.setColorAt(0, QColor(40, 90, 190));
    sky.setColorAt(0.55, QColor(250, 190, 130));
    sky.setColorAt(1, QColor(250, 230, 200));
    painter.fillRect(0, 0, SampleSize.width(), SceneHeight, sky);

    QRadialGradient sun(QPointF(180, 42), 30);
    sun.setColorAt(0, QColor(255, 250, 200));
    sun.setColorAt(0.4, QColor(255, 210, 80));
    sun.setColorAt(1, QColor(255, 160, 60, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    painter.drawEllipse(QPointF(180, 42), 30, 30);

    QPainterPath far(QPointF(0, 70));
    far.cubicTo(60, 40, 110, 80, 170, 58);
    far.cubicTo(200, 48, 225, 60, 240, 55);
    drawHill(painter, far, 45, QColor(110, 140, 170), QColor(60, 90, 120));
    QPainterPath near(QPointF(0, 92));
    near.cubicTo(70, 70, 150, 100, 240, 80);
    drawHill(painter, near, 75, QColor(120, 180, 60), QColor(30, 90, 30));

    QLinearGradient lake(150, 96, 230, 110);
    lake.setColorAt(0, QColor(90, 160, 220));
    lake.setColorAt(1, QColor(20, 60, 140));
    painter.setBrush(lake);
    painter.drawEllipse(QRectF(140, 94, 90, 14));
}

// A house in one-pixel black lines on white walls: the edges error diffusion frays.
void drawHouse(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(24, 72, 44, 30);
    painter.drawPolygon(QPolygon({QPoint(20, 72), QPoint(46, 52), QPoint(72, 72)}));
    painter.drawRect(30, 80, 12, 10);
    painter.drawLine(36, 80, 36, 90);
    painter.drawLine(30, 85, 42, 85);
    painter.setBrush(QColor(150, 80, 40));
    painter.drawRect(50, 82, 10, 20);
    painter.setRenderHint(QPainter::Antialiasing, true);
}

void drawStrips(QPainter &painter)
{
    const int width = SampleSize.width();
    QLinearGradient hues(0, 0, width, 0);
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
    painter.fillRect(0, SceneHeight, width, StripHeight, hues);

    QLinearGradient greys(0, 0, width, 0);
    greys.setColorAt(0, Qt::black);
    greys.setColorAt(1, Qt::white);
    painter.fillRect(0, SceneHeight + StripHeight, width, StripHeight, greys);

    // Black lines on white, one pixel wide, with gaps of 4, 3, 2 and 1 pixels; then the text.
    const int top = SceneHeight + 2 * StripHeight;
    painter.fillRect(0, top, width, StripHeight, Qt::white);
    int x = 2;
    for (int gap = 4; gap >= 1; --gap) {
        for (int line = 0; line < 8; ++line, x += gap + 1)
            painter.fillRect(x, top + 2, 1, StripHeight - 4, Qt::black);
        x += 4;
    }
    drawText(painter, x + 4, top + 4, "Depth 1 2 4 8", 1, Qt::black);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavik-sample FILE.png\n");
        return 2;
    }
    QImage sample(SampleSize, QImage::Format_RGB32);
    QPainter painter(&sample);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawScene(painter);
    drawHouse(painter);
    painter.fillRect(6, 6, 5 * GlyphSide * 2 + 6, GlyphSide * 2 + 6, Qt::white);
    drawText(painter, 9, 9, "TAVIK", 2, QColor(20, 20, 120));
    drawStrips(painter);
    painter.end();
    if (!sample.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "tavik-sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
