#include "image/form2.h"

#include "kit/controls.h"
#include "app/form1.h"
#include "app/module1.h"
#include "kit/twips.h"
#include "kit/uifonts.h"
#include "kit/widgetreporter.h"
#include "image/readbmp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace tavik {

namespace {

// Client area of the window, in twips.
constexpr int ClientWidth = 4332;
constexpr int ClientHeight = 3096;

// How far each level of the directory list is indented, and its folder icons, in pixels: small
// enough for five directories to show at once.
constexpr int DirectoryIndent = 6;
constexpr int DirectoryIconSize = 13;

constexpr int PathRole = Qt::UserRole;

// Filesystems that are shares on other machines; everything else is listed only when it sits
// on a block device.
bool isNetworkFilesystem(const QByteArray &type)
{
    static const QList<QByteArray> types = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"};
    return types.contains(type);
}

// root is root itself or one of the directories above dir.
bool isUnder(const QString &dir, const QString &root)
{
    if (dir == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return dir.startsWith(prefix);
}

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

QString directoryText(const QString &dir)
{
    const QDir d(dir);
    return d.isRoot() ? QDir::toNativeSeparators(dir) : d.dirName();
}

} // namespace

QString chooserPath(const QString &directory, const QString &name)
{
    const QString dir = QDir::toNativeSeparators(directory);
    if (dir.endsWith(QDir::separator()))
        return dir + name;
    return dir + QDir::separator() + name;
}

QStringList chooserDrives()
{
    QStringList more;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid())
            continue;
        const QString root = QDir::cleanPath(volume.rootPath());
        const QByteArray device = volume.device();
        const bool block = device.startsWith("/dev/") && !device.startsWith("/dev/loop");
        if (!(block || isNetworkFilesystem(volume.fileSystemType())))
            continue;
        // Container runtimes mount single files (hosts, resolv.conf) from the host's disk.
        if (!QFileInfo(root).isDir())
            continue;
        if (root != QDir::rootPath() && !more.contains(root))
            more.append(root);
    }
    std::sort(more.begin(), more.end());
    return QStringList{QDir::rootPath()} + more;
}

Form2::Form2(Form1 &main)
    : QWidget(nullptr, FixedWindowFlags)
    , m_main(&main)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("File"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(defaultFont());
    setFixedSize(twipsSize(ClientWidth, ClientHeight));
    setStyleSheet(windowStyleSheet());
    buildControls();

    // Nothing here outlives the main window whose fields it fills.
    connect(&main, &QObject::destroyed, this, &QObject::deleteLater);

    m_path = QDir::cleanPath(QDir::currentPath());
    fillDrives();
    showDriveOf(m_path);
    fillDirectories();
    fillFiles();
    centreOnScreen(this);
}

