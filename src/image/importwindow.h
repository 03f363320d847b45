#pragma once

#include "common/reporter.h"
#include "image/convert.h"
#include "image/displaygeometry.h"
#include "image/imagetransfer.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace tavik {

class Link;
class PictureView;
class RegisterBoxes;

// What the import window reaches of the main window, which implements it.
class ImportMainWindow {
public:
    virtual ~ImportMainWindow() = default;

    // Whether the start-up search found the module ("Modify Registers" is on).
    virtual bool moduleFound() const = 0;

    // The register window's boxes while that window is loaded (read from the module or from a
    // file); null while it is not, since reaching its boxes would load it and read the module.
    virtual RegisterBoxes *loadedColourBoxes() = 0;

    // The boxes an upload and a transfer started now would read.
    virtual ImageBoxes imageBoxes() const = 0;

    // image becomes the loaded bitmap as one chosen with "File..." does; the file name box shows
    // path and the main window's picture shows preview, the bitmap at the module's colours.
    virtual void loadPicture(const BmpImage &image, const QString &path, const QImage &preview) = 0;

    // Writes the placement's display address and block size into "Display Add" and "Block Size",
    // then runs "Send image to EEprom" and, once that is done, "Transfer image to display", as
    // their buttons do. The outcome of the last exchange that ran.
    virtual Outcome sendAndShow(const Placement &placement) = 0;
};

// "Import picture": any picture Qt reads, converted for the module's display at a depth, a size
// and a dithering of the user's choice, previewed at the module's colours beside the original,
// then loaded as the bitmap of the main window, saved as a BMP, or stored and shown on the
// display at a point.
//
// Its own window, laid out by Qt's layouts; every control is reached by Tab and named for a
// screen reader. The depth chosen last is remembered (QSettings) for the next opening. The
// display's size is read from the module (registers 3, 4 and 5) at opening when the module was
// found; otherwise, or when the read fails, 320 x 240 is assumed and the window says so. Both
// size boxes may be typed into at any time.
//
// At 4 bits the preview takes the colours of the register window's colour boxes when that window
// is loaded, and the module's colours at start otherwise: opening this window never loads the
// register window, which would read all the registers. The colours are taken afresh at every
// change and whenever the window becomes active, so a change in the register window shows here.
//
// Closing the window discards it, once no operation of its own runs any more (WindowUse).
class ImportWindow final : public QWidget {
    Q_OBJECT
public:
    ImportWindow(Link &link, ImportMainWindow &main);
    ~ImportWindow() override;

    // Opening: the display's size, read from the module when it was found, then the window shown.
    void open();

    // Closed by the user or the program; a closed window is on its way out.
    bool isClosed() const { return m_closed; }

    // Reads the picture at path and converts it. A file that cannot be read is reported over this
    // window, and the picture shown before stays. Returns whether the picture was read.
    bool openPicture(const QString &path);

    // The path of the picture shown; empty before the first.
    QString picturePath() const { return m_path; }

    // The conversion the controls ask for now.
    ConvertSettings settings();
    // The display as the size boxes and the depth give it.
    DisplayGeometry display() const;

    // The picture converted with the settings, made now if a change has not been converted yet.
    const ConvertedPicture &converted();

    // The buttons.
    void choosePicture(); // "Choose...": a file dialog
    void load();          // "Load"
    void saveBmp();       // "Save BMP...": a file dialog, then saveBmpTo
    void putOnDisplay();  // "Put on display at X, Y"

    // "Save BMP..." once a name is chosen: the converted picture as a BMP file, written whole or
    // not at all. A failure is reported. Returns whether the file was written.
    bool saveBmpTo(const QString &path);

    // The controls.
    QLineEdit *pictureBox = nullptr; // the picture's path: type one and press Enter, or choose
    QPushButton *chooseButton = nullptr;
    QLabel *pictureSize = nullptr;
    QComboBox *depthBox = nullptr;
    QComboBox *sizeModeBox = nullptr;
    QSpinBox *targetWidth = nullptr;
    QSpinBox *targetHeight = nullptr;
    QComboBox *ditheringBox = nullptr;
    QSpinBox *displayWidth = nullptr;
    QSpinBox *displayHeight = nullptr;
    QLabel *displayNote = nullptr;
    QLabel *coloursNote = nullptr;
    QComboBox *zoomBox = nullptr;
    PictureView *original = nullptr;
    PictureView *preview = nullptr;
    QLabel *sizesLine = nullptr;
    QSpinBox *xBox = nullptr;
    QSpinBox *yBox = nullptr;
    QPushButton *loadButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *putButton = nullptr;
    QPushButton *closeButton = nullptr;

Q_SIGNALS:
    // The preview has been redrawn for the settings of the moment.
    void previewUpdated();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    void readDisplay();
    void changed();
    void convertNow();
    void depthChosen();
    void displayTyped();
    void displayWidthLeft();
    void pointMoved();
    void targetTyped();
    void showTarget(const QSize &size);
    QString coloursText() const;
    bool ready();
    bool writeBmp(const QString &path); // the converted picture, as it stands

    Link &m_link;
    ImportMainWindow &m_main;
    QString m_path;
    QImage m_picture;
    std::optional<QSize> m_readSize; // the display's size as the module's registers give it
    ConvertedPicture m_converted;
    QTimer *m_update = nullptr; // a change converts once the events of the moment have run
    bool m_targetTyped = false; // the target follows the room from (X, Y) until one is typed
    bool m_settingTarget = false;
    bool m_tableFromBoxes = false;
    bool m_closed = false;
};

} // namespace tavik
