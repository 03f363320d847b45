#pragma once

#include "startup/devicesearch.h"

#include <QWidget>
#include <functional>

class QFrame;
class QLabel;

namespace tavik {

class Link;

// What the splash reaches of the main window: the port options, the two module buttons, the
// "Port" caption, and showing the window when the splash is left. The main window implements it.
class SplashMainWindow {
public:
    virtual ~SplashMainWindow() = default;
    virtual void doports() = 0;
    virtual void enableModuleButtons() = 0;
    virtual void setPortCaption(const QString &text) = 0;
    virtual void showMainWindow() = 0;
};

// The splash window the program starts with. Loading it shows it and searches for the module on
// the chosen port; the keys 1 to 4 choose another port, any other character key searches again,
// and a click on the upper frame's own surface shows the main window and closes the splash.
//
// A key pressed while a search runs is ignored. A click during a search takes effect as soon as
// that search has ended.
class frmSplash final : public QWidget, public SearchView {
    Q_OBJECT
public:
    // mainWindow gives the main window, creating it at its first call (through the first use of
    // the serial control, which the main window owns).
    using MainWindow = std::function<SplashMainWindow &()>;

    frmSplash(Link &link, MainWindow mainWindow, QWidget *parent = nullptr);
    ~frmSplash() override;

    // Shows the splash, then runs the search.
    void load();

    bool searching() const { return m_searching; }

    // SearchView: the two lines here, the buttons and the "Port" caption on the main window.
    void setStatus(const QString &text) override;
    void setWaitLine(const QString &text) override;
    void enableModuleButtons() override;
    void setPortCaption(const QString &text) override;
    void showError(const QString &text) override;

    // The controls, by their names.
    QFrame *upperFrame = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *Label3 = nullptr; // web address
    QLabel *Label4 = nullptr; // "TAVIK APPLICATION PROGRAMME"
    QLabel *Label1 = nullptr; // wait line
    QLabel *Label2 = nullptr; // status line
    QLabel *Label6 = nullptr; // port keys
    QLabel *Label5 = nullptr; // issue
    QFrame *lowerFrame = nullptr;
    QLabel *Label7 = nullptr; // disclaimer

Q_SIGNALS:
    // Every text the status line shows, in order.
    void statusChanged(const QString &text);
    // A search has run to its end (found, not found or error).
    void searchEnded(tavik::SearchOutcome outcome);
    // The splash was closed without going on to the main window: the program ends.
    void programEnds();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void search();
    void upperFrameClicked();
    void leave();

    Link &m_link;
    MainWindow m_mainWindow;
    bool m_searching = false;
    bool m_leaveRequested = false;
    bool m_leaving = false;
};

} // namespace tavik
