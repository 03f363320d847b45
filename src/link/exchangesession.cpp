#include "link/exchangesession.h"

#include "common/boxes.h"
#include "link/link.h"

namespace tavik {

ExchangeSession::ExchangeSession(Link &link, Reporter &report, PortAtEnd atEnd)
    : m_link(link)
    , m_report(&report)
    , m_atEnd(atEnd)
{
}

ExchangeSession::ExchangeSession(Link &link, PortAtEnd atEnd)
    : m_link(link)
    , m_atEnd(atEnd)
{
}

ExchangeSession::~ExchangeSession()
{
    if (m_opened && m_atEnd == PortAtEnd::Closed)
        m_link.closeport();
    if (m_locked)
        m_link.m_busy = false;
}

bool ExchangeSession::lock()
{
    if (m_locked)
        return true;
    if (m_link.m_busy) {
        m_link.host()->refused();
        return false;
    }
    m_link.m_busy = true;
    m_locked = true;
    return true;
}

bool ExchangeSession::begin()
{
    if (!lock())
        return false;
    if (m_link.addressByte())
        return true;
    tell(
        rangeMessage(QStringLiteral("Address"), 0, MaxModuleAddress, m_link.host()->addressText()));
    return false;
}

bool ExchangeSession::open(PortError *error)
{
    PortError failure;
    if (!m_link.setupport(&failure)) {
        // After an earlier run of the same exchange has gone out, this is a failure mid-way.
        if (!error) {
            fail(Link::openErrorText(m_link.commport, failure));
            return false;
        }
        m_failed = true;
        *error = failure;
        return false;
    }
    m_opened = true;
    return true;
}

bool ExchangeSession::expect(quint8 expected, const char *message)
{
    if (m_link.getreply() == expected)
        return true;
    fail(QString::fromLatin1(message));
    return false;
}

bool ExchangeSession::endFrame(const char *message)
{
    m_link.sendetx();
    return expect(ACK, message);
}

std::optional<quint8> ExchangeSession::value(const char *message)
{
    const std::optional<quint8> reply = m_link.waitreply();
    if (!reply)
        fail(QString::fromLatin1(message));
    return reply;
}

void ExchangeSession::fail(const QString &message)
{
    m_failed = true;
    if (!m_link.aborted())
        tell(message);
}

bool ExchangeSession::closing()
{
    if (!m_link.aborted())
        return false;
    m_failed = true;
    return true;
}

Outcome ExchangeSession::finish()
{
    if (m_opened && m_atEnd == PortAtEnd::Closed)
        m_link.closeport();
    return outcome();
}

Outcome ExchangeSession::outcome() const
{
    if (!m_opened)
        return Outcome::NotStarted;
    return m_failed ? Outcome::Failed : Outcome::Done;
}

void ExchangeSession::tell(const QString &message)
{
    if (m_report)
        m_report->message(message);
}

} // namespace tavik
