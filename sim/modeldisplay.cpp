// The module's display: blocks copied to it, its pixels and colours, and character mode.

#include "image/colours.h"
#include "image/displaygeometry.h"
#include "sim/addressspace.h"
#include "sim/glyphs.h"
#include "sim/modulemodel.h"

#include <QImage>
#include <algorithm>

namespace tavik::sim {

namespace {

constexpr int CellSize = 8; // character cells, in pixels
constexpr quint8 CarriageReturn = 13;
constexpr quint8 LineFeed = 10;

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
    if (!isDisplayDepth(bits))
        return false;
    m_depth = bits;
    ++m_screenVersion;
    return true;
}

DisplayGeometry ModuleModel::geometry() const
{
    const QSize size =
        tavik::displaySize(registers[HorizontalSizeIndex], registers[VerticalSizeLowIndex],
                           registers[VerticalSizeHighIndex]);
    const tavik::DisplayGeometry display{size.width(), size.height(), m_depth};
    DisplayGeometry g;
    g.width = display.width;
    g.height = std::min(display.height, MaxDisplayPixels / g.width);
    g.depth = m_depth;
    g.rowBytes = quint32(display.rowBytes());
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

ColourTable ModuleModel::lookUpTable() const
{
    std::array<quint8, ColourComponents> table{};
    std::copy_n(registers.begin() + ColourFirst, ColourComponents, table.begin());
    return colourTable(table);
}

QRgb ModuleModel::tableColour(int c) const
{
    return lookUpTable()[size_t(c & 15)];
}

QList<QRgb> ModuleModel::colours() const
{
    return depthColours(m_depth, lookUpTable());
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

void ModuleModel::writeCode(quint8 code)
{
    if (m_text.codes.size() >= TextLogBytes)
        m_text.codes.remove(0, m_text.codes.size() - TextLogBytes + 1);
    m_text.codes.append(char(code));
    drawCharacter(code);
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

} // namespace tavik::sim
