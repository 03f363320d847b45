#include "image/form3.h"

#include "kit/controls.h"
#include "kit/twips.h"
#include "kit/uifonts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

namespace tavik {

namespace {

// The readout below the bar adds this much to the window's 3264 x 564 twips.
constexpr int ReadoutHeight = 300;

QString rateText(double bytesPerSecond)
{
    if (bytesPerSecond >= 1000)
        return QStringLiteral("%1 kB/s").arg(bytesPerSecond / 1000, 0, 'f', 1);
    return QStringLiteral("%1 B/s").arg(bytesPerSecond, 0, 'f', 0);
}

} // namespace

Form3::Form3(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Sending..."));
    setFont(defaultFont());
    setFixedSize(twipsSize(3264, 564 + ReadoutHeight));

    ProgressBar1 = place(new QProgressBar(this), "ProgressBar1", twipsRect(120, 120, 3075, 315),
                         defaultFont());
    ProgressBar1->setMinimum(0);
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(windowTitle());

    readout = label(this, "readout", QString(), twipsRect(120, 500, 3075, 300), Qt::AlignHCenter);

    centre();
}

void Form3::setMaximum(int maximum)
{
    ProgressBar1->setMaximum(maximum);
}

void Form3::setProgress(int value, qint64 sent, qint64 total)
{
    ProgressBar1->setValue(value);
    if (!m_meter.due(sent, total))
        return;
    readout->setText(QStringLiteral("%1 of %2 bytes, %3")
                         .arg(sent)
                         .arg(total)
                         .arg(rateText(m_meter.rate(sent))));
}

void Form3::centre()
{
    m_centring = true;
    centreOnScreen(this);
    m_centring = false;
}

void Form3::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The window stays where it opened: a drag puts it back.
    if (!m_centring && isVisible())
        centre();
}

void Form3::closeEvent(QCloseEvent *event)
{
    // The user cannot close it: only the upload does, or the main window as the program ends.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}

UploadReporter::UploadReporter(Reporter &main, std::function<void(QWidget *)> registerWindow)
    : m_main(main)
    , m_register(std::move(registerWindow))
{
}

UploadReporter::~UploadReporter()
{
    sendingClosed();
}

void UploadReporter::sendingShown()
{
    if (m_window)
        return;
    m_window = new Form3;
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    if (m_register)
        m_register(m_window);
    m_window->show();
    m_window->repaint(); // painted at once, before the first byte goes out
}

void UploadReporter::sendingMaximum(int maximum)
{
    if (m_window)
        m_window->setMaximum(maximum);
}

void UploadReporter::sendingProgress(int value, qint64 sent, qint64 total)
{
    if (m_window)
        m_window->setProgress(value, sent, total);
}

void UploadReporter::sendingClosed()
{
    if (!m_window)
        return;
    if (m_register)
        m_register(nullptr);
    m_window->close();
    m_window = nullptr;
}

} // namespace tavik
