#pragma once

// tavik-sim started as a separate process on a pseudo-terminal, for end-to-end tests.

#include "files.h"
#include "link/link.h"
#include "link/qtserialcontrol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>

namespace tavik::test {

// The state tavik-sim writes to its --state file, or an empty object when there is none to read.
inline QJsonObject readState(const QString &path)
{
    return QJsonDocument::fromJson(fileBytes(path)).object();
}

// The bytes an entry of the state holds as hexadecimal text under "hex".
inline QByteArray hexOf(const QJsonObject &object)
{
    return QByteArray::fromHex(object.value(QStringLiteral("hex")).toString().toLatin1());
}

class SimProcess {
public:
    // Starts tavik-sim with the given options; device() is empty when it did not come up.
    explicit SimProcess(const QStringList &options = {})
    {
        m_statePath = m_dir.filePath(QStringLiteral("state.json"));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(
            QStringLiteral(TAVIK_SIM_BIN),
            QStringList{QStringLiteral("--quiet"), QStringLiteral("--state"), m_statePath} +
                options);
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000))
            m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }

    ~SimProcess() { stop(); }

    QString device() const { return m_device; }
    qint64 pid() const { return m_process.processId(); }

    // The state as the running simulator writes it on SIGUSR1; empty until it has been written.
    QJsonObject current() const
    {
        ::kill(pid_t(m_process.processId()), SIGUSR1);
        return readState(m_statePath);
    }

    // Stops the simulator and gives the state it wrote on the way out.
    QJsonObject stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(2000);
            }
        }
        return readState(m_statePath);
    }

private:
    QTemporaryDir m_dir;
    QString m_statePath;
    QProcess m_process;
    QString m_device;
};

// A link on COM1 whose port is the simulator's pseudo-terminal, with waits short enough for tests.
struct PtyLink {
    explicit PtyLink(const QString &device, const QString &rate = QStringLiteral("19200"))
    {
        using namespace std::chrono_literals;
        control.setDevice(device);
        m.setControl(&control);
        m.commport = 1;
        m.baudrate = rate.toInt();
        m.setReplyTimeouts(2s, 200ms);
    }
    Link m;
    QtSerialControl control;
};

} // namespace tavik::test
