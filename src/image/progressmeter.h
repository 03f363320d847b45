#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <chrono>

namespace tavik {

// The figures an upload shows beside its bar: how fast the bytes go and how long is left, and
// when a readout is worth redrawing (not more often than every interval, but always at the end).
class ProgressMeter {
public:
    explicit ProgressMeter(std::chrono::milliseconds interval)
        : m_interval(interval)
    {
        m_clock.start();
    }

    void restart() { m_clock.restart(); }

    bool due(qint64 sent, qint64 total)
    {
        if (sent != total && m_drawn.isValid() && m_drawn.elapsed() < m_interval.count())
            return false;
        m_drawn.start();
        return true;
    }

    // Bytes per second since the start.
    double rate(qint64 sent) const
    {
        return double(sent) * 1000 / double(qMax<qint64>(m_clock.elapsed(), 1));
    }

    double secondsLeft(qint64 sent, qint64 total) const
    {
        const double r = rate(sent);
        return r > 0 ? double(total - sent) / r : 0;
    }

private:
    std::chrono::milliseconds m_interval;
    QElapsedTimer m_clock;
    QElapsedTimer m_drawn;
};

} // namespace tavik
