#pragma once

// The main window on an in-process simulated line, with COM1 carrying a module at 19200 baud and
// every message box recorded instead of shown.

#include "app/form1.h"
#include "app/module1.h"
#include "kit/widgetreporter.h"
#include "sim/simserialcontrol.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace tavik::test {

// The windows keep settings of the user's (the import window its depth); the tests keep theirs in
// a folder of their own for the whole run, and never read or write the user's.
inline QString testSettingsFolder()
{
    static QTemporaryDir folder;
    static const bool set = [] {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, folder.path());
        return true;
    }();
    Q_UNUSED(set);
    return folder.path();
}

struct MainWindowFixture {
    explicit MainWindowFixture(quint8 commport = 1)
    {
        using namespace std::chrono_literals;
        testSettingsFolder();
        setMessageBoxFunction([this](QWidget *parent, const QString &text) {
            messages.append(text);
            messageParents.append(parent);
        });
        module = &line->attachModule(1);
        m.link.commport = commport;
        m.link.baudrate = 19200;
        m.link.setReplyTimeouts(2s, 50ms);
        form1 = std::make_unique<Form1>(m, line);
    }
    ~MainWindowFixture()
    {
        form1.reset();
        setMessageBoxFunction({});
    }

    QRadioButton *option(int n) const
    {
        return form1->findChild<QRadioButton *>(QStringLiteral("Option%1").arg(n));
    }

    // Complete frames of one command the module has received.
    int frames(quint8 command) const
    {
        int n = 0;
        for (const sim::FrameRecord &f : module->frames())
            n += f.command == command && f.complete ? 1 : 0;
        return n;
    }

    Module1 m;
    sim::SimSerialControl *line = new sim::SimSerialControl; // adopted by the window
    sim::ModuleModel *module = nullptr;
    std::unique_ptr<Form1> form1;
    QStringList messages;
    QList<QWidget *> messageParents; // the window each message box was shown over
};

// A control of a window by its name; the test stops where there is none.
template <typename T> T *control(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()),
               T::staticMetaObject.className(), name);
    return found;
}

// What a control shows as its caption: a frame's title, a button's or a label's text, a box's
// text; empty for any other control.
inline QString shownText(const QWidget *control)
{
    if (auto *g = qobject_cast<const QGroupBox *>(control))
        return g->title();
    if (auto *b = qobject_cast<const QAbstractButton *>(control))
        return b->text();
    if (auto *l = qobject_cast<const QLabel *>(control))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return e->text();
    return {};
}

} // namespace tavik::test
