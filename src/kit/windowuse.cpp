#include "kit/windowuse.h"

#include "kit/busymark.h"

#include <QAbstractButton>
#include <QObject>

namespace tavik {

namespace {

// The operations running in an owner and the unload waiting for them; a child of the owner, so it
// lives and goes with it.
class UseState final : public QObject {
public:
    explicit UseState(QObject *owner)
        : QObject(owner)
    {
        setObjectName(QLatin1String(Name));
    }

    static constexpr const char *Name = "tavikWindowUse";

    int running = 0;
    std::function<void()> unload;
};

UseState *stateOf(const QObject *owner)
{
    return owner ? owner->findChild<UseState *>(QLatin1String(UseState::Name),
                                                Qt::FindDirectChildrenOnly)
                 : nullptr;
}

UseState *makeState(QObject *owner)
{
    UseState *state = stateOf(owner);
    return state ? state : new UseState(owner);
}

} // namespace

WindowUse::WindowUse(QObject *owner, QAbstractButton *button)
    : m_owner(owner)
    , m_button(button)
{
    if (button) {
        if (BusyMark::isMarked(button))
            return;
        BusyMark::mark(button, true);
    }
    if (owner)
        ++makeState(owner)->running;
    m_held = true;
}

WindowUse::~WindowUse()
{
    if (!m_held)
        return;
    // The button or the owner may have gone while the operation waited (the program closing
    // under it).
    if (m_button)
        BusyMark::mark(m_button, false);
    UseState *state = stateOf(m_owner);
    if (!state || --state->running > 0 || !state->unload)
        return;
    const std::function<void()> unload = std::exchange(state->unload, {});
    unload();
}

bool WindowUse::inUse(const QObject *owner)
{
    const UseState *state = stateOf(owner);
    return state && state->running > 0;
}

void WindowUse::unloadWhenIdle(QObject *owner, std::function<void()> unload)
{
    if (!inUse(owner)) {
        unload();
        return;
    }
    stateOf(owner)->unload = std::move(unload);
}

} // namespace tavik
