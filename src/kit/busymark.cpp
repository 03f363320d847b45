#include "kit/busymark.h"

#include <QAbstractButton>
#include <QVariant>

namespace tavik::BusyMark {

namespace {

constexpr const char *MarkProperty = "tavikBusyMark";

} // namespace

void mark(QAbstractButton *button, bool on)
{
    if (!button)
        return;
    if (on) {
        button->setProperty(MarkProperty, true);
        button->setCursor(Qt::WaitCursor);
    } else {
        button->setProperty(MarkProperty, QVariant());
        button->unsetCursor();
    }
}

bool isMarked(const QAbstractButton *button)
{
    return button && button->property(MarkProperty).toBool();
}

} // namespace tavik::BusyMark
