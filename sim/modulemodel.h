#pragma once

#include "image/colours.h"
#include "link/frameparser.h"
#include "link/timing.h"
#include "registers/registermap.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <limits>
#include <utility>
#include <vector>

class QImage;

namespace tavik {
struct CommandInfo;
}

namespace tavik::sim {

// How late a late reply comes unless told: a second after the host's normal reply wait ends.
inline constexpr int LateByDefault = int((ReplyTimeout + std::chrono::seconds(1)).count());

// Faults a test or a user can ask the simulated module for. Reply numbers count every reply byte
// the module sends (ACK, DC4, NAK and register values alike) from 1; 0 turns a fault off.
struct Faults {
    int noReplyAt = 0; // the Nth reply is not sent
    int nakAt = 0;     // NAK is sent instead of the Nth reply
    int wrongAt = 0;   // wrongByte is sent instead of the Nth reply
    quint8 wrongByte = 0x55;
    int extraAt = 0; // extraByte follows the Nth reply in the same chunk
    quint8 extraByte = 0x06;
    int apartAt = 0;   // extraByte follows the Nth reply in a chunk of its own, apartMs later
    int apartMs = 100; // long enough for the host to have taken the reply before it
    int lateAt = 0;    // the Nth reply, and every byte after it, goes out lateMs late
    int lateMs = LateByDefault; // past the host's normal reply wait
    int delayMs = 0;            // replies are delivered this long after the byte that caused them
    qint64 hangupAfter = 0;     // the line hangs up after this many received bytes
};

// Reply bytes that go out together. A chunk leaves afterMs after the one before it; the first
// chunk of a byte's replies leaves afterMs after that byte came in (plus Faults::delayMs). The
// line keeps their order: a late chunk holds back every byte queued after it.
struct ReplyChunk {
    QByteArray bytes;
    int afterMs = 0;
};

// One frame as the module received it, for the log. A long frame (an upload) keeps only its first
// LoggedBytes arguments and replies; the counts are whole.
struct FrameRecord {
    static constexpr qsizetype LoggedBytes = 4096;

    quint8 address = 0;
    quint8 command = 0;
    QByteArray args;        // argument bytes after unescaping, the first LoggedBytes
    qint64 argCount = 0;    // every argument byte
    QByteArray replies;     // bytes the module answered within and after the frame, the first ones
    qint64 replyCount = 0;  // every reply byte
    bool complete = false;  // ended by the end pair
    bool answered = false;  // addressed to this module
    bool accepted = false;  // complete, addressed and its arguments fit the command: ACK was due
    bool abandoned = false; // a DC4 it owed went out wrong or not at all (an injected fault)
};

// A block the module copied from its memory to its display. What it put there is in the one
// display memory (until a later copy overwrites it), not in the record.
struct BlockRecord {
    quint32 display = 0;
    quint32 memory = 0;
    quint32 width = 0;  // bytes
    quint32 height = 0; // rows
    bool packed = false;
    quint32 landed = 0; // bytes that landed on the display (rows or parts of rows beyond it do not)
};

// The size of the simulated display.
struct DisplayGeometry {
    int width = 0;  // pixels, a multiple of 8
    int height = 0; // pixel rows
    int depth = 0;  // bits per pixel: 1, 2, 4 or 8
    quint32 rowBytes = 0;

