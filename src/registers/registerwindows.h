#pragma once

#include "registers/registerboxes.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace tavik {

class Form4;
class Form6;
class Form7;
class Link;

// The register window (Form4), the slide-show window (Form7) and the register-file chooser
// (Form6) as the program sees them: the window side of the register image, and the one place of
// the rule that a use of a box loads the owning window, hidden, when it is not loaded.
//
// Loading the register window reads the module (readregisters) before anything else can show it;
// while that read runs its boxes count as loaded. The slide-show window is loaded, hidden, by the
// first use of its boxes or when it is brought to the front. Closing the register window unloads
// both; the user's close of the slide-show window only hides it.
//
// A window that is closed while an operation of these windows still runs (a read waiting for the
// module, a load showing a message) is hidden at once and unloaded when the operation is over
// (WindowUse, with these windows as one owner), so nothing on its stack goes away under it. Once
// the program is closing (the link aborted), no window is loaded any more: boxes of unloaded
// windows read as empty and ignore writes.
class RegisterWindows final : public QObject, public RegisterBoxes {
    Q_OBJECT
public:
    // filepath is the program's shared path, which both file choosers build.
    RegisterWindows(Link &link, QString &filepath, QObject *parent = nullptr);
    ~RegisterWindows() override;

    // RegisterBoxes.
    QString text(int index) override;
    void setText(int index, const QString &text) override;
    void setColourBar(int k, int value) override;
    void recolourSwatches() override;
    void raiseSlideShow() override;

    // "Modify Registers": shows the register window, loading it (and so reading the module)
    // first when it is not loaded. A window loaded hidden by another use is shown without a
    // second read. While another exchange runs an unloaded window is not loaded: the link's host
    // is told of the refusal.
    void showRegisterWindow();

    // The windows as loaded now; null when not loaded. The register-file chooser is null once
    // closed.
    Form4 *registerWindow() const;
    Form7 *slideShowWindow() const;
    Form6 *fileChooser() const;

    // The register window's buttons.
    void setUpSlideShow();  // "Set-up Slide Show": shows the slide-show window
    void openFileChooser(); // "File": shows the register-file chooser, or brings it forward
    void readFromTavik();   // "Read from TAVIK"
    void writeToTavik();    // "Write to TAVIK"
    void initialiseTavik(); // "Initialise TAVIK"

    // The register-file chooser's "Load" and "Save" on the file at path, with messages over
    // window. True when the file was loaded or saved.
    bool loadFile(const QString &path, QWidget *window);
    bool saveFile(const QString &path, QWidget *window);

Q_SIGNALS:
    // A window was loaded or opened, for the main window's closing order.
    void registerWindowLoaded(QWidget *window);
    void slideShowLoaded(QWidget *window);
    void fileChooserOpened(QWidget *window);

private:
    Form4 *loadRegisterWindow();
    Form7 *loadSlideShow();
    QLineEdit *box(int index);
    void registerWindowClosing();
    void fileChooserClosing(QWidget *chooser);
    void finishUnloads();

    Link &m_link;
    QString &m_filepath;
    QPointer<Form4> m_form4;
    QPointer<Form7> m_form7;
    QPointer<Form6> m_form6;
    bool m_loading = false; // the register window's first read runs
    bool m_unloadForm4 = false;
    bool m_unloadForm7 = false;
    QList<QPointer<QWidget>> m_unloaded; // closed, to be deleted
};

} // namespace tavik
