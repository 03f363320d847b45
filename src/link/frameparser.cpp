#include "link/frameparser.h"

#include "link/protocol.h"

namespace tavik {

FrameEvents FrameParser::push(quint8 byte)
{
    FrameEvents events;
    switch (m_state) {
    case State::Idle:
        idleByte(byte, events);
        break;
    case State::LeadEtx:
        if (byte == ETX) {
            events.add({FrameEvent::LeadPair});
            m_state = State::Idle;
            break;
        }
        events.add({FrameEvent::Stray, ETX});
        idleByte(byte, events);
        break;
    case State::Address:
        events.add({FrameEvent::Address, byte});
        m_command.reset();
        m_state = State::Body;
        break;
    case State::Body:
        if (byte == ETX)
            m_state = State::Escape;
        else
            bodyByte(byte, false, events);
        break;
    case State::Escape:
        if (byte == FILL) {
            m_state = State::Body;
            bodyByte(ETX, true, events);
            break;
        }
        m_command.reset();
        if (byte == ETX) {
            events.add({FrameEvent::Closed});
            m_state = State::Idle;
            break;
        }
        events.add({FrameEvent::Broken, byte});
        m_state = State::Idle;
        // An STX right after the 3 opens the next frame.
        if (byte == STX)
            idleByte(byte, events);
        break;
    }
    return events;
}

void FrameParser::idleByte(quint8 byte, FrameEvents &events)
{
    if (byte == ETX) {
        m_state = State::LeadEtx;
    } else if (byte == STX) {
        events.add({FrameEvent::Opened});
        m_state = State::Address;
    } else {
        events.add({FrameEvent::Stray, byte});
        m_state = State::Idle;
    }
}

void FrameParser::bodyByte(quint8 byte, bool escaped, FrameEvents &events)
{
    if (m_command) {
        events.add({FrameEvent::Argument, byte, escaped});
        return;
    }
    m_command = byte;
    events.add({FrameEvent::Command, byte, escaped});
}

bool FrameParser::reset()
{
    const bool open = inFrame();
    m_state = State::Idle;
    m_command.reset();
    return open;
}

bool FrameParser::inFrame() const
{
    return m_state == State::Address || m_state == State::Body || m_state == State::Escape;
}

std::optional<quint8> FrameParser::command() const
{
    return m_command;
}

bool FrameParser::threePending() const
{
    return m_state == State::LeadEtx || m_state == State::Escape;
}

} // namespace tavik
