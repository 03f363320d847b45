#include "sim/modulemodel.h"

#include "image/convert.h"
#include "link/protocol.h"
#include "link/rates.h"
#include "sim/glyphs.h"

#include <QImage>
#include <QJsonArray>
#include <algorithm>
#include <iterator>

namespace tavik::sim {

namespace {

constexpr quint32 AddressSpace = MaxAddress24 + 1; // 16 MiB, for memory and display alike
constexpr quint8 ErasedByte = 0xFF;
constexpr quint32 BitsPerWord = 64;

quint32 wrap24(quint64 address)
{
    return quint32(address & MaxAddress24);
}

// Controller set-up for a 320 x 240 panel at 4 bits per pixel (160 bytes a row).
constexpr quint8 ControllerDefaults[24] = {
    0x23, 0x80, 0x00, 39,   239,  0x00, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x50, 239,  0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

constexpr int WidthIndex = 3;      // (width in pixels / 8) - 1
constexpr int HeightLowIndex = 4;  // height - 1, low byte
constexpr int HeightHighIndex = 5; // and high byte
constexpr int DefaultWidth = 320;  // while the three are 0
constexpr int DefaultHeight = 240;
constexpr int CellSize = 8; // character cells, in pixels
constexpr quint8 CarriageReturn = 13;
constexpr quint8 LineFeed = 10;
constexpr int PowerUpFirst = 72;     // block width and height, FFFF disables
constexpr int VersionIndex = 76;     // two bytes, low first
constexpr int MemBusIndex = 79;      // 1: fast memory
constexpr int SlideTimeIndex = 81;   // seconds between slides
constexpr int SpacingIndex = 82;     // two bytes, low first
constexpr int ImageBlocksFirst = 84; // ten blocks of width and height, FFFF disables

// Appends bytes to a log field that keeps only its first limit bytes.
void appendCut(QByteArray &field, const QByteArray &bytes, qsizetype limit)
{
    if (field.size() < limit)
        field.append(bytes.left(limit - field.size()));
}

QJsonObject displayJson(const DisplayGeometry &g)
{
    return QJsonObject{
        {QStringLiteral("width"), g.width},
        {QStringLiteral("height"), g.height},
        {QStringLiteral("depth"), g.depth},
        {QStringLiteral("rowBytes"), qint64(g.rowBytes)},
    };
}

QJsonObject frameJson(const FrameRecord &f)
{
    return QJsonObject{
        {QStringLiteral("address"), f.address},
        {QStringLiteral("command"), f.command},
        {QStringLiteral("args"), QString::fromLatin1(f.args.toHex())},
        {QStringLiteral("argCount"), f.argCount},
        {QStringLiteral("replies"), QString::fromLatin1(f.replies.toHex())},
        {QStringLiteral("replyCount"), f.replyCount},
        {QStringLiteral("complete"), f.complete},
        {QStringLiteral("accepted"), f.accepted},
        {QStringLiteral("answered"), f.answered},
        {QStringLiteral("abandoned"), f.abandoned},
    };
}

// length bytes of a 24-bit address space from address on, wrapping at its end; blank where the
// space was never allocated.
QByteArray readWrapped(const std::vector<quint8> &space, quint8 blank, quint32 address,
                       quint32 length)
{
    if (space.empty())
        return QByteArray(qsizetype(length), char(blank));
    QByteArray out;
    out.reserve(qsizetype(length));
    quint32 at = wrap24(address);
    for (quint32 left = length; left > 0;) {
        const quint32 n = std::min(left, AddressSpace - at);
        out.append(reinterpret_cast<const char *>(space.data() + at), qsizetype(n));
        left -= n;
        at = wrap24(quint64(at) + n);
    }
    return out;
}

// Drops the oldest entries beyond limit.
template <typename T> void trimTo(QList<T> &log, int limit)
{
    if (log.size() > limit)
        log.remove(0, log.size() - limit);
}

// Where pixel x of row y lies in the display memory: its byte, and the shift that brings it to
// the low bits (the leftmost pixel of a byte in its high bits).
struct PixelPlace {
    quint32 byte;
    int shift;
};

PixelPlace place(const DisplayGeometry &g, int x, int y)
{
    const int bit = x * g.depth;
    return {quint32(y) * g.rowBytes + quint32(bit / 8), 8 - g.depth - bit % 8};
}

quint8 depthMask(int depth)
{
    return quint8((1 << depth) - 1);
}

int brightness(QRgb c)
{
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

// The nearest of steps + 1 evenly spaced levels (0..steps) to an intensity 0..255.
int nearestLevel(int value, int steps)
{
    return (value * steps + 127) / 255;
}

} // namespace

ModuleModel::ModuleModel()
{
    std::copy(std::begin(ControllerDefaults), std::end(ControllerDefaults), registers.begin());
    std::copy(DefaultColourRegisters.begin(), DefaultColourRegisters.end(),
              registers.begin() + ColourFirst);
    std::fill_n(registers.begin() + PowerUpFirst, 4, 0xFF);
    reg(VersionIndex) = 0x2A;
    reg(VersionIndex + 1) = 0x01;
    reg(BaudCodeIndex) = 1;
    reg(MemBusIndex) = 1;
    reg(AddressIndex) = 0;
    reg(SlideTimeIndex) = 5;
    // One 320 x 240 screen at 4 bits per pixel: 38400 bytes between stored images.
    reg(SpacingIndex) = 0x00;
    reg(SpacingIndex + 1) = 0x96;
    std::fill(registers.begin() + ImageBlocksFirst, registers.end(), 0xFF);
}

void ModuleModel::setLogLimit(int limit)
{
    m_logLimit = std::max(limit, 1);
    trimTo(m_frames, m_logLimit);
    trimTo(m_blocks, m_logLimit);
    trimTo(m_notes, m_logLimit);
}

template <typename T> void ModuleModel::keep(QList<T> &log, T entry, qint64 &count)
{
    // Oldest first: the front goes once the log is full.
    if (log.size() >= m_logLimit)
        log.removeFirst();
    log.append(std::move(entry));
    ++count;
}

void ModuleModel::note(const QString &text)
{
    keep(m_notes, text, m_noteCount);
}

qint32 ModuleModel::baudForCode(int code)
{
    return rateForCode(code).value_or(0);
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
    return baudForCode(m_speedCode >= 0 ? m_speedCode : registers[BaudCodeIndex]);
}

bool ModuleModel::hangupDue() const
{
    return faults.hangupAfter > 0 && m_received >= faults.hangupAfter;
}

QByteArray ModuleModel::feed(quint8 byte)
{
    ++m_received;
    QByteArray out;
    // At a foreign speed the UART decodes garbage: nothing it hears makes sense.
    if (m_lineBaud != moduleBaud()) {
        resetParser();
        return out;
    }
    handle(byte, out);
    return out;
}

void ModuleModel::handle(quint8 byte, QByteArray &out)
{
    switch (m_state) {
    case State::Idle:
        // Between frames only STX means anything; the lead pair and stray bytes fall away.
        if (byte == STX)
            openFrame();
        return;
    case State::Address:
        // The address byte is never escaped, so a 3 here is address 3.
        m_frame.address = byte;
        m_frame.answered = byte == reg(AddressIndex) || byte == 0;
        m_state = State::Body;
        return;
    case State::Body:
        if (byte == ETX)
            m_state = State::Escape;
        else
            bodyByte(byte, out);
        return;
    case State::Escape:
        if (byte == FILL) {
            m_state = State::Body;
            bodyByte(ETX, out);
        } else if (byte == ETX) {
            closeFrame(true, out);
        } else {
            closeFrame(false, out);
            if (byte == STX)
                openFrame();
        }
        return;
    }
}

void ModuleModel::openFrame()
{
    m_frame = FrameRecord{};
    m_haveCommand = false;
    m_paceCount = 0;
    m_state = State::Address;
}

void ModuleModel::closeFrame(bool endPair, QByteArray &out)
{
    m_frame.complete = endPair;
    if (endPair && m_frame.answered && !m_frame.abandoned && argumentsFit()) {
        m_frame.accepted = true;
        applySettings();
        reply(ACK, out);
        // A new speed is switched to only once the ACK of the initialise frame is out. A code
        // that names no speed would leave the module deaf at every rate: it keeps its speed.
        if (m_frame.command == CMD_INIT && m_speedCode >= 0) {
            const int code = registers[BaudCodeIndex];
            if (baudForCode(code) != 0) {
                m_speedCode = -1;
            } else {
                note(QStringLiteral("baud-rate code %1 in register %2 names no speed; the "
                                    "module stays at %3 baud")
                         .arg(code)
                         .arg(BaudCodeIndex)
                         .arg(baudForCode(m_speedCode)));
            }
        }
    }
    keep(m_frames, std::move(m_frame), m_frameCount);
    m_frame = FrameRecord{};
    m_state = State::Idle;
}

void ModuleModel::resetParser()
{
    if (m_state != State::Idle) {
        QByteArray none;
        closeFrame(false, none);
    }
}

void ModuleModel::bodyByte(quint8 byte, QByteArray &out)
{
    if (!m_haveCommand) {
        m_haveCommand = true;
        m_frame.command = byte;
        if (m_frame.answered)
            onCommand(out);
        return;
    }
    appendCut(m_frame.args, QByteArray(1, char(byte)), FrameRecord::LoggedBytes);
    ++m_frame.argCount;
    if (m_frame.answered)
        onArgument(byte, out);
}

void ModuleModel::onCommand(QByteArray &out)
{
    switch (m_frame.command) {
    case CMD_INIT:
        ++m_initCount;
        reply(DC4, out);
        return;
    case CMD_CLEAR:
        m_text.codes.clear();
        ++m_text.clears;
        clearDisplay();
        reply(DC4, out);
        return;
    default:
        return;
    }
}

void ModuleModel::onArgument(quint8 byte, QByteArray &out)
{
    const qint64 count = m_frame.argCount;
    switch (m_frame.command) {
    case CMD_WRITEMEM:
        storeByte(byte);
        // DC4 as soon as a complete group of 64 data bytes is in; the host takes it one data
        // byte later, or right after the last byte when the stream ends on a group boundary.
        if (++m_paceCount == PaceBlock) {
            m_paceCount = 0;
            reply(DC4, out);
        }
        return;
    case CMD_SHOWBLOCK:
    case CMD_SHOWPACKED:
        // The work is done as soon as the four count bytes are in; DC4 says so.
        if (count == 4) {
            copyBlock(m_frame.command == CMD_SHOWPACKED);
            reply(DC4, out);
        }
        return;
    case CMD_READREGS:
        reply(readRegister(byte), out);
        return;
    case CMD_WRITEREGS:
        if (count == 1) {
            m_regIndex = byte; // the start index draws no reply
            return;
        }
        writeRegister(m_regIndex++, byte);
        reply(DC4, out);
        return;
    case CMD_TEXT:
        if (m_text.codes.size() >= TextLogBytes)
            m_text.codes.remove(0, m_text.codes.size() - TextLogBytes + 1);
        m_text.codes.append(char(byte));
        drawCharacter(byte);
        reply(DC4, out);
        return;
    default:
        return;
    }
}

bool ModuleModel::argumentsFit() const
{
    const qint64 n = m_frame.argCount;
    switch (m_frame.command) {
    case CMD_WRITEMEM:
    case CMD_READREGS:
    case CMD_TEXT:
        return true;
    case CMD_DISPADDR:
    case CMD_MEMADDR:
    case CMD_ATTR:
        return n == 3;
    case CMD_SHOWBLOCK:
    case CMD_SHOWPACKED:
        return n == 4;
    case CMD_WRITEREGS:
        return n >= 1;
    case CMD_INIT:
    case CMD_CLEAR:
        return n == 0;
    case CMD_TEXTPOS:
        return n == 2;
    default:
        return false;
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
    if (code == DC4 && !sent.startsWith(char(DC4)))
        m_frame.abandoned = true;
    if (n == faults.extraAt)
        sent.append(char(faults.extraByte));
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

void ModuleModel::storeByte(quint8 byte)
{
    if (m_memory.empty()) {
        m_memory.assign(AddressSpace, ErasedByte);
        m_writtenBits.assign(AddressSpace / BitsPerWord, 0);
    }
    m_memory[m_writePointer] = byte;
    m_writtenBits[m_writePointer / BitsPerWord] |= quint64(1) << (m_writePointer % BitsPerWord);
    m_writePointer = wrap24(quint64(m_writePointer) + 1);
}

bool ModuleModel::written(quint32 address) const
{
    return !m_writtenBits.empty() &&
           (m_writtenBits[address / BitsPerWord] >> (address % BitsPerWord) & 1) != 0;
}

void ModuleModel::copyBlock(bool packed)
{
    BlockRecord block;
    block.display = m_displayAddress;
    block.memory = m_memoryAddress;
    block.width = argument16(0) + 1;
    block.height = argument16(2) + 1;
    block.packed = packed;
    std::vector<quint8> &screen = displayMemory();
    const quint64 size = screen.size();
    const quint64 rowBytes = geometry().rowBytes;
    // Only the rows that start on the display can land: the block is read no further than their
    // end, and never beyond 16 MiB.
    const quint64 rows =
        block.display < size
            ? std::min<quint64>(block.height, (size - block.display - 1) / rowBytes + 1)
            : 0;
    const quint32 count = quint32(std::min<quint64>(block.width * rows, AddressSpace));
    const QByteArray bytes =
        packed ? expand(m_memoryAddress, count) : memory(m_memoryAddress, count);
    for (quint64 r = 0, from = 0; from < quint64(bytes.size()); ++r, from += block.width) {
        const quint64 at = block.display + r * rowBytes;
        if (at >= size)
            break;
        const quint64 n = std::min({quint64(block.width), size - at, bytes.size() - from});
        std::copy_n(bytes.constData() + from, n, reinterpret_cast<char *>(screen.data() + at));
        block.landed += quint32(n);
    }
    ++m_screenVersion;
    keep(m_blocks, block, m_blockCount);
}

QByteArray ModuleModel::expand(quint32 from, quint32 count) const
{
    QByteArray out;
    out.reserve(qsizetype(count));
    quint32 at = from;
    auto next = [&] {
        const quint8 b = memoryAt(at);
        at = wrap24(quint64(at) + 1);
        return b;
    };
    while (quint32(out.size()) < count) {
        const quint8 first = next();
        if (first != 0) {
            // Run: first copies of the value byte.
            const quint8 value = next();
            const quint32 n = std::min<quint32>(first, count - quint32(out.size()));
            out.append(qsizetype(n), char(value));
            continue;
        }
        // Literal: a count, then that many bytes as they stand.
        const quint8 m = next();
        if (m == 0)
            break;
        for (int i = 0; i < m && quint32(out.size()) < count; ++i)
            out.append(char(next()));
    }
    return out;
}

quint8 ModuleModel::memoryAt(quint32 address) const
{
    return m_memory.empty() ? ErasedByte : m_memory[wrap24(address)];
}

QByteArray ModuleModel::memory(quint32 address, quint32 length) const
{
    return readWrapped(m_memory, ErasedByte, address, length);
}

quint8 ModuleModel::displayAt(quint32 address) const
{
    return address < displaySize() ? m_display[address] : 0;
}

QByteArray ModuleModel::display(quint32 address, quint32 length) const
{
    QByteArray out(qsizetype(length), '\0');
    const quint64 size = displaySize();
    if (address < size) {
        const quint64 n = std::min<quint64>(length, size - address);
        std::copy_n(m_display.data() + address, n, out.data());
    }
    return out;
}

QByteArray ModuleModel::displayBlock(quint32 address, quint32 width, quint32 height,
                                     quint32 limit) const
{
    QByteArray out;
    const quint64 size = displaySize();
    const quint64 rowBytes = geometry().rowBytes;
    for (quint64 r = 0; r < height && quint64(out.size()) < limit; ++r) {
        const quint64 at = address + r * rowBytes;
        if (at >= size)
            break;
        const quint64 n = std::min({quint64(width), size - at, limit - quint64(out.size())});
        out.append(reinterpret_cast<const char *>(m_display.data() + at), qsizetype(n));
    }
    return out;
}

quint32 ModuleModel::displaySize() const
{
    return std::min(quint32(m_display.size()), geometry().bytes());
}

std::vector<quint8> &ModuleModel::displayMemory()
{
    const size_t size = geometry().bytes();
    if (m_display.size() != size) {
        // A new size keeps the bytes, as a display controller's memory would.
        m_display.resize(size, 0);
        m_display.shrink_to_fit();
    }
    return m_display;
}

bool ModuleModel::setDepth(int bits)
{
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        return false;
    m_depth = bits;
    ++m_screenVersion;
    return true;
}

DisplayGeometry ModuleModel::geometry() const
{
    DisplayGeometry g;
    const int columns = registers[WidthIndex];
    const int lastRow = registers[HeightLowIndex] + 256 * registers[HeightHighIndex];
    if (columns == 0 && lastRow == 0) {
        g.width = DefaultWidth;
        g.height = DefaultHeight;
    } else {
        g.width = (columns + 1) * CellSize;
        g.height = std::min(lastRow + 1, MaxDisplayPixels / g.width);
    }
    g.depth = m_depth;
    g.rowBytes = quint32(g.width * g.depth / 8);
    return g;
}

quint8 ModuleModel::pixelAt(int x, int y) const
{
    const DisplayGeometry g = geometry();
    if (x < 0 || y < 0 || x >= g.width || y >= g.height)
        return 0;
    const PixelPlace p = place(g, x, y);
    return quint8(displayAt(p.byte) >> p.shift) & depthMask(g.depth);
}

QRgb ModuleModel::tableColour(int c) const
{
    const size_t at = size_t(ColourFirst + 3 * (c & 15));
    return qRgb(componentIntensity(registers[at]), componentIntensity(registers[at + 1]),
                componentIntensity(registers[at + 2]));
}

QList<QRgb> ModuleModel::colours() const
{
    std::array<quint8, ColourComponents> table{};
    std::copy_n(registers.begin() + ColourFirst, ColourComponents, table.begin());
    return depthColours(m_depth, colourTable(table));
}

QRgb ModuleModel::colour(quint8 value) const
{
    return colours()[value & depthMask(m_depth)];
}

quint8 ModuleModel::nearestValue(int c) const
{
    const QRgb rgb = tableColour(c);
    switch (m_depth) {
    case 1:
        return brightness(rgb) >= 128 ? 1 : 0;
    case 2:
        return quint8(nearestLevel(brightness(rgb), 3));
    case 4:
        return quint8(c & 15);
    default:
        return quint8(nearestLevel(qRed(rgb), 7) << 5 | nearestLevel(qGreen(rgb), 7) << 2 |
                      nearestLevel(qBlue(rgb), 3));
    }
}

void ModuleModel::setPixel(const DisplayGeometry &g, int x, int y, quint8 value)
{
    if (x < 0 || y < 0 || x >= g.width || y >= g.height)
        return;
    const PixelPlace p = place(g, x, y);
    const quint8 mask = quint8(depthMask(g.depth) << p.shift);
    quint8 &byte = m_display[p.byte];
    byte = quint8((byte & ~mask) | ((value << p.shift) & mask));
}

void ModuleModel::drawCharacter(quint8 code)
{
    if (code == CarriageReturn) {
        m_text.column = 0;
        return;
    }
    if (code == LineFeed) {
        newLine();
        return;
    }
    displayMemory();
    const DisplayGeometry g = geometry();
    const bool tall = m_text.size == 1;
    const quint8 fg = nearestValue(m_text.foreground);
    const quint8 bg = nearestValue(m_text.background);
    const Glyph &rows = glyph(code);
    const int left = m_text.column * CellSize;
    const int top = m_text.row * CellSize;
    for (int r = 0; r < (tall ? 2 : 1) * CellSize; ++r) {
        const quint8 bits = rows[size_t(tall ? r / 2 : r)];
        for (int c = 0; c < CellSize; ++c)
            setPixel(g, left + c, top + r, (bits & (0x80 >> c)) ? fg : bg);
    }
    ++m_screenVersion;
    if (++m_text.column >= g.width / CellSize) {
        m_text.column = 0;
        newLine();
    }
}

void ModuleModel::newLine()
{
    const int lineCells = m_text.size == 1 ? 2 : 1;
    m_text.row += lineCells;
    if (m_text.row + lineCells > geometry().height / CellSize)
        m_text.row = 0;
}

void ModuleModel::clearDisplay()
{
    if (m_display.empty())
        return; // never drawn on: it reads 0 already
    std::vector<quint8> &screen = displayMemory();
    std::fill(screen.begin(), screen.end(), 0);
    ++m_screenVersion;
}

QImage ModuleModel::screen() const
{
    const DisplayGeometry g = geometry();
    QImage image(g.width, g.height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    image.setColorTable(colours());
    const quint32 size = displaySize();
    const int perByte = 8 / g.depth;
    const quint8 mask = depthMask(g.depth);
    for (int y = 0; y < g.height; ++y) {
        uchar *line = image.scanLine(y);
        const quint32 rowStart = quint32(y) * g.rowBytes;
        for (int x = 0; x < g.width; x += perByte) {
            const quint32 at = rowStart + quint32(x / perByte);
            const quint8 byte = at < size ? m_display[at] : 0;
            for (int i = 0; i < perByte; ++i)
                line[x + i] = (byte >> (8 - g.depth * (i + 1))) & mask;
        }
    }
    return image;
}

QJsonObject ModuleModel::stateJson() const
{
    QJsonArray regs;
    for (quint8 r : registers)
        regs.append(r);

    QJsonArray ranges;
    const auto range = [&](quint32 start, quint32 end) {
        ranges.append(QJsonObject{
            {QStringLiteral("address"), qint64(start)},
            {QStringLiteral("length"), qint64(end - start)},
            {QStringLiteral("hex"), QString::fromLatin1(memory(start, end - start).toHex())},
        });
    };
    for (quint32 at = 0; at < AddressSpace && !m_writtenBits.empty();) {
        // Whole words at a time where nothing, or everything, was written.
        if (at % BitsPerWord == 0 && m_writtenBits[at / BitsPerWord] == 0) {
            at += BitsPerWord;
            continue;
        }
        if (!written(at)) {
            ++at;
            continue;
        }
        const quint32 start = at;
        while (at < AddressSpace && written(at))
            at = at % BitsPerWord == 0 && m_writtenBits[at / BitsPerWord] == ~quint64(0)
                     ? at + BitsPerWord
                     : at + 1;
        range(start, at);
    }

    QJsonArray blocks;
    for (const BlockRecord &b : m_blocks) {
        blocks.append(QJsonObject{
            {QStringLiteral("display"), qint64(b.display)},
            {QStringLiteral("memory"), qint64(b.memory)},
            {QStringLiteral("width"), qint64(b.width)},
            {QStringLiteral("height"), qint64(b.height)},
            {QStringLiteral("packed"), b.packed},
            {QStringLiteral("length"), qint64(b.landed)},
            {QStringLiteral("hex"),
             QString::fromLatin1(
                 displayBlock(b.display, b.width, b.height, JsonBlockBytes).toHex())},
        });
    }

    const QJsonObject text{
        {QStringLiteral("size"), m_text.size},
        {QStringLiteral("foreground"), m_text.foreground},
        {QStringLiteral("background"), m_text.background},
        {QStringLiteral("x"), m_text.x},
        {QStringLiteral("y"), m_text.y},
        {QStringLiteral("column"), m_text.column},
        {QStringLiteral("row"), m_text.row},
        {QStringLiteral("hex"), QString::fromLatin1(m_text.codes.toHex())},
        {QStringLiteral("text"), QString::fromLatin1(m_text.codes)},
        {QStringLiteral("clears"), m_text.clears},
    };

    QJsonArray frames;
    for (const FrameRecord &f : m_frames)
        frames.append(frameJson(f));

    return QJsonObject{
        {QStringLiteral("registers"), regs},
        {QStringLiteral("moduleBaud"), moduleBaud()},
        {QStringLiteral("lineBaud"), m_lineBaud},
        {QStringLiteral("received"), m_received},
        {QStringLiteral("memoryAddress"), qint64(m_memoryAddress)},
        {QStringLiteral("memory"), ranges},
        {QStringLiteral("display"), displayJson(geometry())},
        {QStringLiteral("displayAddress"), qint64(m_displayAddress)},
        {QStringLiteral("blocks"), blocks},
        {QStringLiteral("blockCount"), m_blockCount},
        {QStringLiteral("text"), text},
        {QStringLiteral("inits"), m_initCount},
        {QStringLiteral("frames"), frames},
        {QStringLiteral("frameCount"), m_frameCount},
        {QStringLiteral("notes"), QJsonArray::fromStringList(m_notes)},
    };
}

} // namespace tavik::sim
