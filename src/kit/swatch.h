#pragma once

#include <QColor>
#include <QWidget>

namespace tavik {

// A colour swatch: a shape filled solid with one colour and outlined in the text colour, black
// until it is given a colour. A screen reader reads it by the name it is made with, and its colour
// as "red 240, green 0, blue 0".
class Swatch final : public QWidget {
    Q_OBJECT
public:
    enum class Shape { RoundedRectangle, Oval };

    Swatch(QWidget *parent, Shape shape, const QString &accessibleName);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    QColor m_colour = Qt::black;
};

} // namespace tavik