void Form2::buildControls()
{
    Text1 = place(new QLineEdit(this), "Text1", twipsRect(60, 60, 4215, 315), defaultFont());

    File1 = place(new QListWidget(this), "File1", twipsRect(60, 420, 2175, 1608), defaultFont());
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click selects a file; the arrow keys move the selection and count as clicks too. Clicking
    // the selected file again rebuilds filepath, which the other chooser may have changed since.
    connect(File1, &QListWidget::itemSelectionChanged, this, &Form2::fileSelectionChanged);
    connect(File1, &QListWidget::itemClicked, this, &Form2::fileItemClicked);

    Dir1 = place(new QTreeWidget(this), "Dir1", twipsRect(2280, 420, 1995, 1152), defaultFont());
    Dir1->setHeaderHidden(true);
    Dir1->setColumnCount(1);
    Dir1->setRootIsDecorated(false);
    Dir1->setItemsExpandable(false);
    Dir1->setExpandsOnDoubleClick(false);
    Dir1->setIndentation(DirectoryIndent);
    Dir1->setIconSize(QSize(DirectoryIconSize, DirectoryIconSize));
    // Every directory shown is open or can be opened with a double click: no branch marks.
    Dir1->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    Dir1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(Dir1, &QTreeWidget::itemActivated, this, &Form2::directoryActivated);

    Drive1 = place(new QComboBox(this), "Drive1", twipsRect(2280, 1680, 1995, 288), defaultFont());
    // Only the user's choice moves the directory list; the list follows the directory itself
    // without that.
    connect(Drive1, &QComboBox::activated, this, &Form2::driveActivated);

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

void Form2::fillDrives()
{
    const QStringList drives = chooserDrives();
    for (const QString &root : drives) {
        const QString label = QStorageInfo(root).name();
        const QString text =
            label.isEmpty() ? QDir::toNativeSeparators(root)
                            : QStringLiteral("%1 [%2]").arg(QDir::toNativeSeparators(root), label);
        Drive1->addItem(text, root);
    }
}

int Form2::driveIndexOf(const QString &dir) const
{
    // The drive of a directory is the deepest listed root above it; the filesystem root always
    // qualifies.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < Drive1->count(); ++i) {
        const QString root = Drive1->itemData(i, PathRole).toString();
        if (isUnder(dir, root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

void Form2::showDriveOf(const QString &dir)
{
    Drive1->setCurrentIndex(driveIndexOf(dir));
}

void Form2::fillDirectories()
{
    Dir1->clear();

    // The directory's ancestors from the root down, each inside the one before, then the
    // directory's own subdirectories inside it.
    QStringList chain;
    for (QDir d(m_path);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem *current = nullptr;
    for (const QString &dir : chain) {
        auto *item = current ? new QTreeWidgetItem(current) : new QTreeWidgetItem(Dir1);
        item->setText(0, directoryText(dir));
        item->setIcon(0, open);
        item->setData(0, PathRole, dir);
        current = item;
    }
    const QDir here(m_path);
    const QStringList subdirectories =
        here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : subdirectories) {
        auto *item = new QTreeWidgetItem(current);
        item->setText(0, name);
        item->setIcon(0, closed);
        item->setData(0, PathRole, here.absoluteFilePath(name));
    }
    Dir1->expandAll();
    Dir1->setCurrentItem(current);
    // The directory with the one above it and the first below it, where a double click goes.
    Dir1->scrollToItem(current, QAbstractItemView::PositionAtCenter);
}

void Form2::fillFiles()
{
    File1->clear();
    // QDir matches name filters without regard to case unless told otherwise, so "A.BMP" is
    // listed as well as "a.bmp".
    File1->addItems(QDir(m_path).entryList({QStringLiteral("*.bmp")}, QDir::Files,
                                           QDir::Name | QDir::IgnoreCase));
}

void Form2::clearPreview()
{
    Image1->clear();
}

bool Form2::setPath(const QString &dir)
{
    const QString target = QDir::cleanPath(QDir(m_path).absoluteFilePath(dir));
    if (target == m_path)
        return true;
    const QFileInfo info(target);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        showMessageBox(this, QStringLiteral("The directory %1 cannot be opened.")
                                 .arg(QDir::toNativeSeparators(target)));
        return false;
    }
    m_path = target;
    fillDirectories();
    showDriveOf(m_path);
    fillFiles();
    clearPreview();
    return true;
}

void Form2::chooseDrive(const QString &root)
{
    const int before = driveIndexOf(m_path);
    // The drive list may show the new choice already; unless the directory list moves, it goes
    // back to the directory's own drive.
    showDriveOf(m_path);
    if (before >= 0 && root == Drive1->itemData(before, PathRole).toString())
        return;
    const QStorageInfo volume(root);
    if (!volume.isValid() || !volume.isReady() || !QFileInfo(root).isDir()) {
        showMessageBox(
            this, QStringLiteral("The drive %1 is not ready.").arg(QDir::toNativeSeparators(root)));
        return;
    }
    setPath(root);
}

void Form2::driveActivated(int index)
{
    chooseDrive(Drive1->itemData(index, PathRole).toString());
}

void Form2::directoryActivated(QTreeWidgetItem *item)
{
    if (item)
        setPath(item->data(0, PathRole).toString());
}

void Form2::fileSelectionChanged()
{
    const QList<QListWidgetItem *> selected = File1->selectedItems();
    if (!selected.isEmpty())
        fileClicked(selected.first()->text());
}

void Form2::fileItemClicked(QListWidgetItem *item)
{
    if (!item || !m_main)
        return;
    if (chooserPath(m_path, item->text()) != m_main->module().filepath)
        fileClicked(item->text());
}

void Form2::fileClicked(const QString &name)
{
    if (!m_main)
        return;
    QString &filepath = m_main->module().filepath;
    filepath = chooserPath(m_path, name);
    Text1->setText(name);
    showPicture(Image1, filepath);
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
    const bool loaded = readbmp(path, m.bmpdata, main, [&] {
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
