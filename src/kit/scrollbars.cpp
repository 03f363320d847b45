#include "kit/controls.h"
#include "kit/uifonts.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <algorithm>

namespace tavik {

namespace {

// The parts of a small horizontal bar: an arrow at each end as long as half the bar's height, and
// between them the track with a thumb as long as an arrow, so a bar of 25 x 9 pixels keeps 10
// pixels of travel for its thumb.
struct SmallBarParts {
    QRect subLine;
    QRect addLine;
    QRect groove;
    QRect slider;
};

SmallBarParts smallBarParts(const QStyleOptionSlider &option)
{
    const QRect r = option.rect;
    const int arrow = std::clamp((r.height() + 1) / 2, 1, r.width() / 4);
    SmallBarParts parts;
    parts.subLine = QRect(r.left(), r.top(), arrow, r.height());
    parts.addLine = QRect(r.right() - arrow + 1, r.top(), arrow, r.height());
    parts.groove = r.adjusted(arrow, 0, -arrow, 0);
    const int thumb = std::min(arrow, parts.groove.width());
    const int at =
        QStyle::sliderPositionFromValue(option.minimum, option.maximum, option.sliderPosition,
                                        parts.groove.width() - thumb, option.upsideDown);
    parts.slider = QRect(parts.groove.left() + at, r.top(), thumb, r.height());
    return parts;
}

// The kit's scroll bars. A vertical one (a spinner) keeps the platform's look, with a frame in the
// highlight colour while it has the focus. A horizontal one is laid out and drawn here, as
// smallBarParts places its parts; its thumb takes the highlight colour while it has the focus.
class ScrollBarStyle final : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar || bar->orientation != Qt::Horizontal)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const SmallBarParts parts = smallBarParts(*bar);
        switch (part) {
        case SC_ScrollBarSubLine:
            return parts.subLine;
        case SC_ScrollBarAddLine:
            return parts.addLine;
        case SC_ScrollBarGroove:
            return parts.groove;
        case SC_ScrollBarSlider:
            return parts.slider;
        case SC_ScrollBarSubPage:
            return QRect(parts.groove.topLeft(), parts.slider.bottomLeft() - QPoint(1, 0));
        case SC_ScrollBarAddPage:
            return QRect(parts.slider.topRight() + QPoint(1, 0), parts.groove.bottomRight());
        default:
            return QRect();
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        if (bar->orientation == Qt::Horizontal) {
            drawSmallBar(*bar, painter);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (bar->state & State_HasFocus) {
            painter->save();
            painter->setPen(QPen(bar->palette.color(QPalette::Highlight), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(bar->rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

private:
    static void drawSmallBar(const QStyleOptionSlider &bar, QPainter *painter)
    {
        const SmallBarParts parts = smallBarParts(bar);
        const QPalette &palette = bar.palette;
        const bool enabled = bar.state & State_Enabled;
        const bool focused = bar.state & State_HasFocus;
        const auto pressed = [&bar](SubControl part) {
            return (bar.state & State_Sunken) && (bar.activeSubControls & part);
        };

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QColor track =
            palette.color(QPalette::Window)
                .darker(pressed(SC_ScrollBarSubPage) || pressed(SC_ScrollBarAddPage) ? 135 : 115);
        painter->fillRect(parts.groove, track);

        const QColor outline = palette.color(QPalette::Dark);
        const auto box = [&](const QRect &r, const QColor &fill) {
            painter->fillRect(r, fill);
            painter->setPen(QPen(outline, 0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r.adjusted(0, 0, -1, -1));
        };
        const QColor button = palette.color(QPalette::Button);
        box(parts.subLine, pressed(SC_ScrollBarSubLine) ? button.darker(120) : button);
        box(parts.addLine, pressed(SC_ScrollBarAddLine) ? button.darker(120) : button);

        QColor thumb = focused ? palette.color(QPalette::Highlight) : button;
        if (pressed(SC_ScrollBarSlider))
            thumb = thumb.darker(120);
        box(parts.slider, thumb);

        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(
            palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter->drawPolygon(arrow(parts.subLine, -1));
        painter->drawPolygon(arrow(parts.addLine, 1));
        painter->restore();
    }

    // A triangle in the middle of r pointing left (direction -1) or right (1).
    static QPolygonF arrow(const QRect &r, int direction)
    {
        const QPointF centre = QRectF(r).center();
        const qreal half = std::max<qreal>(1.5, r.height() / 3.0);
        const qreal depth = std::min<qreal>(half, r.width() / 2.0 - 0.5);
        const qreal tip = centre.x() + direction * depth / 2;
        const qreal base = centre.x() - direction * depth / 2;
        return QPolygonF({QPointF(tip, centre.y()), QPointF(base, centre.y() - half),
                          QPointF(base, centre.y() + half)});
    }
};

// The one style every kit scroll bar is drawn with; a child of the application, so it outlives
// every window.
QStyle *scrollBarStyle()
{
    static QStyle *style = [] {
        auto *s = new ScrollBarStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

// A spinner's own class, so that a screen reader is given its value as the user sees it.
class Spinner final : public QScrollBar {
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent)
        : QScrollBar(Qt::Vertical, parent)
    {
    }
};

// What a screen reader reads of a spinner: a spin button whose value runs over 0..max, where the
// scroll bar itself holds -max..0.
class SpinnerAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SpinnerAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::SpinBox)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return QString::number(spinnerValue(bar()));
        return QAccessibleWidget::text(which);
    }

    QVariant currentValue() const override { return spinnerValue(bar()); }
    void setCurrentValue(const QVariant &value) override { bar()->setValue(-value.toInt()); }
    QVariant maximumValue() const override { return -bar()->minimum(); }
    QVariant minimumValue() const override { return -bar()->maximum(); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }

private:
    QScrollBar *bar() const { return static_cast<QScrollBar *>(widget()); }
};

QAccessibleInterface *spinnerAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(Spinner::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new SpinnerAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void installSpinnerAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(spinnerAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

// What the kit's scroll bars share: their place and name, the focus from Tab and a click, and
// the style that marks the focus.
template <typename Bar>
Bar *kitBar(Bar *bar, const char *name, const QRect &geometry, const QString &accessibleName)
{
    place(bar, name, geometry, defaultFont());
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setStyle(scrollBarStyle());
    bar->setAccessibleName(accessibleName);
    return bar;
}

} // namespace

QScrollBar *spinner(QWidget *parent, const char *name, const QRect &geometry, int max, int value,
                    const QString &accessibleName)
{
    installSpinnerAccessible();
    auto *bar = kitBar(new Spinner(parent), name, geometry, accessibleName);
    bar->setRange(-max, 0);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(-value);
    return bar;
}

int spinnerValue(const QScrollBar *bar)
{
    return -bar->value();
}

QScrollBar *smallScrollBar(QWidget *parent, const char *name, const QRect &geometry, int max,
                           int step, const QString &accessibleName)
{
    auto *bar = kitBar(new QScrollBar(Qt::Horizontal, parent), name, geometry, accessibleName);
    bar->setRange(0, max);
    bar->setSingleStep(step);
    bar->setPageStep(step);
    // A scroll bar turns its controls round by default, which sends the Left key to the right;
    // here Left lowers the value and Right, Up and Page Up raise it.
    bar->setInvertedControls(false);
    return bar;
}

} // namespace tavik

#include "scrollbars.moc"
