#pragma once

#include <QPointer>
#include <functional>

class QAbstractButton;
class QObject;

namespace tavik {

// What a window's operation holds while it runs. Every exchange with the module, and every
// message box, lets window events run while it waits, so a click or a close can arrive in the
// middle of it. The program's rules for that, all of them:
//
//   - a click on the button whose operation is running is ignored: the button carries its busy
//     mark (the hourglass pointer over it) until the operation ends;
//   - a click that would start another exchange with the module, from any window, is refused by
//     the link's one-at-a-time lock (ExchangeSession), with a beep;
//   - a window closed while an operation runs in it is hidden at once and unloaded (deleted) only
//     when the last operation in it has ended, so nothing on the operation's stack goes away;
//   - anything else (typing, moving a spinner, opening another window) goes on as usual.
//
//     WindowUse use(this, Command4); // the window, and the button the operation runs for
//     if (!use)
//         return; // that button's operation is still running
//
// The owner is the window, or the object that loads and unloads a group of windows.
class WindowUse {
public:
    explicit WindowUse(QObject *owner, QAbstractButton *button = nullptr);
    ~WindowUse();
    WindowUse(const WindowUse &) = delete;
    WindowUse &operator=(const WindowUse &) = delete;

    // False when the button already carried its busy mark: this click is to be ignored, and the
    // use holds nothing.
    explicit operator bool() const { return m_held; }

    // Whether an operation runs in owner now.
    static bool inUse(const QObject *owner);

    // Runs unload once no operation runs in owner: at once when none does, else when the last
    // one ends. A second request before then replaces the first.
    static void unloadWhenIdle(QObject *owner, std::function<void()> unload);

private:
    QPointer<QObject> m_owner;
    QPointer<QAbstractButton> m_button;
    bool m_held = false;
};

} // namespace tavik
