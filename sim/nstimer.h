#pragma once

#include <QObject>

class QSocketNotifier;

namespace tavik::sim {

// A single-shot timer with nanosecond resolution, on a Linux timerfd served by the event loop.
// Line timing needs it: a byte at 115200 baud takes 87 us, far below QTimer's millisecond.
class NsTimer : public QObject {
    Q_OBJECT
public:
    explicit NsTimer(QObject *parent = nullptr);
    ~NsTimer() override;

    // Fires once, delayNs from now (at once for 0 or less); replaces any earlier start.
    void start(qint64 delayNs);
    void stop();

Q_SIGNALS:
    void timeout();

private:
    void expired();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tavik::sim
