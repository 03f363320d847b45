#include "registers/form6.h"

#include "common/safefile.h"
#include "kit/controls.h"
#include "kit/filelists.h"
#include "kit/twips.h"
#include "kit/uifonts.h"
#include "kit/widgetreporter.h"
#include "kit/windowuse.h"
#include "registers/registerfile.h"
#include "registers/registerwindows.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tavik {

namespace {

// Client area of the window, in twips.
constexpr int ClientWidth = 4560;
constexpr int ClientHeight = 3084;

} // namespace

Form6::Form6(RegisterWindows &windows, QString &filepath)
    : QWidget(nullptr, SizeableWindowFlags)
    , m_windows(windows)
    , m_filepath(filepath)
{
    setUpWindow(this, "Form6", QStringLiteral("Form6"), twipsSize(ClientWidth, ClientHeight),
                WindowBorder::Sizeable);

    Text1 = textBox(this, "Text1", QString(), twipsRect(0, 0, 4215, 315),
                    QLatin1String(NameBoxAccessibleName));
    m_lists = new FileLists(this, QStringLiteral("*.hex"), filepath, twipsRect(0, 360, 2175, 1608),
                            twipsRect(2220, 360, 1995, 1152), twipsRect(2220, 1620, 1995, 288));
    File1 = m_lists->File1;
    Dir1 = m_lists->Dir1;
    Drive1 = m_lists->Drive1;
    Command1 = button(this, "Command1", QStringLiteral("Load"), twipsRect(0, 2160, 2055, 375));
    Command2 = button(this, "Command2", QStringLiteral("Cancel"), twipsRect(0, 2640, 2055, 375));
    Command3 = button(this, "Command3", QStringLiteral("Save"), twipsRect(2280, 2160, 2052, 372));

    connect(m_lists, &FileLists::fileChosen, Text1, &QLineEdit::setText);
    // Every change of the name box, typed or set by a click or a save, builds filepath.
    connect(Text1, &QLineEdit::textChanged, this, &Form6::nameChanged);
    connect(Command1, &QPushButton::clicked, this, &Form6::load);
    connect(Command2, &QPushButton::clicked, this, &Form6::cancel);
    connect(Command3, &QPushButton::clicked, this, &Form6::save);
    centreOnScreen(this);
}

QString Form6::path() const
{
    return m_lists->path();
}

bool Form6::setPath(const QString &dir)
{
    return m_lists->setPath(dir);
}

void Form6::nameChanged(const QString &name)
{
    m_filepath = chooserPath(m_lists->path(), name);
}

void Form6::load()
{
    // A load or save that waits (for the module's read, or a message) takes no second one.
    if (WindowUse::inUse(this))
        return;
    WindowUse use(this, Command1);
    // The file last chosen in either chooser, or named in the name box.
    const QString path = m_filepath;
    if (m_windows.loadFile(path, this))
        close();
}

void Form6::save()
{
    if (WindowUse::inUse(this))
        return;
    WindowUse use(this, Command3);
    const QString name = hexFileName(Text1->text());
    Text1->setText(name);
    const QString path = chooserPath(m_lists->path(), name);
    m_filepath = path;
    // The list leaves out hidden files (".hex" itself, saved from an empty name box) and files
    // made since it was read; a save over any of them asks too.
    const bool listed =
        !File1->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty();
    const bool exists = listed || whatStandsAt(path) == Standing::File;
    if (exists && !askQuestion(this, QLatin1String(OverwriteQuestion)))
        return;
    if (m_windows.saveFile(path, this))
        m_lists->refreshFiles();
}

void Form6::cancel()
{
    close();
    m_windows.raiseSlideShow();
}

void Form6::closeEvent(QCloseEvent *event)
{
    event->accept();
    Q_EMIT closing();
}

} // namespace tavik
