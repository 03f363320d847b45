#pragma once

#include "common/reporter.h"

#include <QPointer>
#include <functional>

class QWidget;

namespace tavik {

// Shows a message box over parent.
using MessageBoxFunction = std::function<void(QWidget *parent, const QString &text)>;

// A modal message box with the text and an OK button over parent; returns once it is dismissed.
void showMessageBox(QWidget *parent, const QString &text);

// Replaces the message box for the whole program, so that tests can record the texts instead of
// blocking on a modal box. An empty function puts the real box back.
void setMessageBoxFunction(MessageBoxFunction show);

// Asks a question over parent; true when it is answered Yes.
using QuestionBoxFunction = std::function<bool(QWidget *parent, const QString &text)>;

// A modal message box with the question and the buttons Yes and No over parent; returns once it
// is answered. Closing the box answers No.
bool askQuestion(QWidget *parent, const QString &text);

// Replaces the question box for the whole program, as setMessageBoxFunction does for messages.
// An empty function puts the real box back.
void setQuestionBoxFunction(QuestionBoxFunction ask);

// How actions started from a window report: message boxes over that window, and the hourglass
// over it while busy.
class WidgetReporter final : public Reporter {
public:
    explicit WidgetReporter(QWidget *window);
    void message(const QString &text) override;
    void busy(bool on) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace tavik
