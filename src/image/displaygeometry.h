#pragma once

// The module's display as the utility sees it, and where a picture lands on it.
//
// Its size comes from three controller registers, as their labels say: register 3 is "Horizontal
// size (Pixel width/8)-1", registers 4 and 5 are the height in rows - 1, low byte and high byte.
// Its depth is in no register the utility knows: the user chooses 1, 2, 4 or 8 bits per pixel.
//
// The display memory holds the rows top first from display address 0 without gaps, each row
// width x depth / 8 bytes, the leftmost pixel of a byte in its high bits, as in a BMP row (the
// convention tavik-sim draws its display by). So the pixel at (x, y) starts at display address
// y x row length + x x depth / 8, and a block copied there, the picture's row bytes wide and its
// rows high, shows the picture with its top left at (x, y), provided x falls on a byte.
//
// The windows and tavikctl put:
//
//     byteRefusal(x, depth)                         // before anything is sent
//     const DisplaySizeRead read = readDisplaySize(link, report); // the three registers
//     const DisplayGeometry display{read.size.width(), read.size.height(), depth};
//     ...convert (image/convert.h), by default Shrink to display.roomFrom(QPoint(x, y))...
//     const PlacementResult placed = placePicture(display, picture.size(), QPoint(x, y));
//     const MemoryRange memory = memoryRange(address, storedBytes);
//     ...each refusal (placed.refusal, memory.refusal) before anything is stored...
//     upload at address; transfer with placed.placement.displayAddress, blockWidth, blockHeight

#include "common/reporter.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace tavik {

class Link;
class Reporter;

// The depth the windows and tavikctl start from.
inline constexpr int DefaultDepth = 4;

// Whether bits is a depth the display can have: 1, 2, 4 or 8.
constexpr bool isDisplayDepth(int bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

// The size the simulator's registers start with (27, EF and 0 hexadecimal), which the windows
// assume when the module cannot be read.
inline constexpr QSize FallbackDisplaySize(320, 240);

// Register 3 counts the display's width in eighths.
inline constexpr int PixelsPerColumn = 8;

// The display's size in pixels from registers 3, 4 and 5: (register 3 + 1) x 8 wide, register 4
// + 256 x register 5 + 1 high.
constexpr QSize displaySize(quint8 horizontal, quint8 verticalLow, quint8 verticalHigh)
{
    return QSize((horizontal + 1) * PixelsPerColumn, verticalLow + 256 * verticalHigh + 1);
}

// The smallest and the largest display the three registers can give: 8 x 1 and 2048 x 65536;
// every width is a multiple of PixelsPerColumn.
inline constexpr QSize SmallestDisplaySize = displaySize(0, 0, 0);
inline constexpr QSize LargestDisplaySize = displaySize(0xFF, 0xFF, 0xFF);

// The pixels a byte of display memory holds at depth bits: an x on a byte is a multiple of it.
constexpr int pixelsPerByte(int depth)
{
    return 8 / depth;
}

// "1 bit per pixel", "4 bits per pixel": the depth as the messages name it.
QString bitsPerPixel(int depth);

// Reads registers 3, 4 and 5 in one register-read run (readRegisterValues) and gives the
// display's size. A failure is reported through report as the register read reports it
// ("Communication error !"); its outcome tells a module that failed (Failed) from one never
// reached (NotStarted: the port did not open, the address box, another exchange).
struct DisplaySizeRead {
    Outcome outcome = Outcome::NotStarted;
    QSize size; // when Done
};
DisplaySizeRead readDisplaySize(Link &link, Reporter &report);

// The display: its size in pixels and its depth.
struct DisplayGeometry {
    int width = FallbackDisplaySize.width();   // pixels, a multiple of 8
    int height = FallbackDisplaySize.height(); // rows
    int depth = DefaultDepth;                  // bits per pixel: 1, 2, 4 or 8

    // Bytes a display row: width x depth / 8.
    qint64 rowBytes() const { return qint64(width) * depth / 8; }
    // The display address where the pixel at (x, y) starts: y x rowBytes + x x depth / 8 (x on a
    // byte).
    qint64 address(int x, int y) const { return y * rowBytes() + qint64(x) * depth / 8; }
    // The room from at to the last column and row: the largest picture that fits there (the
    // target of tavikctl put's default size, SizeMode::Shrink). Empty when at lies outside.
    QSize roomFrom(const QPoint &at) const
    {
        return QSize(width - at.x(), height - at.y()).expandedTo(QSize(0, 0));
    }
};

// Why a picture cannot start at column x at depth: x must fall on a byte (x x depth a multiple of
// 8). The message names the nearest x on a byte on either side, "... The nearest are 4 and 6.";
// empty when x falls on a byte. Needs no display, so it can refuse before anything is sent.
QString byteRefusal(int x, int depth);

// Where a picture lands on the display: the transfer's display address and its block, the
// picture's row bytes wide and its rows high.
struct Placement {
    quint32 displayAddress = 0;
    int blockWidth = 0;  // bytes: the picture's row bytes, as a bitmap's RowBytes counts them
    int blockHeight = 0; // rows: the picture's height
};

// A placement, or why there is none.
struct PlacementResult {
    Placement placement;
    QString refusal;

    bool ok() const { return refusal.isEmpty(); }
};

// Places a picture of picture pixels with its top left at at. Refused, with a message, when x
// does not fall on a byte (byteRefusal), when at lies outside the display, when the picture does
// not fit the display from at (it would run past the last column or row), and when the display
// address lies beyond the 24-bit address space.
PlacementResult placePicture(const DisplayGeometry &display, const QSize &picture,
                             const QPoint &at);

// The module's memory that an upload of bytes bytes from address takes, first and last address
// included, or why it does not fit there: "The image does not fit in the module's memory: ...".
struct MemoryRange {
    quint32 first = 0;
    quint32 last = 0;
    QString refusal;

    bool ok() const { return refusal.isEmpty(); }
};

// address 0..16777215, bytes at least 1.
MemoryRange memoryRange(quint32 address, qint64 bytes);

} // namespace tavik
