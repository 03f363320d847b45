#include "kit/pictureview.h"

#include <QPainter>

namespace tavik {

namespace {

// Draws the view's picture over its whole surface at the view's zoom.
class Canvas final : public QWidget {
public:
    explicit Canvas(const PictureView *view)
        : m_view(view)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QImage &picture = m_view->picture();
        if (picture.isNull())
            return;
        QSize size = picture.size();
        switch (m_view->zoom()) {
        case PictureView::Zoom::One:
            break;
        case PictureView::Zoom::Two:
            size *= 2;
            break;
        case PictureView::Zoom::Fitted:
            size.scale(this->size(), Qt::KeepAspectRatio);
            break;
        }
        QRect target(QPoint(0, 0), size);
        target.moveCenter(rect().center());
        if (m_view->zoom() != PictureView::Zoom::Fitted)
            target.moveTopLeft(QPoint(0, 0));
        QPainter painter(this);
        // Enlarged, each pixel a square; shrunk to fit, smoothed so that thin lines do not vanish.
        const bool shrunk = size.width() < picture.width();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, shrunk);
        painter.drawImage(target, picture);
    }

private:
    const PictureView *m_view;
};

} // namespace

PictureView::PictureView(QWidget *parent, const char *name, const QString &accessibleName)
    : QScrollArea(parent)
{
    setObjectName(QLatin1String(name));
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(new Canvas(this));
    setZoom(Zoom::Fitted);
}

void PictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    setAccessibleDescription(
        picture.isNull()
            ? QString()
            : QStringLiteral("%1 x %2 pixels").arg(picture.width()).arg(picture.height()));
    resizeCanvas();
    widget()->update();
}

void PictureView::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    resizeCanvas();
    widget()->update();
}

void PictureView::resizeCanvas()
{
    // Fitted, the canvas is the pane; else the picture's size at the zoom, scrolled when larger.
    setWidgetResizable(m_zoom == Zoom::Fitted);
    if (m_zoom != Zoom::Fitted)
        widget()->resize(m_picture.size() * (m_zoom == Zoom::Two ? 2 : 1));
}

} // namespace tavik
