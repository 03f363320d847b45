#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

namespace tavik {

// What a byte on the host's side of the line means within the frame grammar of link/protocol.h.
struct FrameEvent {
    enum Kind {
        Stray,    // a byte between frames that starts none: byte; a 3 not followed by a 3 too
        LeadPair, // 3 3 between frames
        Opened,   // STX: a frame opens, its address comes next
        Address,  // the frame's address byte, never escaped: byte
        Command,  // the first byte after the address: byte (3 when it came as 3 0)
        Argument, // every later byte of the frame: byte
        Closed,   // the end pair 3 3 ends the frame
        Broken,   // a 3 followed by byte, neither 0 nor 3, ends the frame unfinished
    };
    Kind kind;
    quint8 byte = 0;
    bool escaped = false; // Command and Argument: the byte came as 3 0
};

// The events of one byte: none (the first 3 of a pair), one, or two (a stray 3 before the byte's
// own event; a broken frame before the STX that opens the next).
class FrameEvents {
public:
    void add(FrameEvent event) { m_events[size_t(m_count++)] = event; }
    const FrameEvent *begin() const { return m_events.data(); }
    const FrameEvent *end() const { return m_events.data() + m_count; }
    int size() const { return m_count; }

private:
    std::array<FrameEvent, 2> m_events{};
    int m_count = 0;
};

// Reads the host's frames back from its bytes, one byte at a time, as the module parses them:
// the wire trace names what the host sent with it, the simulated module acts on it.
class FrameParser {
public:
    FrameEvents push(quint8 byte);

    // Back between frames, as after a line fault; true when a frame was open (it is dropped).
    bool reset();

    // Inside a frame: from STX to its end pair or the byte that broke it.
    bool inFrame() const;
    // The open frame's command, once its command byte is in.
    std::optional<quint8> command() const;
    // A 3 is in whose meaning the next byte gives (the first of a lead or end pair, or an
    // escape), so push gave no event for it yet.
    bool threePending() const;

private:
    // Idle between frames; LeadEtx after a 3 there; Address right after STX; Body for the
    // command and argument bytes; Escape after a 3 in the body.
    enum class State { Idle, LeadEtx, Address, Body, Escape };

    void idleByte(quint8 byte, FrameEvents &events);
    void bodyByte(quint8 byte, bool escaped, FrameEvents &events);

    State m_state = State::Idle;
    std::optional<quint8> m_command;
};

} // namespace tavik
