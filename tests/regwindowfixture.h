#pragma once

// The main window with its register windows on the in-process simulated line, the module found
// (so "Modify Registers" is on), every message and question recorded.

#include "app/form1.h"
#include "kit/swatch.h"
#include "kit/widgetreporter.h"
#include "link/protocol.h"
#include "registers/form4.h"
#include "registers/form6.h"
#include "registers/form7.h"
#include "registers/registerwindows.h"
#include "windowfixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>

namespace tavik::test {

// The offscreen platform warns at every raise of a window; the raises themselves are what the
// tests count, through the windows' ZOrderChange events.
inline void quietRaises()
{
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (text != QLatin1String("This plugin does not support raise()"))
                previous(type, context, text);
        });
}

// Counts the times a window is raised.
class RaiseLog : public QObject {
public:
    explicit RaiseLog(QWidget *window) { window->installEventFilter(this); }
    int raises = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raises;
        return QObject::eventFilter(watched, event);
    }
};

struct RegisterWindowFixture : MainWindowFixture {
    RegisterWindowFixture()
    {
        quietRaises();
        form1->enableModuleButtons();
        setQuestionBoxFunction([this](QWidget *, const QString &text) {
            questions.append(text);
            return answer;
        });
    }
    ~RegisterWindowFixture() { setQuestionBoxFunction({}); }

    RegisterWindows &windows() const
    {
        return static_cast<RegisterWindows &>(form1->registerBoxes());
    }
    Form4 *form4() const { return windows().registerWindow(); }
    Form7 *form7() const { return windows().slideShowWindow(); }
    Form6 *form6() const { return windows().fileChooser(); }

    void modifyRegisters() const
    {
        QTest::mouseClick(control<QPushButton>(*form1, "Command4"), Qt::LeftButton);
    }

    // Windows closed by the program go once their closing event is handled.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QStringList questions;
    bool answer = true;
};

} // namespace tavik::test
