/*
 * Shows the model's display in a widget at a whole-number scale, centred above a one-line status
 * text. A timer polls the model at most FramesPerSecond times a second. When screenVersion has
 * changed, look() fetches a new image and repaints the whole widget. When only more bytes have
 * arrived, it repaints just the status line. The view only reads the model.
 */
#include "sim/screenview.h"

#include "sim/modulemodel.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>

namespace tavik::sim {

namespace {

// Rounded up, so the view never looks more often than FramesPerSecond times a second.
constexpr std::chrono::milliseconds LookInterval{(1000 + ScreenView::FramesPerSecond - 1) /
                                                 ScreenView::FramesPerSecond};
constexpr int LinePadding = 4; // pixels above and below the text line

} // namespace

ScreenView::ScreenView(const ModuleModel &model, int scale, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_openScale(std::max(scale, 1))
{
    setWindowTitle(QStringLiteral("TAVIK simulated display"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The first image and the version it shows, so look() fetches again only once the model has
    // changed since.
    m_image = m_model.screen().convertToFormat(QImage::Format_RGB32);
    m_version = m_model.screenVersion();
    m_timer.setInterval(LookInterval);
    connect(&m_timer, &QTimer::timeout, this, &ScreenView::look);
    m_timer.start();
}

QSize ScreenView::sizeHint() const
{
    // The image at the scale asked for when opened, plus room for the status line.
    return QSize(m_image.width() * m_openScale,
                 m_image.height() * m_openScale + fontMetrics().height() + 2 * LinePadding);
}

void ScreenView::look()
{
    if (m_model.screenVersion() != m_version) {
        m_version = m_model.screenVersion();
        const QSize before = m_image.size();
        m_image = m_model.screen().convertToFormat(QImage::Format_RGB32);
        // A new display size changes sizeHint, so the layout has to hear of it.
        if (m_image.size() != before)
            updateGeometry();
        update();
        // The full repaint already redrew the status line, so the byte count is taken as seen.
        m_received = m_model.receivedCount();
        return;
    }
    if (m_model.receivedCount() != m_received) {
        m_received = m_model.receivedCount();
        update(lineRect());
    }
}

int ScreenView::scale() const
{
    // A null image has no width or height to divide by.
    if (m_image.isNull())
        return 1;
    const int free = height() - lineRect().height();
    // The largest whole factor at which the image fits above the line in both directions, never
    // below 1. For example, 320 x 240 in a 1000 x 760 widget with a 20-pixel line gives
    // min(1000/320, 740/240) = min(3, 3) = 3.
    return std::max(1, std::min(width() / m_image.width(), free / m_image.height()));
}

QRect ScreenView::screenRect() const
{
    const int s = scale();
    const QSize size = m_image.size() * s;
    const int free = height() - lineRect().height();
    // Centred across the widget, and in the space above the line; the top never goes above row 0.
    return QRect(QPoint((width() - size.width()) / 2, std::max(0, (free - size.height()) / 2)),
                 size);
}

QRect ScreenView::lineRect() const
{
    const int h = fontMetrics().height() + 2 * LinePadding;
    return QRect(0, height() - h, width(), h);
}

QString ScreenView::lineText() const
{
    const DisplayGeometry g = m_model.geometry();
    return QStringLiteral("%1 x %2, %3 bits per pixel; %4 bytes received")
        .arg(g.width)
        .arg(g.height)
        .arg(g.depth)
        .arg(m_model.receivedCount());
}

void ScreenView::paintEvent(QPaintEvent *event)
{
    QElapsedTimer clock;
    clock.start();
    QPainter p(this);
    const QRect screen = screenRect();
    // Only the parts the update region touches are drawn, so an update of the line alone leaves
    // the image as it is.
    if (event->region().intersects(screen))
        p.drawImage(screen, m_image);
    // The margins around the screen and the line under it.
    for (const QRect &r : event->region().subtracted(screen))
        p.fillRect(r, palette().window());
    const QRect line = lineRect();
    if (event->region().intersects(line)) {
        p.setPen(palette().windowText().color());
        p.drawText(line.adjusted(LinePadding, 0, -LinePadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   lineText());
    }
    // Counts paints and the time spent in them.
    ++m_frames;
    m_paintNs += clock.nsecsElapsed();
}

} // namespace tavik::sim
