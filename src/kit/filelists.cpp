#include "kit/filelists.h"

#include "kit/controls.h"
#include "kit/uifonts.h"
#include "kit/widgetreporter.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace tavik {

namespace {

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

FileLists::FileLists(QWidget *window, const QString &pattern, QString &filepath, const QRect &files,
                     const QRect &directories, const QRect &drives)
    : QObject(window)
    , m_window(window)
    , m_pattern(pattern)
    , m_filepath(filepath)
    , m_path(QDir::cleanPath(QDir::currentPath()))
{
    File1 = place(new QListWidget(window), "File1", files, defaultFont());
    File1->setAccessibleName(QStringLiteral("Files"));
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click selects a file; the arrow keys move the selection and count as clicks too. Clicking
    // the selected file again rebuilds filepath, which the other chooser may have changed since.
    connect(File1, &QListWidget::itemSelectionChanged, this, &FileLists::fileSelectionChanged);
    connect(File1, &QListWidget::itemClicked, this, &FileLists::fileItemClicked);

    Dir1 = place(new QTreeWidget(window), "Dir1", directories, defaultFont());
    Dir1->setAccessibleName(QStringLiteral("Directories"));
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
    connect(Dir1, &QTreeWidget::itemActivated, this, &FileLists::directoryActivated);

    Drive1 = place(new QComboBox(window), "Drive1", drives, defaultFont());
    Drive1->setAccessibleName(QStringLiteral("Drives"));
    // Only the user's choice moves the directory list; the list follows the directory itself
    // without that.
    connect(Drive1, &QComboBox::activated, this, &FileLists::driveActivated);

    fillDrives();
    showDriveOf(m_path);
    fillDirectories();
    refreshFiles();
}

void FileLists::fillDrives()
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

int FileLists::driveIndexOf(const QString &dir) const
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

void FileLists::showDriveOf(const QString &dir)
{
    Drive1->setCurrentIndex(driveIndexOf(dir));
}

void FileLists::fillDirectories()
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
    const QIcon open = m_window->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = m_window->style()->standardIcon(QStyle::SP_DirClosedIcon);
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
        // QDir lists every symbolic link among the directories; only those that lead to a
        // directory are ones.
        if (!QFileInfo(here.absoluteFilePath(name)).isDir())
            continue;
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

void FileLists::refreshFiles()
{
    File1->clear();
    // QDir matches name filters without regard to case unless told otherwise, so "A.BMP" is
    // listed as well as "a.bmp".
    const QDir here(m_path);
    const QStringList names =
        here.entryList({m_pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        // QDir lists links to devices among the files. Opening one for a preview or a load could
        // wait for ever (a FIFO, a serial line without carrier), so only links to regular files
        // are offered.
        if (QFileInfo(here.absoluteFilePath(name)).isFile())
            File1->addItem(name);
    }
}

bool FileLists::setPath(const QString &dir)
{
    const QString target = QDir::cleanPath(QDir(m_path).absoluteFilePath(dir));
    if (target == m_path)
        return true;
    const QFileInfo info(target);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        showMessageBox(m_window, QStringLiteral("The directory %1 cannot be opened.")
                                     .arg(QDir::toNativeSeparators(target)));
        return false;
    }
    m_path = target;
    fillDirectories();
    showDriveOf(m_path);
    refreshFiles();
    Q_EMIT pathChanged();
    return true;
}

void FileLists::chooseDrive(const QString &root)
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
            m_window,
            QStringLiteral("The drive %1 is not ready.").arg(QDir::toNativeSeparators(root)));
        return;
    }
    setPath(root);
}

void FileLists::driveActivated(int index)
{
    chooseDrive(Drive1->itemData(index, PathRole).toString());
}

void FileLists::directoryActivated(QTreeWidgetItem *item)
{
    if (item)
        setPath(item->data(0, PathRole).toString());
}

void FileLists::fileSelectionChanged()
{
    const QList<QListWidgetItem *> selected = File1->selectedItems();
    if (!selected.isEmpty())
        fileClicked(selected.first()->text());
}

void FileLists::fileItemClicked(QListWidgetItem *item)
{
    if (item && chooserPath(m_path, item->text()) != m_filepath)
        fileClicked(item->text());
}

void FileLists::fileClicked(const QString &name)
{
    m_filepath = chooserPath(m_path, name);
    Q_EMIT fileChosen(name);
}

} // namespace tavik
