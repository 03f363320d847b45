#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QRect;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavik {

// The full path of a file named in a directory: one separator between the two, also where the
// directory is a root that already ends in one ("/" and "a.bmp" give "/a.bmp"). Written with the
// platform's separators. Both file choosers build filepath this way.
QString chooserPath(const QString &directory, const QString &name);

// The drives the drive list offers on this platform: the filesystem root first, then the mount
// points of real filesystems (block devices other than loop devices, and network shares), each
// listed once. Pseudo filesystems (proc, sysfs, tmpfs, cgroup...), the read-only images that
// packages are mounted from, and files mounted over single files are left out.
QStringList chooserDrives();

// What a screen reader calls a file chooser's name box, which has no label of its own.
inline constexpr const char *NameBoxAccessibleName = "File name";

// The drive list, directory list and file list of a file chooser, working together as one: the
// drive list moves the directory list to a drive's root, the directory list shows the current
// directory with the directories above it and below it, and the file list shows the directory's
// files that match the pattern, without regard to case. A click in the file list builds filepath
// from the directory and the file's name.
//
// A screen reader reads the lists as "Files", "Directories" and "Drives". Made on the process's
// current directory. A directory that cannot be opened or a drive that is not ready is reported
// in a message box over the window, and the lists stay as they were.
class FileLists final : public QObject {
    Q_OBJECT
public:
    // The three lists as children of window, at places in pixels. filepath is the program's shared
    // path, which outlives the window.
    FileLists(QWidget *window, const QString &pattern, QString &filepath, const QRect &files,
              const QRect &directories, const QRect &drives);

    // The directory list's path, absolute and with '/' separators.
    QString path() const { return m_path; }

    // Moves the directory list to dir, as opening a directory in it does: the file list shows the
    // new directory. A directory that cannot be read is reported and the list stays where it was.
    // Returns whether the list moved.
    bool setPath(const QString &dir);

    // A drive chosen in the drive list (its root path): the directory list moves to its root.
    // Choosing the drive the directory already lies on changes nothing. A drive that is not ready
    // is reported, and the drive and directory lists stay as they were.
    void chooseDrive(const QString &root);

    // A file of the file list clicked: filepath is built from the directory and name.
    void fileClicked(const QString &name);

    // The file list read again from the directory (after a file was written there).
    void refreshFiles();

    QListWidget *File1 = nullptr;
    QTreeWidget *Dir1 = nullptr;
    QComboBox *Drive1 = nullptr;

Q_SIGNALS:
    // The directory list moved; the file list shows the new directory.
    void pathChanged();
    // filepath was built for the file of this name.
    void fileChosen(const QString &name);

private:
    void fillDrives();
    int driveIndexOf(const QString &dir) const;
    void showDriveOf(const QString &dir);
    void fillDirectories();
    void fileSelectionChanged();
    void fileItemClicked(QListWidgetItem *item);
    void directoryActivated(QTreeWidgetItem *item);
    void driveActivated(int index);

    QWidget *m_window;
    QString m_pattern;
    QString &m_filepath;
    QString m_path;
};

} // namespace tavik
