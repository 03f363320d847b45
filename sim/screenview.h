#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace tavik::sim {

class ModuleModel;

// The simulated module's display in a window, live: a whole-number enlargement of the model's
// screen (the largest that fits the window), with a line under it that gives the display's size
// and depth and the bytes the module has received.
//
// It looks at the model at most FramesPerSecond times a second and draws only what changed
// since: the screen when its version moved, the line when a byte came in. So a busy line costs
// the module at most that many redraws, however fast bytes and block copies arrive.
class ScreenView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int FramesPerSecond = 30;

    // scale: the enlargement the window opens with (1 or more).
    ScreenView(const ModuleModel &model, int scale, QWidget *parent = nullptr);

    // Frames drawn so far, and the time spent drawing them.
    qint64 frames() const { return m_frames; }
    double paintSeconds() const { return double(m_paintNs) / 1e9; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void look();
    int scale() const;
    QRect screenRect() const;
    QRect lineRect() const;
    QString lineText() const;

    const ModuleModel &m_model;
    int m_openScale;
    QTimer m_timer;
    QImage m_image; // the screen as last drawn, ready to be enlarged
    quint64 m_version = 0;
    qint64 m_received = -1;
    qint64 m_frames = 0;
    qint64 m_paintNs = 0;
};

} // namespace tavik::sim
