#include "image/form2.h"

#include "app/form1.h"
#include "app/module1.h"
#include "image/readbmp.h"
#include "kit/controls.h"
#include "kit/twips.h"
#include "kit/uifonts.h"
#include "kit/widgetreporter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavik {

namespace {

// Client area of the window, in twips.
constexpr int ClientWidth = 4332;
constexpr int ClientHeight = 3096;

// Shows the picture in the file, stretched to the box by the label. A file the platform's
// picture loader cannot read leaves the box empty.
void showPicture(QLabel *box, const QString &path)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull())
        box->clear();
    else
        box->setPixmap(QPixmap::fromImage(picture));
}

} // namespace

Form2::Form2(Form1 &main)
    : QWidget(nullptr, FixedWindowFlags)
    , m_main(&main)
{
    setUpWindow(this, "Form2", QStringLiteral("File"), twipsSize(ClientWidth, ClientHeight),
                WindowBorder::Fixed);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();

    // Nothing here outlives the main window whose fields it fills.
    connect(&main, &QObject::destroyed, this, &QObject::deleteLater);

    centreOnScreen(this);
}

void Form2::buildControls()
{
    Text1 = place(new QLineEdit(this), "Text1", twipsRect(60, 60, 4215, 315), defaultFont());

    m_lists = new FileLists(this, QStringLiteral("*.bmp"), m_main->module().filepath,
                            twipsRect(60, 420, 2175, 1608), twipsRect(2280, 420, 1995, 1152),
                            twipsRect(2280, 1680, 1995, 288));
    File1 = m_lists->File1;
    Dir1 = m_lists->Dir1;
    Drive1 = m_lists->Drive1;
    // Changing the drive or the directory clears the preview and keeps filepath.
    connect(m_lists, &FileLists::pathChanged, this, &Form2::clearPreview);
    connect(m_lists, &FileLists::fileChosen, this, &Form2::showChosen);

    previewFrame =
        frame(this, "previewFrame", QStringLiteral("Preview"), twipsRect(2280, 2040, 1995, 1035));
    Image1 =
        place(new QLabel(previewFrame), "Image1", twipsRect(420, 240, 1215, 675), defaultFont());
    // Stretched to the box, whatever the picture's own proportions.
    Image1->setScaledContents(true);

    Command1 = button(this, "Command1", QStringLiteral("OK"), twipsRect(60, 2160, 2055, 375));
    Command2 = button(this, "Command2", QStringLiteral("Cancel"), twipsRect(60, 2640, 2055, 375));
    connect(Command1, &QPushButton::clicked, this, &Form2::ok);
    connect(Command2, &QPushButton::clicked, this, &Form2::cancel);
}

void Form2::clearPreview()
{
    Image1->clear();
}

QString Form2::path() const
{
    return m_lists->path();
}

bool Form2::setPath(const QString &dir)
{
    return m_lists->setPath(dir);
}

void Form2::chooseDrive(const QString &root)
{
    m_lists->chooseDrive(root);
}

void Form2::fileClicked(const QString &name)
{
    m_lists->fileClicked(name);
}

void Form2::showChosen(const QString &name)
{
    if (!m_main)
        return;
    Text1->setText(name);
    showPicture(Image1, m_main->module().filepath);
}

void Form2::ok()
{
    if (!m_main)
        return;
    Form1 &main = *m_main;
    Module1 &m = main.module();
    // The name box is not read: what the user typed there is not a path anyone built.
    const QString path = m.filepath;
    if (path.isEmpty()) {
        showMessageBox(this, QStringLiteral("No bitmap has been chosen. Click a file in the list, "
                                            "then OK."));
        return;
    }
    // The other chooser builds filepath too, for register files.
    if (!path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)) {
        showMessageBox(this, QStringLiteral("%1 is not a bitmap. Click a .bmp file in the list, "
                                            "then OK.")
                                 .arg(path));
        return;
    }

    // The file is read before anything changes, so a file the loader refuses leaves the main
    // window, the image and its compression as they were; once it is read, the main window takes
    // the name and the picture, then the attributes.
    // A refusal is told over the chooser: over the main window, the window manager would raise
    // that above the chooser, which then looks closed.
    WidgetReporter report(this);
    const bool loaded = readbmp(path, m.bmpdata, main, report, [&] {
        main.Text1->setText(path);
        showPicture(main.Image1, path);
    });
    if (!loaded)
        return;
    // The stream in compdata belongs to the image before. Unticking here is no click of the
    // user's, so it does not compress.
    main.Check1->setChecked(false);
    main.Label5->setText(QStringLiteral("0 Bytes"));
    close();
}

void Form2::cancel()
{
    close();
}

} // namespace tavik
