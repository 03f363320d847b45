#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tavik::sim {

// Faults a test or a user can ask the simulated module for. Reply numbers count every reply byte
// the module sends (ACK, DC4, NAK and register values alike) from 1; 0 turns a fault off.
struct Faults {
    int noReplyAt = 0; // the Nth reply is not sent
    int nakAt = 0;     // NAK is sent instead of the Nth reply
    int wrongAt = 0;   // wrongByte is sent instead of the Nth reply
    quint8 wrongByte = 0x55;
    int extraAt = 0; // extraByte follows the Nth reply in the same chunk
    quint8 extraByte = 0x06;
    int delayMs = 0;        // replies are delivered this long after the byte that caused them
    qint64 hangupAfter = 0; // the line hangs up after this many received bytes
};

// One frame as the module received it, for the log. A long frame (an upload) keeps only its first
// LoggedBytes arguments and replies; the counts are whole.
struct FrameRecord {
    static constexpr qsizetype LoggedBytes = 4096;

    quint8 address = 0;
    quint8 command = 0;
    QByteArray args;       // argument bytes after unescaping, the first LoggedBytes
    qint64 argCount = 0;   // every argument byte
    QByteArray replies;    // bytes the module answered within and after the frame, the first ones
    qint64 replyCount = 0; // every reply byte
    bool complete = false; // ended by the end pair
    bool answered = false; // addressed to this module
    bool accepted = false; // complete, addressed and its arguments fit the command: ACK was due
};

// A block the module copied from its memory to its display. What it put there is in the one
// display memory (until a later copy overwrites it), not in the record.
struct BlockRecord {
    quint32 display = 0;
    quint32 memory = 0;
    quint32 width = 0;  // bytes
    quint32 height = 0; // rows
    bool packed = false;
    quint32 landed = 0; // bytes written to display memory from `display` on, row after row
};

// A byte-in, reply-out model of the TAVIK module as the host sees it over the serial line.
//
// It parses frames (lead pair, STX, address, command, arguments with the 3 0 escape, end pair),
// carries out the twelve commands and answers with the replies the host waits for. It answers
// only frames addressed to its own address (register 80) or to the common address 0, and only
// when the host's line speed equals the speed of its baud-rate code (register 78); at any other
// speed it hears garbage and stays silent.
//
// How it behaves where the host's side leaves a choice:
//   - Between frames every byte but STX is ignored, the lead pair included.
//   - After the end pair it answers ACK only when the frame's arguments fit its command (three
//     address bytes for 18 and 19, four count bytes for 20 and 28, none for 23 and 27, ...);
//     otherwise it stays silent, so a frame a failed exchange left open and the next lead pair
//     ended draws no reply.
//   - A 3 followed by anything but 0 or 3 breaks the frame: it is logged as incomplete and
//     dropped; an STX after the 3 opens the next frame.
//   - Settings (18, 19, 25, 26) take effect at the ACK. Bytes of 17 are stored as they come, from
//     a write pointer that each 19 sets and that carries on across 17 frames (24-bit wrap).
//   - 20 and 28 put width x height bytes into display memory from the display address, row after
//     row with no gap (24-bit wrap); 28 expands runs (n v) and literals (0 m + m bytes) read from
//     memory at the memory address. A literal count of 0 stops the expansion early.
//   - A baud-rate code written into register 78 takes effect after the ACK of the next CMD_INIT
//     frame; until then the module keeps its speed. Setting registers[78] directly (as the
//     simulator's start-up does) takes effect at once.
//     A code outside 0..4 there keeps the speed the module had, and a note says so.
//   - Unwritten memory reads FF, as an erased EEPROM does; unwritten display memory reads 0.
//
// Its memory stays bounded however long it runs: 16 MiB of memory and 16 MiB of display, each
// allocated at its first use, and logs of frames, block copies and notes that keep only the most
// recent logLimit() entries each (a long frame's bytes cut as FrameRecord says, the
// character-mode output to its last TextLogBytes codes).
class ModuleModel {
public:
    static constexpr int RegisterCount = 124;
    static constexpr int BaudCodeIndex = 78;
    static constexpr int AddressIndex = 80;
    static constexpr int DefaultLogLimit = 1000;
    static constexpr qsizetype TextLogBytes = 65536;
    // Display bytes of one block in stateJson.
    static constexpr quint32 JsonBlockBytes = 65536;

    ModuleModel();

    // How many frames, block copies and notes the logs keep, each; at least 1.
    void setLogLimit(int limit);
    int logLimit() const { return m_logLimit; }

    // Baud rate for a baud-rate code 0..4 (9600, 19200, 38400, 57600, 115200), 0 for others.
    static qint32 baudForCode(int code);

    // The speed the host's side of the line is set to.
    void setLineBaud(qint32 baud);
    qint32 lineBaud() const;
    // The module's own speed, from its baud-rate code.
    qint32 moduleBaud() const;

    Faults faults;

    // One byte from the host; gives the reply bytes it causes (often none), faults applied.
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
        quint8 x = 0, y = 0;
        QByteArray codes; // every code written since the last clear, the last TextLogBytes
        int clears = 0;
    };
    const CharacterMode &text() const { return m_text; }

    // Everything above as JSON: registers, written memory ranges, display address and blocks
    // (each with the display bytes at its place now, the first JsonBlockBytes), character-mode
    // output, the frame log and the notes.
    QJsonObject stateJson() const;

private:
    // Parser: Idle between frames; Address right after STX; Body for the command and argument
    // bytes; Escape after a 3 inside the body, waiting for 0 (data 3) or 3 (end pair).
    enum class State { Idle, Address, Body, Escape };

    void handle(quint8 byte, QByteArray &out);
    void openFrame();
    void closeFrame(bool endPair, QByteArray &out);
    void resetParser();
    void bodyByte(quint8 byte, QByteArray &out);
    void onCommand(QByteArray &out);
    void onArgument(quint8 byte, QByteArray &out);
    void applySettings();
    bool argumentsFit() const;
    void reply(quint8 code, QByteArray &out);
    void note(const QString &text);
    template <typename T> void keep(QList<T> &log, T entry, qint64 &count);

    quint8 readRegister(int index) const;
    void writeRegister(int index, quint8 value);
    void storeByte(quint8 byte);
    bool written(quint32 address) const;
    void copyBlock(bool packed);
    QByteArray expand(quint32 from, quint32 count) const;
    quint32 argument24(int at) const;
    quint32 argument16(int at) const;

    State m_state = State::Idle;
    qint32 m_lineBaud = 0;
    qint64 m_received = 0;
    int m_replies = 0; // reply bytes due so far, the numbering the faults use

    FrameRecord m_frame;
    bool m_haveCommand = false;
    int m_paceCount = 0; // data bytes of CMD_WRITEMEM since the last DC4
    int m_regIndex = 0;  // next register CMD_WRITEREGS writes

    std::vector<quint8> m_memory;       // 16 MiB, allocated at the first write
    std::vector<quint64> m_writtenBits; // one bit per memory byte written, allocated with it
    std::vector<quint8> m_display;      // 16 MiB, allocated at the first block copy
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
