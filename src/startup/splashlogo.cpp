#include "startup/splashlogo.h"

#include "kit/uifonts.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavik {

QPixmap splashLogo(const QSize &size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, size.width(), size.height());
    const qreal h = area.height();

    // Backdrop: a deep blue band with rounded ends.
    QLinearGradient band(area.topLeft(), area.bottomLeft());
    band.setColorAt(0, QColor(0x1f, 0x3f, 0x7a));
    band.setColorAt(1, QColor(0x0b, 0x1d, 0x40));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), h * 0.18, h * 0.18);

    // The module: a bezel with a screen of lit cells in a few of its sixteen colours.
    const QRectF bezel(h * 0.16, h * 0.16, h * 0.92, h * 0.68);
    p.setBrush(QColor(0xd8, 0xdd, 0xe6));
    p.drawRoundedRect(bezel, h * 0.06, h * 0.06);
    const QRectF screen = bezel.adjusted(h * 0.07, h * 0.07, -h * 0.07, -h * 0.07);
    p.setBrush(QColor(0x10, 0x14, 0x1c));
    p.drawRect(screen);
    const QColor cells[] = {QColor(0xe8, 0x4a, 0x3c), QColor(0xf2, 0xc1, 0x2e),
                            QColor(0x3c, 0xb8, 0x5a), QColor(0x39, 0x8e, 0xe0)};
    constexpr int Columns = 6;
    constexpr int Rows = 4;
    const qreal cw = screen.width() / Columns;
    const qreal ch = screen.height() / Rows;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            // A diagonal stripe of colour on the dark screen.
            const int k = (c - r + Rows) % Columns;
            if (k >= 4)
                continue;
            p.setBrush(cells[k]);
            p.drawRect(QRectF(screen.left() + c * cw + cw * 0.12, screen.top() + r * ch + ch * 0.12,
                              cw * 0.76, ch * 0.76));
        }
    }

    // The name and a short line under it.
    const qreal textLeft = bezel.right() + h * 0.22;
    const QRectF textArea(textLeft, 0, area.right() - textLeft - h * 0.16, h);
    QFont name = uiFont(8, true);
    name.setPixelSize(qRound(h * 0.46));
    name.setLetterSpacing(QFont::PercentageSpacing, 112);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(textArea.adjusted(0, h * 0.08, 0, -h * 0.40), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("TAVIK"));
    QFont line = uiFont(8);
    line.setPixelSize(qRound(h * 0.17));
    p.setFont(line);
    p.setPen(QColor(0xb8, 0xc8, 0xe8));
    p.drawText(textArea.adjusted(0, h * 0.64, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("graphics display module"));
    return pixmap;
}

} // namespace tavik
