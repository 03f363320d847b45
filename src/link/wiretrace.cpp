#include "link/wiretrace.h"

#include "common/safefile.h"
#include "link/protocol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#ifdef Q_OS_UNIX
#endif

namespace tavik {

namespace {

constexpr qint64 NsPerMs = 1'000'000;
constexpr double NsPerSecond = 1e9;
// A frame longer than this without a wait is written in several lines.
constexpr qsizetype MaxLineBytes = 256;
// More arguments than this are only counted, unless an escape makes them differ from the bytes
// on the wire.
constexpr qsizetype CountedArguments = 8;

QString commandName(quint8 code)
{
    if (const CommandInfo *command = commandInfo(code))
        return QLatin1String(command->name);
    return QStringLiteral("command %1").arg(code);
}

QString hexByte(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
}

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

WireTrace::WireTrace(QIODevice *out)
    : m_out(out)
{
    m_clock.start();
}

WireTrace::~WireTrace()
{
    endSentLine();
}

std::unique_ptr<WireTrace> WireTrace::appendTo(const QString &path, QString *error)
{
    auto file = std::make_unique<QFile>();
    // By the name's own bytes, as every file name the user gives.
    if (!openToAppend(path, *file, error))
        return nullptr;
    auto trace = std::make_unique<WireTrace>(file.get());
    trace->m_owned = std::move(file);
    const QString program = QCoreApplication::applicationName();
    const QByteArray heading =
        QStringLiteral("\n# wire trace of %1, started %2; times are seconds since then, > host to "
                       "module, < module to host\n")
            .arg(program.isEmpty() ? QStringLiteral("the utility") : program,
                 QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
            .toUtf8();
    if (!trace->write(heading)) {
        if (error)
            *error = trace->m_out->errorString();
        return nullptr;
    }
    return trace;
}

void WireTrace::onWriteFailure(std::function<void(const QString &)> report)
{
    m_failureReport = std::move(report);
}

bool WireTrace::write(const QByteArray &bytes)
{
    if (m_failed)
        return false;
    // A short write (a disk that fills up in the middle) is followed by another, whose failure
    // tells the reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = m_out->write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            m_failed = true;
            if (m_failureReport)
                m_failureReport(m_out->errorString());
            return false;
        }
        done += n;
    }
    return true;
}

QString WireTrace::stamp(qint64 nanoseconds) const
{
    return QString::asprintf("%11.6f", double(nanoseconds) / NsPerSecond);
}

void WireTrace::line(char direction, const QString &text, qint64 at)
{
    const qint64 when = at >= 0 ? at : m_clock.nsecsElapsed();
    write((stamp(when) + QStringLiteral("  ") + QLatin1Char(direction) + QStringLiteral("  ") +
           text + QLatin1Char('\n'))
              .toUtf8());
}

void WireTrace::opened(int commport, const QString &device, qint32 baud)
{
    endSentLine();
    const QString where = device.isEmpty() ? QStringLiteral("COM%1").arg(commport)
                                           : QStringLiteral("COM%1 (%2)").arg(commport).arg(device);
    line('-', QStringLiteral("open %1 at %2 baud").arg(where).arg(baud));
}

void WireTrace::openFailed(int commport, const QString &reason)
{
    endSentLine();
    line('-', QStringLiteral("open COM%1 failed: %2").arg(commport).arg(reason));
}

void WireTrace::closed()
{
    endSentLine();
    line('-', QStringLiteral("close"));
}

void WireTrace::lost(const QString &reason)
{
    endSentLine();
    line('-', QStringLiteral("line lost: %1").arg(reason));
}

void WireTrace::sent(quint8 byte)
{
    const qint64 now = m_clock.nsecsElapsed();
    if (m_sentBytes.isEmpty())
        m_sentAt = now;
    m_sentBytes.append(char(byte));
    m_lastSentAt = now;
    decode(byte);
    if (m_sentBytes.size() >= MaxLineBytes)
        endSentLine();
}

void WireTrace::decode(quint8 byte)
{
    for (const FrameEvent &event : m_parser.push(byte)) {
        switch (event.kind) {
        case FrameEvent::Stray:
            m_meaning << QStringLiteral("stray %1").arg(hexByte(event.byte));
            break;
        case FrameEvent::LeadPair:
            m_meaning << QStringLiteral("lead pair");
            break;
        case FrameEvent::Opened:
            m_meaning << QStringLiteral("STX");
            break;
        case FrameEvent::Address:
            m_meaning << QStringLiteral("address %1").arg(event.byte);
            m_commandLast = false;
            break;
        case FrameEvent::Command:
            m_meaning << commandName(event.byte);
            m_commandLast = true;
            break;
        case FrameEvent::Argument:
            m_arguments.append(char(event.byte));
            m_escapedArgument = m_escapedArgument || event.escaped;
            break;
        case FrameEvent::Closed:
            flushArguments();
            m_meaning << QStringLiteral("end pair");
            endSentLine();
            break;
        case FrameEvent::Broken:
            flushArguments();
            m_meaning << QStringLiteral("broken escape 03 %1").arg(hexByte(event.byte));
            break;
        }
    }
}

void WireTrace::flushArguments()
{
    if (m_arguments.isEmpty())
        return;
    QString text;
    if (m_arguments.size() <= CountedArguments)
        text = hexBytes(m_arguments);
    else if (m_escapedArgument)
        text = QStringLiteral("%1 bytes: %2").arg(m_arguments.size()).arg(hexBytes(m_arguments));
    else
        text = QStringLiteral("%1 bytes as sent").arg(m_arguments.size());
    if (m_commandLast && !m_meaning.isEmpty())
        m_meaning.last() += QLatin1Char(' ') + text;
    else
        m_meaning << QStringLiteral("arguments ") + text;
    m_arguments.clear();
    m_escapedArgument = false;
    m_commandLast = false;
}

void WireTrace::endSentLine()
{
    if (m_sentBytes.isEmpty())
        return;
    flushArguments();
    // The line ends between a 3 and the byte that tells what it is.
    if (m_parser.threePending())
        m_meaning << QStringLiteral("a 3 that the next byte explains");
    line('>', hexBytes(m_sentBytes) + QStringLiteral("  ") + m_meaning.join(QStringLiteral(", ")),
         m_sentAt);
    m_sentBytes.clear();
    m_meaning.clear();
    // Arguments that follow in the next line belong to no word of it.
    m_commandLast = false;
}

QString WireTrace::replyMeaning(quint8 byte) const
{
    // Inside a register read every reply is a register's value, whatever its number.
    if (const auto code = m_parser.command()) {
        const CommandInfo *command = commandInfo(*code);
        if (command && command->pacing == Pacing::ValuePerIndex)
            return QStringLiteral("value %1").arg(hexByte(byte));
    }
    switch (byte) {
    case ACK:
        return QStringLiteral("ACK");
    case DC4:
        return QStringLiteral("DC4");
    case NAK:
        return QStringLiteral("NAK");
    default:
        return QStringLiteral("byte %1").arg(hexByte(byte));
    }
}

void WireTrace::waiting()
{
    endSentLine();
    m_waiting = true;
}

void WireTrace::received(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    endSentLine();
    QString text = hexBytes(chunk) + QStringLiteral("  ") + replyMeaning(quint8(chunk.at(0)));
    if (m_lastSentAt >= 0) {
        const double ms = double(m_clock.nsecsElapsed() - m_lastSentAt) / double(NsPerMs);
        text += QStringLiteral(" after %1 ms").arg(ms, 0, 'f', 3);
    }
    if (chunk.size() > 1)
        text += QStringLiteral("; the %1 bytes after it are dropped").arg(chunk.size() - 1);
    if (!m_waiting) {
        text += QStringLiteral("; no step waits, it is kept for the next wait");
        m_storedUnasked = true;
    }
    line('<', text);
}

void WireTrace::taken(quint8 reply)
{
    if (m_storedUnasked)
        line('=', QStringLiteral("the kept %1 taken as this wait's reply").arg(hexByte(reply)));
    m_storedUnasked = false;
    m_waiting = false;
}

void WireTrace::timedOut(std::chrono::milliseconds wait)
{
    line('!', QStringLiteral("no reply within %1 ms").arg(wait.count()));
    m_waiting = false;
}

void WireTrace::noReply(const QString &why)
{
    line('!', QStringLiteral("no reply: %1").arg(why));
    m_waiting = false;
}

void WireTrace::discarded(const QByteArray &chunk)
{
    line('-', QStringLiteral("the kept reply %1 discarded: it came after its step")
                  .arg(hexBytes(chunk.left(1))));
    m_storedUnasked = false;
}

} // namespace tavik
