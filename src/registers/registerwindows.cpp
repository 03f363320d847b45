#include "registers/registerwindows.h"

#include "kit/widgetreporter.h"
#include "kit/windowuse.h"
#include "link/link.h"
#include "registers/form4.h"
#include "registers/form6.h"
#include "registers/form7.h"
#include "registers/registerexchange.h"
#include "registers/registerfile.h"
#include "registers/registermap.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace tavik {

RegisterWindows::RegisterWindows(Link &link, QString &filepath, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_filepath(filepath)
{
}

RegisterWindows::~RegisterWindows()
{
    m_unloaded << m_form6.data() << m_form4.data() << m_form7.data();
    for (const QPointer<QWidget> &window : std::as_const(m_unloaded))
        delete window.data();
}

Form4 *RegisterWindows::registerWindow() const
{
    return m_form4;
}

Form7 *RegisterWindows::slideShowWindow() const
{
    return m_form7;
}

Form6 *RegisterWindows::fileChooser() const
{
    return m_form6;
}

Form4 *RegisterWindows::loadRegisterWindow()
{
    if (m_form4)
        return m_form4;
    // The program is closing: nothing is loaded any more.
    if (m_link.aborted())
        return nullptr;
    m_form4 = new Form4;
    Form4 *f = m_form4;
    connect(f, &Form4::closing, this, &RegisterWindows::registerWindowClosing);
    connect(f->Command1, &QPushButton::clicked, this, &RegisterWindows::setUpSlideShow);
    connect(f->Command2, &QPushButton::clicked, this, &RegisterWindows::openFileChooser);
    connect(f->Command3, &QPushButton::clicked, this, &RegisterWindows::readFromTavik);
    connect(f->Command4, &QPushButton::clicked, this, &RegisterWindows::writeToTavik);
    connect(f->Command5, &QPushButton::clicked, this, &RegisterWindows::initialiseTavik);
    Q_EMIT registerWindowLoaded(f);

    // Loading reads the module before the window can be shown. Its boxes count as loaded from
    // here on, so the read fills them without loading anything again.
    m_loading = true;
    {
        WindowUse use(this);
        WidgetReporter report(f);
        readregisters(m_link, *this, report);
        m_loading = false;
    }
    return m_form4;
}

Form7 *RegisterWindows::loadSlideShow()
{
    if (m_form7)
        return m_form7;
    if (m_link.aborted())
        return nullptr;
    m_form7 = new Form7;
    Q_EMIT slideShowLoaded(m_form7);
    return m_form7;
}

QLineEdit *RegisterWindows::box(int index)
{
    if (index < SlideShowFirst) {
        Form4 *f = loadRegisterWindow();
        return f ? f->box(index) : nullptr;
    }
    Form7 *s = loadSlideShow();
    return s ? s->Text1.at(size_t(index - SlideShowFirst)) : nullptr;
}

QString RegisterWindows::text(int index)
{
    const QLineEdit *b = box(index);
    return b ? b->text() : QString();
}

void RegisterWindows::setText(int index, const QString &text)
{
    if (QLineEdit *b = box(index))
        b->setText(text);
}

void RegisterWindows::setColourBar(int k, int value)
{
    if (Form4 *f = loadRegisterWindow())
        f->moveBar(k, colourBarMove(f->HScroll1.at(size_t(k))->value(), value));
}

void RegisterWindows::recolourSwatches()
{
    if (Form4 *f = loadRegisterWindow())
        f->recolourAll();
}

void RegisterWindows::raiseSlideShow()
{
    Form7 *s = loadSlideShow();
    // A hidden window stays hidden.
    if (s && s->isVisible())
        s->raise();
}

void RegisterWindows::showRegisterWindow()
{
    // The first read shows the window when it is done; a window on its way out is not shown
    // again.
    if (m_loading || m_unloadForm4)
        return;
    // Loading would read while another exchange runs, and the read would be refused: the click
    // only beeps, as a button of any other exchange does, and the window stays unloaded.
    if (!m_form4 && m_link.busy()) {
        if (LinkHost *host = m_link.host())
            host->refused();
        return;
    }
    Form4 *f = loadRegisterWindow();
    if (!f)
        return;
    f->show();
    f->raise();
    f->activateWindow();
}

void RegisterWindows::setUpSlideShow()
{
    if (m_unloadForm7)
        return;
    Form7 *s = loadSlideShow();
    if (!s)
        return;
    s->show();
    s->raise();
    s->activateWindow();
}

void RegisterWindows::openFileChooser()
{
    if (!m_form6) {
        m_form6 = new Form6(*this, m_filepath);
        Form6 *chooser = m_form6;
        connect(chooser, &Form6::closing, this, [this, chooser] { fileChooserClosing(chooser); });
        Q_EMIT fileChooserOpened(chooser);
    }
    m_form6->show();
    m_form6->raise();
    m_form6->activateWindow();
}

void RegisterWindows::readFromTavik()
{
    Form4 *f = m_form4;
    if (!f)
        return;
    {
        WindowUse use(this, f->Command3);
        if (!use)
            return;
        WidgetReporter report(f);
        readregisters(m_link, *this, report);
    }
    // Also after a failed read.
    raiseSlideShow();
}

void RegisterWindows::writeToTavik()
{
    Form4 *f = m_form4;
    if (!f)
        return;
    WindowUse use(this, f->Command4);
    if (!use)
        return;
    WidgetReporter report(f);
    writeregisters(m_link, *this, report);
}

void RegisterWindows::initialiseTavik()
{
    Form4 *f = m_form4;
    if (!f)
        return;
    WindowUse use(this, f->Command5);
    if (!use)
        return;
    WidgetReporter report(f);
    initmodule(m_link, *this, report);
}

bool RegisterWindows::loadFile(const QString &path, QWidget *window)
{
    WindowUse use(this);
    WidgetReporter report(window);
    return loadregfile(path, *this, report);
}

bool RegisterWindows::saveFile(const QString &path, QWidget *window)
{
    WindowUse use(this);
    WidgetReporter report(window);
    return saveregfile(path, *this, report);
}

void RegisterWindows::registerWindowClosing()
{
    m_unloadForm4 = true;
    m_unloadForm7 = true;
    if (m_form7)
        m_form7->hide();
    WindowUse::unloadWhenIdle(this, [this] { finishUnloads(); });
}

void RegisterWindows::fileChooserClosing(QWidget *chooser)
{
    if (m_form6 == chooser)
        m_form6 = nullptr;
    m_unloaded.append(chooser);
    WindowUse::unloadWhenIdle(this, [this] { finishUnloads(); });
}

void RegisterWindows::finishUnloads()
{
    if (m_unloadForm4) {
        m_unloaded.append(m_form4.data());
        m_form4 = nullptr;
        m_unloadForm4 = false;
    }
    if (m_unloadForm7) {
        m_unloaded.append(m_form7.data());
        m_form7 = nullptr;
        m_unloadForm7 = false;
    }
    // Deleted once the event that closed them is handled; until then they are hidden and no
    // longer reached from here.
    m_unloaded.removeAll(nullptr);
    for (const QPointer<QWidget> &window : std::as_const(m_unloaded))
        window->deleteLater();
}

} // namespace tavik
