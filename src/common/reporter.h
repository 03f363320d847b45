#pragma once

#include <QString>
#include <QtGlobal>

namespace tavik {

// How an exchange with the module ended: done; not started because a value, the port or another
// running exchange stopped it before anything was sent; or failed on a reply of the module.
enum class Outcome { Done, NotStarted, Failed };

// How an exchange with the module, or any other action of the core, tells the user what happens.
// The windows show message boxes, tavikctl prints, the tests record.
class Reporter {
public:
    virtual ~Reporter() = default;

    // A message box with the text and an OK button; returns once it is dismissed.
    virtual void message(const QString &text) = 0;

    // The hourglass over the main window, on and off.
    virtual void busy(bool on) { Q_UNUSED(on); }

    // The "Sending..." window of an upload: shown, its bar's maximum set, the bar's value set
    // after every data byte (with the bytes sent of the total, for a readout beside the bar),
    // and closed.
    virtual void sendingShown() {}
    virtual void sendingMaximum(int maximum) { Q_UNUSED(maximum); }
    virtual void sendingProgress(int value, qint64 sent, qint64 total)
    {
        Q_UNUSED(value);
        Q_UNUSED(sent);
        Q_UNUSED(total);
    }
    virtual void sendingClosed() {}
};

} // namespace tavik
