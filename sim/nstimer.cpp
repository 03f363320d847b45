/*
 * Wraps a monotonic, non-blocking timerfd: start and stop set its one-shot expiry, and a socket
 * notifier turns its readiness into timeout() from the event loop.
 */
#include "sim/nstimer.h"

#include <QSocketNotifier>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tavik::sim {

NsTimer::NsTimer(QObject *parent)
    : QObject(parent)
    , m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    // Without a descriptor no notifier is made, so timeout() is never emitted.
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &NsTimer::expired);
}

NsTimer::~NsTimer()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void NsTimer::start(qint64 delayNs)
{
    // A zero it_value disarms a timerfd, so "now" is one nanosecond away.
    const qint64 ns = delayNs > 0 ? delayNs : 1;
    itimerspec setting{};
    setting.it_value.tv_sec = time_t(ns / 1000000000);
    // For example, 1500000000 ns gives 1 s and 500000000 ns.
    setting.it_value.tv_nsec = long(ns % 1000000000);
    timerfd_settime(m_fd, 0, &setting, nullptr);
}

void NsTimer::stop()
{
    itimerspec setting{};
    timerfd_settime(m_fd, 0, &setting, nullptr);
}

void NsTimer::expired()
{
    // The read clears the descriptor's readiness, so the notifier does not fire again at once for
    // the same expiry.
    std::uint64_t expirations = 0;
    if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations)
        return; // disarmed or re-armed in the meantime
    Q_EMIT timeout();
}

} // namespace tavik::sim
