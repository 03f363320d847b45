#include "kit/swatch.h"

#include <QPainter>

namespace tavik {

namespace {

// Corner radius of a rounded rectangle, in pixels.
constexpr qreal CornerRadius = 4;

QString colourWords(const QColor &colour)
{
    return QStringLiteral("red %1, green %2, blue %3")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

} // namespace

Swatch::Swatch(QWidget *parent, Shape shape, const QString &accessibleName)
    : QWidget(parent)
    , m_shape(shape)
{
    setAccessibleName(accessibleName);
    setAccessibleDescription(colourWords(m_colour));
}

void Swatch::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    setAccessibleDescription(colourWords(m_colour));
    update();
}

void Swatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.setBrush(m_colour);
    // The outline's centre half a pixel inside, so all of it is drawn.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_shape == Shape::Oval)
        p.drawEllipse(area);
    else
        p.drawRoundedRect(area, CornerRadius, CornerRadius);
}

} // namespace tavik
