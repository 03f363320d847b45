#include "startup/frmsplash.h"

#include "kit/controls.h"
#include "kit/uifonts.h"
#include "kit/widgetreporter.h"
#include "link/link.h"
#include "startup/splashlogo.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace tavik {

namespace {

// The upper frame: the one control with a click action. Only a click on its own surface counts;
// a click on the logo or a label reaches it too (labels pass clicks on) and is dropped here.
class SurfaceFrame final : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        m_pressed = event->button() == Qt::LeftButton && !childAt(at);
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        const bool click =
            m_pressed && event->button() == Qt::LeftButton && rect().contains(at) && !childAt(at);
        m_pressed = false;
        event->accept();
        if (click && clicked)
            clicked();
    }

private:
    bool m_pressed = false;
};

QFrame *frameWithoutCaption(QFrame *frame, const char *name, const QRect &geometry)
{
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(geometry);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

// Client area, in pixels at 96 dots per inch.
constexpr QSize ClientSize(488, 324);

} // namespace

frmSplash::frmSplash(Link &link, MainWindow mainWindow, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_link(link)
    , m_mainWindow(std::move(mainWindow))
{
    setObjectName(QStringLiteral("frmSplash"));
    setFont(defaultFont());
    setFixedSize(ClientSize);
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
    centreOnScreen(this);
}

frmSplash::~frmSplash() = default;

void frmSplash::buildControls()
{
    auto *upper = new SurfaceFrame(this);
    upper->clicked = [this] {
        upperFrameClicked();
    };
    upperFrame = frameWithoutCaption(upper, "upperFrame", QRect(8, 4, 472, 270));

    imgLogo = new QLabel(upperFrame);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(56, 16, 353, 79);
    imgLogo->setScaledContents(true);
    imgLogo->setAccessibleName(QStringLiteral("TAVIK logo"));
    imgLogo->setPixmap(splashLogo(imgLogo->size(), devicePixelRatioF()));

    Label3 = label(upperFrame, "Label3", QStringLiteral("www.tavik-display.example"),
                   QRect(56, 96, 353, 17), Qt::AlignHCenter, uiFont(12));
    Label4 = label(upperFrame, "Label4", QStringLiteral("TAVIK APPLICATION PROGRAMME"),
                   QRect(56, 128, 361, 25), Qt::AlignHCenter, uiFont(13.8, true));
    Label1 = label(upperFrame, "Label1", QString::fromLatin1(WaitLineSearching),
                   QRect(168, 168, 129, 33), Qt::AlignHCenter, boldFont());
    Label2 = label(upperFrame, "Label2", QString(), QRect(120, 208, 233, 25), Qt::AlignHCenter,
                   boldFont());
    Label6 = label(upperFrame, "Label6",
                   QStringLiteral("Press 1 to try on comm1, press 2 for comm2 etc."),
                   QRect(8, 248, 345, 17));
    Label5 =
        label(upperFrame, "Label5", QStringLiteral("Issue 3 23/9/2003"), QRect(368, 248, 97, 17));

    lowerFrame = frameWithoutCaption(new QFrame(this), "lowerFrame", QRect(8, 276, 472, 41));
    Label7 = label(lowerFrame, "Label7",
                   QStringLiteral("This utility is provided as is, without warranty of any kind."),
                   QRect(56, 12, 369, 25), Qt::AlignHCenter);
    QPalette grey = Label7->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    Label7->setPalette(grey);
}

void frmSplash::load()
{
    show();
    raise();
    activateWindow();
    setFocus();
    search();
}

void frmSplash::search()
{
    m_searching = true;
    const SearchOutcome outcome = runsearch(m_link, *this);
    m_searching = false;
    if (outcome == SearchOutcome::Refused)
        return;
    Q_EMIT searchEnded(outcome);
    if (m_leaveRequested)
        leave();
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Every character key searches again, so going on to the main window takes a key that types
    // nothing: Right or Page Down, the keyboard's way of the click on the upper frame.
    if (text.isEmpty() && (event->key() == Qt::Key_Right || event->key() == Qt::Key_PageDown)) {
        event->accept();
        if (!m_leaving)
            upperFrameClicked();
        return;
    }
    if (text.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The waits of a running search let keys through; a second search must not start inside
    // the first.
    if (m_searching || m_leaving)
        return;
    const QChar key = text.front();
    if (key >= QLatin1Char('1') && key <= QLatin1Char('4'))
        m_link.commport = quint8(key.digitValue());
    m_mainWindow().doports();
    search();
}

void frmSplash::upperFrameClicked()
{
    // The search still has steps to run on the main window; it is shown once they are done.
    if (m_searching) {
        m_leaveRequested = true;
        return;
    }
    leave();
}

void frmSplash::leave()
{
    m_leaving = true;
    m_leaveRequested = false;
    m_mainWindow().showMainWindow();
    close();
}

void frmSplash::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_leaving)
        return;
    // Closed from outside (the window manager) rather than by a click: nothing would be left on
    // screen, so the program ends.
    m_link.abort();
    Q_EMIT programEnds();
}

void frmSplash::setStatus(const QString &text)
{
    Label2->setText(text);
    Q_EMIT statusChanged(text);
}

void frmSplash::setWaitLine(const QString &text)
{
    Label1->setText(text);
}

void frmSplash::enableModuleButtons()
{
    m_mainWindow().enableModuleButtons();
}

void frmSplash::setPortCaption(const QString &text)
{
    m_mainWindow().setPortCaption(text);
}

void frmSplash::showError(const QString &text)
{
    showMessageBox(this, text);
}

} // namespace tavik
