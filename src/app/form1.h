#pragma once

#include "image/imagetransfer.h"
#include "image/importwindow.h"
#include "link/link.h"
#include "startup/frmsplash.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tavik {

struct Module1;
class RegisterBoxes;
class RegisterWindows;
class Reporter;
class SerialControl;
class WidgetReporter;

// The main window, "TAVIK Image Download Utility": the fields that the image and link operations
// read when they run, the port options, the action buttons, and the one serial control.
//
// It is created hidden by the first use of the serial control, so that doports has set the port
// number before the port is first opened, and shown when the splash window is dismissed. Closing
// it closes every other window and the port, and the program ends.
//
// It shows the image document: a bitmap loaded (by the chooser or any other way) fills the file
// name box, the preview, the attribute line and the block size, enables the image buttons and
// clears "Use compressed data."; a compression shows the stream's size. No other window writes
// into its controls: the import window asks it to, through ImportMainWindow.
//
// Its menu bar stands above the controls, as a form's menu stands outside its client area: the
// controls keep their places in the area under the menu, which keeps its size, and the window is
// taller by the menu. A picture dropped on the window opens it in the import window.
class Form1 final : public QWidget,
                    public LinkHost,
                    public SplashMainWindow,
                    public ImportMainWindow {
    Q_OBJECT
public:
    // Takes the serial control (and adopts it when it has no parent), makes itself the link's
    // host, and sets up the port options with doports.
    Form1(Module1 &m, SerialControl *control, QWidget *parent = nullptr);
    ~Form1() override;

    Module1 &module() const { return m_module; }

    // MSComm1: the serial control that every exchange goes through.
    SerialControl *serialControl() const { return m_control; }

    // Sets up the port options: all four greyed; then, unless the port is open, the option of
    // commport selected and enabled and the control's port number set to it. Ends the program
    // when the system's list of serial ports cannot be read.
    void doports() override;

    // "Modify Registers" and "Character set", enabled by a search that found the module.
    void enableModuleButtons() override;
    // "Send image to EEprom" and "Transfer image to display", enabled once a bitmap is loaded.
    void enableImageButtons();

    // "File...": shows the bitmap chooser, or brings forward the one that is open.
    void chooseBitmap();
    // "Compress Data", and every click of the user's on "Use compressed data.": compresses the
    // loaded bitmap and shows the stream's size. Before the first bitmap nothing changes.
    void compressData();

    // What the image exchanges read at the moment of a click (imageBoxes, below): "EEprom Add",
    // "Display Add", the "Block Size" boxes and "Use compressed data.".

    // "Send image to EEprom" and "Transfer image to display". The action buttons are disabled
    // while they run.
    Outcome sendImage();
    Outcome transferImage();

    // "Import picture...": shows the import window, or brings forward the one that is open; with
    // a path, the picture there is opened in it.
    void importPicture(const QString &path = QString());

    // "About": the version and where the manual is.
    void about();
    QString aboutText() const;

    // The menu bar, with the File, Module and Help menus.
    QMenuBar *menuBar() const { return m_menuBar; }
    // The area under the menu bar that holds the controls, 5004 x 4644 twips.
    QWidget *clientArea() const { return m_client; }

    // The "Port" frame's caption, "Port at 19200 Baud" after a search.
    void setPortCaption(const QString &text) override;

    // Shown, raised and activated when the splash window is left.
    void showMainWindow() override;

    // The address spinner's value, 0..255.
    int addressSpinnerValue() const;

    // Message boxes over this window, the hourglass over it while an upload runs.
    Reporter &reporter();

    // "Modify Registers": shows the register window; loading it (when no other use has loaded it
    // yet) reads the module first.
    void modifyRegisters();

    // "Character set": shows the character window, creating it (which sends the writing position
    // 0, 0 first) when it is not loaded; an open one is brought up unchanged.
    void characterSet();

    // The register image in the boxes of the register and slide-show windows. Reaching a box of a
    // window that is not loaded loads it, hidden (the register window reads the module then).
    RegisterBoxes &registerBoxes();

    // The other windows, closed in this order when the main window closes. The import window
    // goes first, as it reaches the others; the register window closes the slide-show window
    // itself; the slide-show window is closed last only when it was loaded without the register
    // window.
    enum class OtherWindow {
        Import, // the import window
        Form2,  // bitmap chooser
        Form3,  // "Sending..."
        Form4,  // registers
        Form5,  // character set
        Form6,  // register-file chooser
        Form7,  // slide show
        Count,
    };
    void setOtherWindow(OtherWindow which, QWidget *window);
    QWidget *otherWindow(OtherWindow which) const;

    // ImportMainWindow.
    bool moduleFound() const override;
    RegisterBoxes *loadedColourBoxes() override;
    void loadPicture(const BmpImage &image, const QString &path, const QImage &preview) override;
    Outcome sendAndShow(const Placement &placement) override;
    ImageBoxes imageBoxes() const override;

    // LinkHost.
    QString addressText() const override;
    bool mainWindowVisible() const override;
    void refused() override;

Q_SIGNALS:
    // A second exchange was refused while one ran (after the beep).
    void exchangeRefused();
    // The window has closed the other windows and the port: the program ends now.
    void programEnds();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The controls, by their names (each also the control's object name).
    QGroupBox *bmpFrame = nullptr; // "BMP filename"
    QPushButton *Command1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QFrame *Line1 = nullptr;
    QPushButton *Command6 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label5 = nullptr;
    QCheckBox *Check1 = nullptr;
    QGroupBox *imageFrame = nullptr; // "Image"
    QLabel *Image1 = nullptr;
    QGroupBox *addressFrame = nullptr; // "Address"
    QLineEdit *Text6 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QGroupBox *portFrame = nullptr; // "Port"
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QRadioButton *Option3 = nullptr;
    QRadioButton *Option4 = nullptr;
    QGroupBox *eepromFrame = nullptr; // "EEprom Add"
    QLineEdit *Text2 = nullptr;
    QGroupBox *displayFrame = nullptr; // "Display Add"
    QLineEdit *Text3 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QGroupBox *blockSizeFrame = nullptr; // "Block Size"
    QLabel *Label3 = nullptr;
    QLineEdit *Text4 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Text5 = nullptr;

    void buildControls();
    void buildMenu();
    void showBitmap(const QString &path);
    QRadioButton *portOption(int n) const;
    void portOptionClicked(int n);
    void spinnerMoved();
    void updatePortTooltips();
    // Runs an exchange with the four action buttons disabled, then puts them back as they were.
    void withActionsLocked(const std::function<void()> &exchange);

    Module1 &m_module;
    SerialControl *m_control = nullptr;
    QButtonGroup *m_portOptions = nullptr;
    std::unique_ptr<WidgetReporter> m_reporter;
    std::unique_ptr<RegisterWindows> m_registerWindows;
    std::array<QPointer<QWidget>, size_t(OtherWindow::Count)> m_otherWindows;
    QMenuBar *m_menuBar = nullptr;
    QWidget *m_client = nullptr;
    QAction *m_modifyRegistersAction = nullptr;
    QAction *m_characterSetAction = nullptr;
    bool m_moduleFound = false; // a search found the module
    QImage m_importedPreview;   // the main window's picture of a bitmap the import window loads
};

} // namespace tavik
