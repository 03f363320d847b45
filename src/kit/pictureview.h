#pragma once

#include <QImage>
#include <QScrollArea>

namespace tavik {

// A picture in a scrolling pane, at a zoom: its pixels once or twice over, each drawn as a
// square without smoothing so that single pixels stay visible, or fitted to the pane with its
// aspect kept. The arrow and page keys scroll it when it has the focus.
class PictureView final : public QScrollArea {
    Q_OBJECT
public:
    enum class Zoom { One, Two, Fitted };

    PictureView(QWidget *parent, const char *name, const QString &accessibleName);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

    void setZoom(Zoom zoom);
    Zoom zoom() const { return m_zoom; }

private:
    void resizeCanvas();

    QImage m_picture;
    Zoom m_zoom = Zoom::Fitted;
};

} // namespace tavik
