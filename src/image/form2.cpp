#include "image/form2.h"

#include "image/bmploader.h"
#include "image/colours.h"
#include "image/convert.h"
#include "image/imagedocument.h"
#include "image/readbmp.h"
#include "kit/controls.h"
#include "kit/twips.h"
#include "kit/uifonts.h"
#include "kit/widgetreporter.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavik {

namespace {

// Client area of the window, in twips.
constexpr int ClientWidth = 4332;
constexpr int ClientHeight = 3096;

} // namespace

void showBitmapPreview(QLabel *box, const QString &path)
{
    showPictureFile(box, path);
    if (!box->pixmap().isNull())
        return;
    const LoadResult loaded = loadBmp(path);
    if (!loaded.ok())
        return;
    const QImage picture = bitmapPicture(
        *loaded.image, depthColours(loaded.image->BitsPerPixel, defaultColourTable()));
    if (!picture.isNull())
        box->setPixmap(QPixmap::fromImage(picture));
}

Form2::Form2(ImageDocument &document)
    : QWidget(nullptr, FixedWindowFlags)
    , m_document(&document)
{
    setUpWindow(this, "Form2", QStringLiteral("File"), twipsSize(ClientWidth, ClientHeight),
                WindowBorder::Fixed);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();

    // Nothing here outlives the document it loads into.
    connect(&document, &QObject::destroyed, this, &QObject::deleteLater);

    centreOnScreen(this);
}

void Form2::buildControls()
{
    Text1 = textBox(this, "Text1", QString(), twipsRect(60, 60, 4215, 315),
                    QLatin1String(NameBoxAccessibleName));

    m_lists = new FileLists(this, QStringLiteral("*.bmp"), m_document->filepath(),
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
    if (!m_document)
        return;
    Text1->setText(name);
    showBitmapPreview(Image1, m_document->filepath());
}

void Form2::ok()
{
    if (!m_document)
        return;
    // The name box is not read: what the user typed there is not a path anyone built.
    const QString path = m_document->filepath();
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

    // The file is read before anything changes, so a file the loader refuses leaves the image,
    // its compression and the main window as they were.
    // A refusal is told over the chooser: over the main window, the window manager would raise
    // that above the chooser, which then looks closed.
    WidgetReporter report(this);
    if (!readbmp(path, *m_document, report))
        return;
    close();
}

void Form2::cancel()
{
    close();
}

} // namespace tavik
