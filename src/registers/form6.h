#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace tavik {

class FileLists;
class RegisterWindows;

// The register-file chooser, "Form6": a name box, the "*.hex" files of a directory with the
// directory and drive lists of the bitmap chooser, and "Load", "Save" and "Cancel".
//
// A click in the file list and every edit of the name box build filepath (shared with the bitmap
// chooser) in the directory shown; changing the directory or the drive leaves it alone. "Load"
// loads the file filepath names into the register boxes and closes the chooser; "Save" writes
// the boxes to the name box's file (".hex" appended unless it ends in exactly that) in the
// directory shown, asking first when a file of that name is there, listed or not, and stays open;
// "Cancel" closes the chooser and brings the slide-show window to the front. The close box only
// closes it.
//
// Every opening starts on the process's current directory with an empty name box; the register
// windows delete the chooser once it is closed (closing()).
class Form6 final : public QWidget {
    Q_OBJECT
public:
    Form6(RegisterWindows &windows, QString &filepath);

    // The directory list's path, absolute and with '/' separators; moving it as opening a
    // directory does.
    QString path() const;
    bool setPath(const QString &dir);

    // "Load", "Save", "Cancel".
    void load();
    void save();
    void cancel();

    QLineEdit *Text1 = nullptr; // name box
    QListWidget *File1 = nullptr;
    QTreeWidget *Dir1 = nullptr;
    QComboBox *Drive1 = nullptr;
    QPushButton *Command1 = nullptr; // "Load"
    QPushButton *Command2 = nullptr; // "Cancel"
    QPushButton *Command3 = nullptr; // "Save"

Q_SIGNALS:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void nameChanged(const QString &name);

    RegisterWindows &m_windows;
    QString &m_filepath;
    FileLists *m_lists = nullptr;
};

inline constexpr const char *OverwriteQuestion = "File already exists do you want to over write?";

} // namespace tavik