    quint32 bytes() const { return rowBytes * quint32(height); }
    bool operator==(const DisplayGeometry &) const = default;
};

// A byte-in, reply-out model of the TAVIK module as the host sees it over the serial line.
//
// It parses frames (lead pair, STX, address, command, arguments with the 3 0 escape, end pair) with
// the link's FrameParser, carries out the twelve commands and answers with the replies the host
// waits for, as the link's command table gives them. It answers only frames addressed to its own
// address (register 80) or to the common address 0, and only when the host's line speed equals
// the speed of its baud-rate code (register 78); at any other speed it hears garbage and stays
// silent.
//
// How it behaves where the host's side leaves a choice:
//   - Between frames every byte but STX is ignored, the lead pair included.
//   - After the end pair it answers ACK only when the frame's arguments fit its command (three
//     address bytes for 18 and 19, four count bytes for 20 and 28, none for 23 and 27, ...);
//     otherwise it stays silent, so a frame a failed exchange left open and the next lead pair
//     ended draws no reply.
//   - A DC4 owed inside a frame that a fault spoils (not sent, sent late, NAK or a wrong byte)
//     stands for a step of the frame that failed: the host sends nothing more of that frame, and
//     the module drops it without ACK when the next lead pair ends it, whatever its command.
//     Otherwise the ACK for the abandoned frame would be taken as the first reply of the next
//     exchange.
//   - A 3 followed by anything but 0 or 3 breaks the frame: it is logged as incomplete and
//     dropped; an STX after the 3 opens the next frame.
//   - Settings (18, 19, 25, 26) take effect at the ACK. Bytes of 17 are stored as they come, from
//     a write pointer that each 19 sets and that carries on across 17 frames (24-bit wrap).
//   - 20 and 28 copy a block of width x height bytes to the display as a rectangle: row r of the
//     block lands at the display address + r x the display's row length (see below). 28 expands
//     runs (n v) and literals (0 m + m bytes) read from memory at the memory address
//     (link/runlength.h); a block starting 1 or 0 0 stops the expansion early. A row wider than the
//     display's row runs on into the next display row, as in any linear display memory, and bytes
//     beyond the display's last byte are lost. At most the first 16 MiB of a block are expanded.
//   - A baud-rate code written into register 78 takes effect after the ACK of the next CMD_INIT
//     frame; until then the module keeps its speed. Setting registers[78] directly (as the
//     simulator's start-up does) takes effect at once.
//     A code outside 0..4 there keeps the speed the module had, and a note says so.
//   - Unwritten memory reads FF, as an erased EEPROM does; unwritten display memory reads 0.
//     When the display's size changes its memory keeps its bytes, read with the new row length.
//
// The display, as the simulator draws it (the module's own display controller is not known here;
// this is the simulator's convention):
//   - Its width in pixels is (register 3 + 1) x 8, its height (register 4 + 256 x register 5) + 1
//     (image/displaygeometry.h): 320 x 240 from the start values 27, EF and 0 hexadecimal, 8 x 1
//     while all three are 0. A display of more than MaxDisplayPixels keeps the rows that fit in
//     that many.
//   - Its depth is the simulator's setting (setDepth, tavik-sim --depth), 4 bits unless set. Pixels
//     are packed as in a BMP row, the leftmost pixel of a byte in its high bits, rowBytes =
//     width x depth / 8 bytes a row, rows top first from display address 0, no gap between rows.
//   - A pixel value is shown as: at 1 bit, 0 black, 1 white; at 2 bits, four greys from black (0)
//     to white (3); at 4 bits, the colour of that entry of the look-up table (registers 24..71,
//     red, green and blue of colour c at 24 + 3c, 25 + 3c, 26 + 3c), each component's level in
//     its high four bits (0..15) scaled to 0..255 and its low four bits ignored; at 8 bits, three
//     bits of red (bits 7..5), three of green (4..2) and two of blue (1..0), each scaled to 0..255.
//   - The default look-up table (DefaultColourRegisters, which tavikctl convert starts from too)
//     is sixteen colours: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light
//     grey (level A), 8 dark grey (level 5), 9 light blue, 10 light green, 11 light cyan,
//     12 light red, 13 light magenta, 14 yellow, 15 white.
//   - Character mode writes at a writing position counted in 8 x 8 cells from the top left, which
//     CMD_TEXTPOS sets. Each code is drawn in its cell with the simulator's own glyph for it in
//     code page 1252 (see glyph()), lit pixels in the foreground colour and the rest in the
//     background colour of the last CMD_ATTR (colours 0..15 of the look-up table; a larger value
//     uses its low four bits). Size 1 draws 8 x 16 characters (every glyph row twice), any other
//     size 8 x 8. At 4 bits the pixels hold the colour numbers themselves; at 1, 2 and 8 bits
//     they hold the pixel value nearest to the colour (at 1 and 2 bits by its brightness).
//   - After each code the position moves one cell right; past the last cell of a line it goes to
//     the start of the next line. Code 13 goes back to the start of the line, code 10 to the next
//     line, both without drawing. A line is one cell high for 8 x 8 characters and two for
//     8 x 16; a line that would not fit below the last one starts at the top again (row 0): the
//     screen never scrolls. A position beyond the display draws nothing until it wraps.
//   - CMD_CLEAR sets every pixel to 0 (colour 0); the writing position stays where it is.
//
// Its memory stays bounded however long it runs: 16 MiB of memory and a display memory of the
// display's size, each allocated at its first use, and logs of frames, block copies and notes
// that keep only the most recent logLimit() entries each (a long frame's bytes cut as FrameRecord
// says, the character-mode output to its last TextLogBytes codes).
class ModuleModel {
public:
    static constexpr int DefaultLogLimit = 1000;
    static constexpr qsizetype TextLogBytes = 65536;
    // Display bytes of one block in stateJson.
    static constexpr quint32 JsonBlockBytes = 65536;
    static constexpr int MaxDisplayPixels = 1 << 24;

