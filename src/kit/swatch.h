#pragma once

#include <QColor>
#include <QWidget>

namespace tavik {

// A colour swatch: a shape filled solid with one colour and outlined in the text colour, black
// until it is given a colour.
class Swatch final : public QWidget {
    Q_OBJECT
public:
    enum class Shape { RoundedRectangle, Oval };

    Swatch(QWidget *parent, Shape shape);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    QColor m_colour = Qt::black;
};

} // namespace tavik
