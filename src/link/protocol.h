#pragma once

// Bytes of the serial protocol spoken with the TAVIK module.
//
// A frame on the wire:  [3 3]  2  a  cmd  args...  3 3
//   - the optional lead pair 3 3 ends whatever frame an earlier, failed exchange left open;
//   - 2 (STX) opens the frame, a is the module address and is never escaped;
//   - every byte after the address that equals 3 is followed by a 0 fill byte;
//   - 3 3 (the end pair) closes the frame, after which the module answers ACK.

#include <QByteArray>
#include <QtGlobal>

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

// Command codes. Argument layouts, in the order they follow the command byte:
inline constexpr quint8 CMD_WRITEMEM = 17;   // data bytes; DC4 per complete 64 data bytes
inline constexpr quint8 CMD_DISPADDR = 18;   // 24-bit display address
inline constexpr quint8 CMD_MEMADDR = 19;    // 24-bit memory address
inline constexpr quint8 CMD_SHOWBLOCK = 20;  // width-1, height-1 (16 bits each); DC4 after them
inline constexpr quint8 CMD_READREGS = 21;   // index bytes; one value byte answers each index
inline constexpr quint8 CMD_WRITEREGS = 22;  // start index, then values; DC4 per value
inline constexpr quint8 CMD_INIT = 23;       // no arguments; DC4 when done
inline constexpr quint8 CMD_TEXT = 24;       // character codes; DC4 per code
inline constexpr quint8 CMD_TEXTPOS = 25;    // x (0..80), y (0..60) in 8x8 cells
inline constexpr quint8 CMD_ATTR = 26;       // size (1 = 8x16), foreground, background
inline constexpr quint8 CMD_CLEAR = 27;      // no arguments; DC4 when done
inline constexpr quint8 CMD_SHOWPACKED = 28; // as CMD_SHOWBLOCK, the block run-length packed

// The module answers every complete group of this many data bytes of CMD_WRITEMEM with DC4.
inline constexpr int PaceBlock = 64;

inline constexpr quint32 MaxAddress24 = 0xFFFFFF;
inline constexpr quint32 MaxCount16 = 0xFFFF;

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