    ModuleModel();

    // How many frames, block copies and notes the logs keep, each; at least 1.
    void setLogLimit(int limit);
    int logLimit() const { return m_logLimit; }

    // The speed the host's side of the line is set to.
    void setLineBaud(qint32 baud);
    qint32 lineBaud() const;
    // The module's own speed, from its baud-rate code.
    qint32 moduleBaud() const;

    Faults faults;

    // One byte from the host; gives the reply chunks it causes, faults applied: none, as a rule
    // one, and more when a late reply or an extra byte apart splits them.
    QList<ReplyChunk> feedChunks(quint8 byte);
    // The same reply bytes joined, for a caller that takes no notice of their timing.
    QByteArray feed(quint8 byte);

    // Total bytes received, for the hang-up fault.
    qint64 receivedCount() const { return m_received; }
    bool hangupDue() const;

    // State.
    std::array<quint8, RegisterCount> registers{};
    quint8 &reg(int index) { return registers[size_t(index)]; }
    quint8 memoryAt(quint32 address) const;
    QByteArray memory(quint32 address, quint32 length) const;
    quint8 displayAt(quint32 address) const;
    QByteArray display(quint32 address, quint32 length) const;
    // The rectangle a block of width x height bytes at address covers, row by row, as it stands
    // now: the rows that start on the display, each cut at the display's end; at most limit bytes.
    QByteArray displayBlock(quint32 address, quint32 width, quint32 height,
                            quint32 limit = std::numeric_limits<quint32>::max()) const;
    quint32 displayAddress() const { return m_displayAddress; }
    quint32 memoryAddress() const { return m_memoryAddress; }
    // The most recent block copies, frames and notes (things the module did that a log reader
    // should know of, such as a baud-rate code it would not take), oldest first; and how many
    // there have been in all.
    const QList<BlockRecord> &blocks() const { return m_blocks; }
    const QList<FrameRecord> &frames() const { return m_frames; }
    const QStringList &notes() const { return m_notes; }
    qint64 blockCount() const { return m_blockCount; }
    qint64 frameCount() const { return m_frameCount; }
    qint64 noteCount() const { return m_noteCount; }
    int initCount() const { return m_initCount; }

    struct CharacterMode {
        quint8 size = 0, foreground = 15, background = 0;
        quint8 x = 0, y = 0;     // the writing position CMD_TEXTPOS set last
        int column = 0, row = 0; // the writing position now, in 8 x 8 cells
        QByteArray codes;        // every code written since the last clear, the last TextLogBytes
        int clears = 0;
    };
    const CharacterMode &text() const { return m_text; }

    // The display (see the class comment). The depth is one of 1, 2, 4 and 8; setDepth refuses
    // any other.
    bool setDepth(int bits);
    int depth() const { return m_depth; }
    DisplayGeometry geometry() const;
    // The value of the pixel at column x of row y (0 outside the display), and its colour.
    quint8 pixelAt(int x, int y) const;
    QRgb colour(quint8 value) const;
    // The colour of entry c (0..15) of the look-up table.
    QRgb tableColour(int c) const;
    // The display as an image, one image pixel per display pixel.
    QImage screen() const;
    // Goes up whenever what screen() shows may have changed: a frame that draws or writes a
    // register, or a new depth. (Registers set directly through reg() do not count.)
    quint64 screenVersion() const { return m_screenVersion; }

