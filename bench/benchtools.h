#pragma once

// What the benchmarks share: the process's CPU clock, and tavik-sim with a link to it.

#include "app/module1.h"
#include "link/qtserialcontrol.h"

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

// A link on COM1 at rate whose control opens device.
struct SimLink {
    SimLink(const QString &device, const QString &rate)
    {
        control.setDevice(device);
        m.setControl(&control);
        m.commport = 1;
        m.baudrate = rate;
    }
    tavik::Module1 m;
    tavik::QtSerialControl control;
};
