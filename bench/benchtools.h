#pragma once

// What the benchmarks share: the process's CPU clock, tavik-sim with a link to it, and a timed
// control on that link.

#include "common/reporter.h"
#include "link/link.h"
#include "link/qtserialcontrol.h"
#include "link/rates.h"
#include "link/serialcontrol.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <sys/resource.h>

// CPU time this process has used so far, user and system, in seconds.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Starts tavik-sim and gives the pseudo-terminal it serves; empty when it did not come up.
inline QString startSim(QProcess &sim, const QStringList &options)
{
    sim.start(QStringLiteral(TAVIK_SIM_BIN), options);
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000))
        return QString();
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

// The baud-rate code for a rate given as text, or -1 when the module has no such speed.
inline int baudCode(const QString &rate)
{
    for (size_t code = 0; code < tavik::RatesByCode.size(); ++code) {
        if (rate == QString::number(tavik::RatesByCode[code]))
            return int(code);
    }
    return -1;
}

// A link on COM1 at rate whose control opens device.
struct SimLink {
    SimLink(const QString &device, const QString &rate)
    {
        control.setDevice(device);
        m.setControl(&control);
        m.commport = 1;
        m.baudrate = rate.toInt();
    }
    tavik::Link m;
    tavik::QtSerialControl control;
};

// Records the last message instead of printing it.
class QuietReporter final : public tavik::Reporter {
public:
    QString last;
    void message(const QString &text) override { last = text; }
};

// The pseudo-terminal's control with a stopwatch on it: bytes each way, the time from each
// received chunk to the next byte written (the host's own turn-around, the part of every round
// trip the utility itself can act on), and the time spent opening the port.
class TimedControl final : public tavik::SerialControl {
public:
    explicit TimedControl(const QString &device)
    {
        m_port.setDevice(device);
        connect(&m_port, &SerialControl::received, this, [this](const QByteArray &chunk) {
            bytesIn += chunk.size();
            m_arrived = m_clock.nsecsElapsed();
            Q_EMIT received(chunk);
        });
        connect(&m_port, &SerialControl::lost, this, &SerialControl::lost);
        m_clock.start();
    }

    void setPortNumber(int n) override { m_port.setPortNumber(n); }
    void setBaudRate(qint32 baud) override { m_port.setBaudRate(baud); }
    bool open(tavik::PortError *error) override
    {
        const qint64 start = m_clock.nsecsElapsed();
        const bool opened = m_port.open(error);
        openNs += m_clock.nsecsElapsed() - start;
        ++openings;
        return opened;
    }
    void close() override { m_port.close(); }
    bool isOpen() const override { return m_port.isOpen(); }
    void clearInput() override { m_port.clearInput(); }
    void clearOutput() override { m_port.clearOutput(); }
    void setRts(bool on) override { m_port.setRts(on); }
    void writeByte(quint8 b) override
    {
        if (m_arrived >= 0) {
            turnaroundNs += m_clock.nsecsElapsed() - m_arrived;
            ++turnarounds;
            m_arrived = -1;
        }
        ++bytesOut;
        m_port.writeByte(b);
    }

    void reset()
    {
        bytesOut = bytesIn = turnaroundNs = turnarounds = openNs = 0;
        openings = 0;
        m_arrived = -1;
    }

    // Mean turn-around since the last reset, in microseconds.
    double turnaroundUs() const
    {
        return turnarounds ? double(turnaroundNs) / double(turnarounds) / 1e3 : 0;
    }

    qint64 bytesOut = 0;
    qint64 bytesIn = 0;
    qint64 turnaroundNs = 0;
    qint64 turnarounds = 0;
    qint64 openNs = 0;
    int openings = 0;

private:
    tavik::QtSerialControl m_port;
    QElapsedTimer m_clock;
    qint64 m_arrived = -1;
};

// A link on COM1 at rate through a timed control on device.
struct TimedSimLink {
    TimedSimLink(const QString &device, const QString &rate)
        : control(device)
    {
        m.setControl(&control);
        m.commport = 1;
        m.baudrate = rate.toInt();
    }
    TimedControl control;
    tavik::Link m;
};