    // Everything above as JSON: registers, written memory ranges, the display's geometry,
    // display address and blocks (each with its rectangle of the display as it stands now, the
    // first JsonBlockBytes), character-mode output, the frame log and the notes.
    QJsonObject stateJson() const;

private:
    // Frames and commands (modulemodel.cpp).
    void handle(const FrameEvent &event, QByteArray &out);
    void closeFrame(bool endPair, QByteArray &out);
    void resetParser();
    void onCommand(const CommandInfo &command, QByteArray &out);
    void onArgument(const CommandInfo &command, quint8 byte, QByteArray &out);
    void pace(const CommandInfo &command, quint8 byte, QByteArray &out);
    void applySettings();
    void reply(quint8 code, QByteArray &out);
    void note(const QString &text);
    // Appends to a log, oldest first: the front goes once the log is full. count counts them all.
    template <typename T> void keep(QList<T> &log, T entry, qint64 &count)
    {
        if (log.size() >= m_logLimit)
            log.removeFirst();
        log.append(std::move(entry));
        ++count;
    }
    quint8 readRegister(int index) const;
    void writeRegister(int index, quint8 value);
    void setWord(int index, quint16 value);
    quint32 argument24(int at) const;
    quint32 argument16(int at) const;

    // Memory (modelmemory.cpp).
    void storeByte(quint8 byte);
    bool written(quint32 address) const;
    // The written stretches of memory, each as its first address and the address after it.
    QList<std::pair<quint32, quint32>> writtenRanges() const;
    QByteArray expand(quint32 from, quint32 count) const;

    // Display and character mode (modeldisplay.cpp).
    void copyBlock(bool packed);
    // The display memory at the display's size now, allocated when first needed; and how many
    // of its bytes can be read without it (it may not have followed a new size yet).
    std::vector<quint8> &displayMemory();
    quint32 displaySize() const;
    void setPixel(const DisplayGeometry &g, int x, int y, quint8 value);
    // The colours of the pixel values at the display's depth, value 0 first, and the look-up
    // table registers 24..71 hold.
    QList<QRgb> colours() const;
    ColourTable lookUpTable() const;
    quint8 nearestValue(int c) const;
    void writeCode(quint8 code);
    void drawCharacter(quint8 code);
    void newLine();
    void clearDisplay();

    FrameParser m_parser;
    qint32 m_lineBaud = 0;
    qint64 m_received = 0;
    int m_replies = 0; // reply bytes due so far, the numbering the faults use
    // Where the reply bytes of the byte being fed split into chunks: the offset each later chunk
    // starts at, and its afterMs.
    QList<std::pair<qsizetype, int>> m_splits;

    FrameRecord m_frame;
    int m_paceCount = 0; // data bytes of CMD_WRITEMEM since the last DC4
    int m_regIndex = 0;  // next register CMD_WRITEREGS writes

    std::vector<quint8> m_memory;       // 16 MiB, allocated at the first write
    std::vector<quint64> m_writtenBits; // one bit per memory byte written, allocated with it
    std::vector<quint8> m_display;      // the display's size, allocated at its first use
    int m_depth;                        // the windows' default depth at start
    quint64 m_screenVersion = 0;
    quint32 m_displayAddress = 0;
    quint32 m_memoryAddress = 0;
    quint32 m_writePointer = 0;
    int m_logLimit = DefaultLogLimit;
    QList<BlockRecord> m_blocks;
    QList<FrameRecord> m_frames;
    QStringList m_notes;
    qint64 m_blockCount = 0;
    qint64 m_frameCount = 0;
    qint64 m_noteCount = 0;
    CharacterMode m_text;
    int m_initCount = 0;
    // The code the UART runs at while a code written into register 78 waits for CMD_INIT;
    // -1 when the UART follows register 78.
    int m_speedCode = -1;
};

} // namespace tavik::sim
