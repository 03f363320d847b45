#pragma once

// A link wired to an in-process simulated line, for tests of anything that talks to the
// module. COM1 carries a simulated module at 19200 baud unless the test rewires it.

#include "common/reporter.h"
#include "image/imagedocument.h"
#include "link/link.h"
#include "sim/simserialcontrol.h"

#include <QStringList>
#include <chrono>

namespace tavik::test {

class TestHost : public LinkHost {
public:
    QString address = QStringLiteral("0");
    bool visible = true;
    int refusals = 0;
    QString addressText() const override { return address; }
    bool mainWindowVisible() const override { return visible; }
    void refused() override { ++refusals; }
};

class RecordingReporter : public Reporter {
public:
    QStringList messages;
    QList<bool> busyChanges;
    int shown = 0;
    int closed = 0;
    QList<int> maxima;
    QList<int> values;
    qint64 lastSent = 0;
    void message(const QString &text) override { messages.append(text); }
    void busy(bool on) override { busyChanges.append(on); }
    void sendingShown() override { ++shown; }
    void sendingMaximum(int maximum) override { maxima.append(maximum); }
    void sendingProgress(int value, qint64 sent, qint64) override
    {
        values.append(value);
        lastSent = sent;
    }
    void sendingClosed() override { ++closed; }
};

struct LinkFixture {
    LinkFixture()
    {
        module = &line.attachModule(1);
        m.setControl(&line);
        m.setHost(&host);
        m.commport = 1;
        m.baudrate = 19200;
        line.setPortNumber(1);
        using namespace std::chrono_literals;
        m.setReplyTimeouts(300ms, 30ms);
    }

    QByteArray wire() const { return line.wire(); }

    Link m;
    ImageDocument image;
    sim::SimSerialControl line;
    sim::ModuleModel *module = nullptr;
    TestHost host;
    RecordingReporter reporter;
};

// "03 03 02" -> bytes.
inline QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

} // namespace tavik::test
