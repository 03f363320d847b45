#include "kit/uifonts.h"

#include <QFont>

namespace tavik {

QStringList sansSerifFamilies()
{
    // Liberation Sans (fonts-liberation) and Arimo share Arial's widths, which are close to
    // those of the bitmap font the layouts were made with.
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
            QStringLiteral("Helvetica")};
}

QFont uiFont(qreal points, bool bold)
{
    QFont font;
    font.setFamilies(sansSerifFamilies());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    return font;
}

QFont defaultFont()
{
    return uiFont(DefaultPoints);
}

QFont boldFont()
{
    return uiFont(DefaultPoints, true);
}

QFont narrowFont()
{
    QFont font = defaultFont();
    // Liberation Sans Narrow comes with the same package as Liberation Sans; where it is
    // missing the condensed stretch picks the nearest face.
    font.setFamilies(QStringList{QStringLiteral("Liberation Sans Narrow")} + sansSerifFamilies());
    font.setStretch(QFont::Condensed);
    return font;
}

} // namespace tavik
