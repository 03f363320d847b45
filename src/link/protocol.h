#pragma once

// Bytes of the serial protocol spoken with the TAVIK module.
//
// A frame on the wire:  [3 3]  2  a  cmd  args...  3 3
//   - the optional lead pair 3 3 ends whatever frame an earlier, failed exchange left open;
//   - 2 (STX) opens the frame, a is the module address and is never escaped;
//   - every byte after the address that equals 3 is followed by a 0 fill byte;
//   - 3 3 (the end pair) closes the frame, after which the module answers ACK.
// FrameParser (link/frameparser.h) reads frames back from the wire bytes.

#include <QByteArray>
#include <QtGlobal>
#include <array>

namespace tavik {

// Host to module.
inline constexpr quint8 STX = 2;
inline constexpr quint8 ETX = 3;  // two in a row end a frame
inline constexpr quint8 FILL = 0; // follows every escaped 3: a data byte 3 becomes 3 0

// Module to host.
inline constexpr quint8 ACK = 6;     // frame complete and accepted
inline constexpr quint8 DC4 = 20;    // acknowledgement inside a frame
inline constexpr quint8 NAK = 21;    // refusal; the device search takes it as a sign of life
inline constexpr quint8 NOREPLY = 0; // what the reply wait gives when nothing came

// Command codes; their argument layouts and replies are in CommandTable below.
inline constexpr quint8 CMD_WRITEMEM = 17;
inline constexpr quint8 CMD_DISPADDR = 18;
inline constexpr quint8 CMD_MEMADDR = 19;
inline constexpr quint8 CMD_SHOWBLOCK = 20;
inline constexpr quint8 CMD_READREGS = 21;
inline constexpr quint8 CMD_WRITEREGS = 22;
inline constexpr quint8 CMD_INIT = 23;
inline constexpr quint8 CMD_TEXT = 24;
inline constexpr quint8 CMD_TEXTPOS = 25;
inline constexpr quint8 CMD_ATTR = 26;
inline constexpr quint8 CMD_CLEAR = 27;
inline constexpr quint8 CMD_SHOWPACKED = 28;

// The module answers every complete group of this many data bytes of CMD_WRITEMEM with DC4.
inline constexpr int PaceBlock = 64;

// The module address every frame carries, after STX, is one byte.
inline constexpr int MaxModuleAddress = 255;
inline constexpr quint32 MaxAddress24 = 0xFFFFFF;
inline constexpr quint32 MaxCount16 = 0xFFFF;

// The argument bytes that follow a command byte, in their order.
enum class ArgumentShape {
    None,
    Address24,      // a 24-bit address (le24): 3 bytes
    BlockSize,      // width - 1, then height - 1, 16-bit counts (le16): 4 bytes
    Position,       // x (0..80), y (0..60) in 8x8 cells: 2 bytes
    Attributes,     // size (1 = 8x16 characters, else 8x8), foreground, background: 3 bytes
    Data,           // data bytes to store from the memory address, any number
    Indexes,        // register indexes, any number
    StartAndValues, // a start index, then the values of the registers from it on
    Codes,          // character codes, any number
};

// An argument count that any number of bytes meets.
inline constexpr int AnyCount = -1;

// The argument bytes a shape always has; AnyCount for those of any number.
constexpr int fixedBytes(ArgumentShape shape)
{
    switch (shape) {
    case ArgumentShape::None:
        return 0;
    case ArgumentShape::Address24:
        return 3;
    case ArgumentShape::BlockSize:
        return 4;
    case ArgumentShape::Position:
        return 2;
    case ArgumentShape::Attributes:
        return 3;
    case ArgumentShape::Data:
    case ArgumentShape::Indexes:
    case ArgumentShape::StartAndValues:
    case ArgumentShape::Codes:
        break;
    }
    return AnyCount;
}

// The bytes before those of any number: the start index, which draws no reply.
constexpr int headBytes(ArgumentShape shape)
{
    return shape == ArgumentShape::StartAndValues ? 1 : 0;
}

// The replies the module sends within a frame, before the ACK that follows its end pair; the host
// waits for each before it sends on.
enum class Pacing {
    AckOnly,        // none
    PerBlock,       // DC4 for each complete PaceBlock data bytes
    PerArgument,    // DC4 for each argument byte after the head: each value, each code
    ValuePerIndex,  // one byte, the register's value, for each index
    AfterArguments, // one DC4 once the fixed arguments are in and the work is done
    AfterCommand,   // one DC4 once the work the command byte asks for is done
};

struct CommandInfo {
    quint8 code;
    const char *name; // the constant's name, as traces show it
    ArgumentShape arguments;
    Pacing pacing;

    // Whether n argument bytes fit the command: the module answers ACK only then.
    constexpr bool argumentsFit(qint64 n) const
    {
        const int fixed = fixedBytes(arguments);
        return fixed == AnyCount ? n >= headBytes(arguments) : n == fixed;
    }
};

// The twelve commands the module knows, in the order of their codes.
inline constexpr std::array<CommandInfo, 12> CommandTable{{
    {CMD_WRITEMEM, "CMD_WRITEMEM", ArgumentShape::Data, Pacing::PerBlock},
    {CMD_DISPADDR, "CMD_DISPADDR", ArgumentShape::Address24, Pacing::AckOnly},
    {CMD_MEMADDR, "CMD_MEMADDR", ArgumentShape::Address24, Pacing::AckOnly},
    {CMD_SHOWBLOCK, "CMD_SHOWBLOCK", ArgumentShape::BlockSize, Pacing::AfterArguments},
    {CMD_READREGS, "CMD_READREGS", ArgumentShape::Indexes, Pacing::ValuePerIndex},
    {CMD_WRITEREGS, "CMD_WRITEREGS", ArgumentShape::StartAndValues, Pacing::PerArgument},
    {CMD_INIT, "CMD_INIT", ArgumentShape::None, Pacing::AfterCommand},
    {CMD_TEXT, "CMD_TEXT", ArgumentShape::Codes, Pacing::PerArgument},
    {CMD_TEXTPOS, "CMD_TEXTPOS", ArgumentShape::Position, Pacing::AckOnly},
    {CMD_ATTR, "CMD_ATTR", ArgumentShape::Attributes, Pacing::AckOnly},
    {CMD_CLEAR, "CMD_CLEAR", ArgumentShape::None, Pacing::AfterCommand},
    {CMD_SHOWPACKED, "CMD_SHOWPACKED", ArgumentShape::BlockSize, Pacing::AfterArguments},
}};

// The command with code, or null for a byte that is none.
constexpr const CommandInfo *commandInfo(quint8 code)
{
    for (const CommandInfo &command : CommandTable) {
        if (command.code == code)
            return &command;
    }
    return nullptr;
}

// 24-bit value, least significant byte first: 70000 becomes 112 17 1.
inline QByteArray le24(quint32 v)
{
    return QByteArray{} + char(v % 256) + char((v % 65536) / 256) + char((v / 65536) % 256);
}

// 16-bit count, least significant byte first: 256 becomes 0 1.
inline QByteArray le16(quint32 v)
{
    return QByteArray{} + char(v % 256) + char((v / 256) % 256);
}

// The bytes that sendbyte puts on the wire for one byte handed to it.
inline QByteArray escaped(quint8 b)
{
    return b == ETX ? QByteArray("\x03\x00", 2) : QByteArray(1, char(b));
}

} // namespace tavik
