#include "kit/busymark.h"

#include <QVariant>

namespace tavik {

namespace {

constexpr const char *MarkProperty = "tavikBusyMark";

} // namespace

BusyMark::BusyMark(QAbstractButton *button)
    : m_button(button)
{
    if (!button || isMarked(button))
        return;
    button->setProperty(MarkProperty, true);
    button->setCursor(Qt::WaitCursor);
    m_owner = true;
}

BusyMark::~BusyMark()
{
    // The window may have gone while its exchange waited (the program closing under it).
    if (!m_owner || !m_button)
        return;
    m_button->setProperty(MarkProperty, QVariant());
    m_button->unsetCursor();
}

bool BusyMark::isMarked(const QAbstractButton *button)
{
    return button && button->property(MarkProperty).toBool();
}

} // namespace tavik
