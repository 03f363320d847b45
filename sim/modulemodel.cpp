#include "sim/modulemodel.h"

#include "image/colours.h"
#include "image/displaygeometry.h"
#include "link/protocol.h"
#include "link/rates.h"

#include <algorithm>
#include <iterator>

namespace tavik::sim {

namespace {

// Controller set-up for a 320 x 240 panel at 4 bits per pixel (160 bytes a row): registers 3, 4
// and 5 hold the display's size, (320 / 8) - 1 and 240 - 1, low byte and high byte.
constexpr quint8 ControllerDefaults[ControllerCount] = {
    0x23, 0x80, 0x00, 0x27, 0xEF, 0x00, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x50, 0xEF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
constexpr quint16 DisabledBlock = 0xFFFF;
constexpr quint16 SoftwareVersion = 0x012A;
constexpr quint8 FactoryBaudCode = 1; // 19200
constexpr quint8 FastMemory = 1;
constexpr quint8 SlideSeconds = 5;
static_assert(displaySize(ControllerDefaults[HorizontalSizeIndex],
                          ControllerDefaults[VerticalSizeLowIndex],
                          ControllerDefaults[VerticalSizeHighIndex]) == FallbackDisplaySize,
              "the simulator starts with the display the windows assume");
// One screen of that display at the default depth between stored images.
constexpr quint16 ScreenBytes =
    FallbackDisplaySize.width() * FallbackDisplaySize.height() * DefaultDepth / 8;

// Appends bytes to a log field that keeps only its first limit bytes.
void appendCut(QByteArray &field, const QByteArray &bytes, qsizetype limit)
{
    if (field.size() < limit)
        field.append(bytes.left(limit - field.size()));
}

// Drops the oldest entries beyond limit.
template <typename T> void trimTo(QList<T> &log, int limit)
{
    if (log.size() > limit)
        log.remove(0, log.size() - limit);
}

} // namespace

ModuleModel::ModuleModel()
    : m_depth(DefaultDepth)
{
    std::copy(std::begin(ControllerDefaults), std::end(ControllerDefaults), registers.begin());
    std::copy(DefaultColourRegisters.begin(), DefaultColourRegisters.end(),
              registers.begin() + ColourFirst);
    setWord(PowerUpWidthIndex, DisabledBlock);
    setWord(PowerUpHeightIndex, DisabledBlock);
    setWord(SoftwareVersionIndex, SoftwareVersion);
    reg(BaudCodeIndex) = FactoryBaudCode;
    reg(MemoryBusIndex) = FastMemory;
    reg(ModuleAddressIndex) = 0;
    reg(SlideTimeIndex) = SlideSeconds;
    setWord(SlideSpacingIndex, ScreenBytes);
    std::fill(registers.begin() + slideImageFirst(1), registers.end(), 0xFF);
}

void ModuleModel::setWord(int index, quint16 value)
{
    reg(index) = quint8(value & 0xFF);
    reg(index + 1) = quint8(value >> 8);
}

void ModuleModel::setLogLimit(int limit)
{
    m_logLimit = std::max(limit, 1);
    trimTo(m_frames, m_logLimit);
    trimTo(m_blocks, m_logLimit);
    trimTo(m_notes, m_logLimit);
}

void ModuleModel::note(const QString &text)
{
    keep(m_notes, text, m_noteCount);
}

void ModuleModel::setLineBaud(qint32 baud)
{
    m_lineBaud = baud;
}

qint32 ModuleModel::lineBaud() const
{
    return m_lineBaud;
}

qint32 ModuleModel::moduleBaud() const
{
    return rateForCode(m_speedCode >= 0 ? m_speedCode : registers[BaudCodeIndex]).value_or(0);
}

bool ModuleModel::hangupDue() const
{
    return faults.hangupAfter > 0 && m_received >= faults.hangupAfter;
}

QByteArray ModuleModel::feed(quint8 byte)
{
    QByteArray out;
    for (const ReplyChunk &chunk : feedChunks(byte))
        out.append(chunk.bytes);
    return out;
}

QList<ReplyChunk> ModuleModel::feedChunks(quint8 byte)
{
    ++m_received;
    m_splits.clear();
    QByteArray out;
    // At a foreign speed the UART decodes garbage: nothing it hears makes sense.
    if (m_lineBaud != moduleBaud()) {
        resetParser();
        return {};
    }
    for (const FrameEvent &event : m_parser.push(byte))
        handle(event, out);

    QList<ReplyChunk> chunks;
    qsizetype from = 0;
    int afterMs = 0;
    for (const auto &[at, delay] : std::as_const(m_splits)) {
        if (at > from)
            chunks.append(ReplyChunk{out.sliced(from, at - from), afterMs});
        // Nothing before a split (a late first reply) leaves its wait to the chunk after it.
        afterMs = at > from ? delay : afterMs + delay;
        from = at;
    }
    if (out.size() > from)
        chunks.append(ReplyChunk{out.sliced(from), afterMs});
    return chunks;
}

void ModuleModel::handle(const FrameEvent &event, QByteArray &out)
{
    switch (event.kind) {
    case FrameEvent::Stray:
    case FrameEvent::LeadPair:
        // Between frames only STX means anything; the lead pair and stray bytes fall away.
        return;
    case FrameEvent::Opened:
        m_frame = FrameRecord{};
        m_paceCount = 0;
        return;
    case FrameEvent::Address:
        m_frame.address = event.byte;
        m_frame.answered = event.byte == reg(ModuleAddressIndex) || event.byte == 0;
        return;
    case FrameEvent::Command:
        m_frame.command = event.byte;
        if (const CommandInfo *command = commandInfo(event.byte); command && m_frame.answered)
            onCommand(*command, out);
        return;
    case FrameEvent::Argument:
        appendCut(m_frame.args, QByteArray(1, char(event.byte)), FrameRecord::LoggedBytes);
        ++m_frame.argCount;
        if (const CommandInfo *command = commandInfo(m_frame.command); command && m_frame.answered)
            onArgument(*command, event.byte, out);
        return;
    case FrameEvent::Closed:
        closeFrame(true, out);
        return;
    case FrameEvent::Broken:
        closeFrame(false, out);
        return;
    }
}

void ModuleModel::closeFrame(bool endPair, QByteArray &out)
{
    m_frame.complete = endPair;
    const CommandInfo *command = commandInfo(m_frame.command);
    if (endPair && m_frame.answered && !m_frame.abandoned && command &&
        command->argumentsFit(m_frame.argCount)) {
        m_frame.accepted = true;
        applySettings();
        reply(ACK, out);
        // A new speed is switched to only once the ACK of the initialise frame is out. A code
        // that names no speed would leave the module deaf at every rate: it keeps its speed.
        if (m_frame.command == CMD_INIT && m_speedCode >= 0) {
            const int code = registers[BaudCodeIndex];
            if (rateForCode(code)) {
                m_speedCode = -1;
            } else {
                note(QStringLiteral("baud-rate code %1 in register %2 names no speed; the "
                                    "module stays at %3 baud")
                         .arg(code)
                         .arg(BaudCodeIndex)
                         .arg(rateForCode(m_speedCode).value_or(0)));
            }
        }
    }
    keep(m_frames, std::move(m_frame), m_frameCount);
    m_frame = FrameRecord{};
}

void ModuleModel::resetParser()
{
    if (m_parser.reset()) {
        QByteArray none;
        closeFrame(false, none);
    }
}

void ModuleModel::onCommand(const CommandInfo &command, QByteArray &out)
{
    switch (command.code) {
    case CMD_INIT:
        ++m_initCount;
        break;
    case CMD_CLEAR:
        m_text.codes.clear();
        ++m_text.clears;
        clearDisplay();
        break;
    default:
        break;
    }
    if (command.pacing == Pacing::AfterCommand)
        reply(DC4, out);
}

void ModuleModel::onArgument(const CommandInfo &command, quint8 byte, QByteArray &out)
{
    const qint64 count = m_frame.argCount;
    switch (command.code) {
    case CMD_WRITEMEM:
        storeByte(byte);
        break;
    case CMD_SHOWBLOCK:
    case CMD_SHOWPACKED:
        if (count == fixedBytes(command.arguments))
            copyBlock(command.code == CMD_SHOWPACKED);
        break;
    case CMD_WRITEREGS:
        if (count <= headBytes(command.arguments))
            m_regIndex = byte;
        else
            writeRegister(m_regIndex++, byte);
        break;
    case CMD_TEXT:
        writeCode(byte);
        break;
    default:
        break;
    }
    pace(command, byte, out);
}

void ModuleModel::pace(const CommandInfo &command, quint8 byte, QByteArray &out)
{
    const qint64 count = m_frame.argCount;
    switch (command.pacing) {
    case Pacing::PerBlock:
        // DC4 as soon as a complete group of data bytes is in; the host takes it one data byte
        // later, or right after the last byte when the stream ends on a group boundary.
        if (++m_paceCount == PaceBlock) {
            m_paceCount = 0;
            reply(DC4, out);
        }
        return;
    case Pacing::PerArgument:
        if (count > headBytes(command.arguments))
            reply(DC4, out);
        return;
    case Pacing::ValuePerIndex:
        reply(readRegister(byte), out);
        return;
    case Pacing::AfterArguments:
        // The work is done as soon as the arguments are in; DC4 says so.
        if (count == fixedBytes(command.arguments))
            reply(DC4, out);
        return;
    case Pacing::AckOnly:
    case Pacing::AfterCommand:
        return;
    }
}

void ModuleModel::applySettings()
{
    const QByteArray &a = m_frame.args;
    switch (m_frame.command) {
    case CMD_DISPADDR:
        m_displayAddress = argument24(0);
        return;
    case CMD_MEMADDR:
        m_memoryAddress = argument24(0);
        m_writePointer = m_memoryAddress;
        return;
    case CMD_TEXTPOS:
        m_text.x = quint8(a[0]);
        m_text.y = quint8(a[1]);
        m_text.column = m_text.x;
        m_text.row = m_text.y;
        return;
    case CMD_ATTR:
        m_text.size = quint8(a[0]);
        m_text.foreground = quint8(a[1]);
        m_text.background = quint8(a[2]);
        return;
    default:
        return;
    }
}

void ModuleModel::reply(quint8 code, QByteArray &out)
{
    const int n = ++m_replies;
    QByteArray sent;
    if (n != faults.noReplyAt) {
        const quint8 byte = n == faults.nakAt ? NAK : n == faults.wrongAt ? faults.wrongByte : code;
        sent.append(char(byte));
    }
    // A late DC4 comes after the host has given the step up, as a missing one would.
    if (code == DC4 && (!sent.startsWith(char(DC4)) || n == faults.lateAt))
        m_frame.abandoned = true;
    if (n == faults.lateAt)
        m_splits.append({out.size(), faults.lateMs});
    if (n == faults.extraAt)
        sent.append(char(faults.extraByte));
    if (n == faults.apartAt) {
        m_splits.append({out.size() + sent.size(), faults.apartMs});
        sent.append(char(faults.extraByte));
    }
    appendCut(m_frame.replies, sent, FrameRecord::LoggedBytes);
    m_frame.replyCount += sent.size();
    out.append(sent);
}

quint8 ModuleModel::readRegister(int index) const
{
    return index < RegisterCount ? registers[size_t(index)] : 0;
}

void ModuleModel::writeRegister(int index, quint8 value)
{
    if (index >= RegisterCount)
        return;
    if (index == BaudCodeIndex && m_speedCode < 0)
        m_speedCode = registers[BaudCodeIndex];
    registers[size_t(index)] = value;
    ++m_screenVersion;
}

quint32 ModuleModel::argument24(int at) const
{
    const QByteArray &a = m_frame.args;
    return quint8(a[at]) | quint32(quint8(a[at + 1])) << 8 | quint32(quint8(a[at + 2])) << 16;
}

quint32 ModuleModel::argument16(int at) const
{
    const QByteArray &a = m_frame.args;
    return quint8(a[at]) | quint32(quint8(a[at + 1])) << 8;
}

} // namespace tavik::sim
