#pragma once

#include "kit/filelists.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace tavik {

class ImageDocument;

// Shows the bitmap file at path in box, stretched to it: as the platform's picture reader shows
// it, or, for a bitmap that reader cannot show (2 bits per pixel), its pixels as the loader reads
// them, in the colours the module shows for their values (at 4 bits its colours at start). A file
// neither can read leaves the box empty.
void showBitmapPreview(QLabel *box, const QString &path);

// The bitmap chooser, "File": a drive list, a directory list and the list of the directory's
// "*.bmp" files (matched without regard to case). Clicking a file builds filepath, shows its name
// and previews it; "OK" makes it the document's bitmap (the main window, following the document,
// shows it) and closes the chooser; "Cancel" and the close box only close it.
//
// Modeless and without an owner; deleted when closed, so every opening starts on the process's
// current directory with an empty name box and preview.
class Form2 final : public QWidget {
    Q_OBJECT
public:
    explicit Form2(ImageDocument &document);

    // The directory list's path, absolute and with '/' separators.
    QString path() const;

    // Moves the directory list to dir, as opening a directory in it does: the file list shows
    // the new directory and the preview is cleared. A directory that cannot be read is reported
    // and the list stays where it was. Returns whether the list moved.
    bool setPath(const QString &dir);

    // A drive chosen in the drive list (its root path): the directory list moves to its root.
    // Choosing the drive the directory already lies on changes nothing. A drive that is not ready
    // is reported, and the drive and directory lists stay as they were.
    void chooseDrive(const QString &root);

    // A file of the file list clicked.
    void fileClicked(const QString &name);

    // "OK" and "Cancel".
    void ok();
    void cancel();

    // The controls, by their names.
    QLineEdit *Text1 = nullptr; // name box
    QListWidget *File1 = nullptr;
    QTreeWidget *Dir1 = nullptr;
    QComboBox *Drive1 = nullptr;
    QGroupBox *previewFrame = nullptr; // "Preview"
    QLabel *Image1 = nullptr;
    QPushButton *Command1 = nullptr; // "OK"
    QPushButton *Command2 = nullptr; // "Cancel"

private:
    void buildControls();
    void clearPreview();
    void showChosen(const QString &name);

    QPointer<ImageDocument> m_document;
    FileLists *m_lists = nullptr;
};

} // namespace tavik
