#pragma once

// The module's register image: 124 one-byte settings addressed by index, in four groups that are
// each exchanged with the module in a frame of their own. The windows, the exchanges, the register
// file and tavikctl all take the layout and every text from here.

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace tavik {

inline constexpr int RegisterCount = 124;

// A register group: its first index (the start index of its frame) and how many it holds.
struct RegisterGroup {
    int first;
    int count;
};

// Controller registers, colour look-up table, set-up bytes, slide-show bytes; no gap, no overlap.
inline constexpr std::array<RegisterGroup, 4> RegisterGroups{
    {{0, 24}, {24, 48}, {72, 9}, {81, 43}}};

inline constexpr int ControllerFirst = 0;
inline constexpr int ControllerCount = 24;

// The controller registers that size the display: (width in pixels / 8) - 1, and the height in
// rows - 1, low byte and high byte.
inline constexpr int HorizontalSizeIndex = 3;
inline constexpr int VerticalSizeLowIndex = 4;
inline constexpr int VerticalSizeHighIndex = 5;

// Colour c, component k (0 red, 1 green, 2 blue) is register ColourFirst + 3c + k; its box and its
// scroll bar are number 3c + k.
inline constexpr int ColourFirst = 24;
inline constexpr int ColourComponents = 48;
inline constexpr int ColourCount = 16;

inline constexpr int SetupFirst = 72;
inline constexpr int SetupCount = 9;

// The set-up bytes. Two-byte values hold their low byte first. The block shown at power-up has
// its width in bytes - 1 (FFFF disables it) and its height in rows - 1, two bytes each.
inline constexpr int PowerUpWidthIndex = 72;
inline constexpr int PowerUpHeightIndex = 74;
inline constexpr int SoftwareVersionIndex = 76; // two bytes
inline constexpr int BaudCodeIndex = 78;        // the line speed's code, see link/rates.h
inline constexpr int MemoryBusIndex = 79;       // 0 slow, 1 fast memory
inline constexpr int ModuleAddressIndex = 80;   // the address the module answers besides 0

// Box i of the slide-show window holds register SlideShowFirst + i.
inline constexpr int SlideShowFirst = 81;
inline constexpr int SlideShowCount = 43;

inline constexpr int SlideTimeIndex = 81;    // seconds between slides
inline constexpr int SlideSpacingIndex = 82; // bytes between stored images, two bytes

// The ten image blocks of the slide show: image n (1..10) has its width at
// slideImageFirst(n) (low byte) and + 1 (high byte), its height at + 2 and + 3.
inline constexpr int SlideImageCount = 10;
inline constexpr int slideImageFirst(int n)
{
    return 84 + 4 * (n - 1);
}

// A colour component holds one of 16 levels in its high four bits; its scroll bar runs over
// 0..ColourBarMax and moves by ColourBarStep.
inline constexpr int ColourBarMax = 240;
inline constexpr int ColourBarStep = 16;
inline constexpr quint8 ColourLevelMask = 0xF0;

// The label of controller register i (0..23), as the register window shows it beside the box:
// "Reg 01 Mode 0" ... "Reg 28 Swivel mode line byte count " (with its trailing blank).
QString controllerLabel(int i);

// "Colour 00" .. "Colour 15".
QString colourLabel(int colour);

// A row of the set-up frame: its boxes (low byte on the right; high is -1 for a row with one box)
// and its label. The first three rows stand in the left half, the other three in the right half.
struct SetupRow {
    int low;
    int high;
    const char *label;
};
inline constexpr std::array<SetupRow, 6> SetupRows{{
    {PowerUpWidthIndex, PowerUpWidthIndex + 1,
     "Power up block width in bytes-1. Set to FFFF to disable."},
    {PowerUpHeightIndex, PowerUpHeightIndex + 1, "Power up block height in pixels-1."},
    {SoftwareVersionIndex, SoftwareVersionIndex + 1, "PIC software version (checksum used)."},
    {BaudCodeIndex, -1, "TAVIK baud rate: 0 = 9600, 1=19200, 2=38400, 3=57600, 4=115200."},
    {MemoryBusIndex, -1, "TAVIK I2C bus speed: 0=slow (LC mem) 1=fast (FC mem)."},
    {ModuleAddressIndex, -1, "TAVIK address: 0=common address."},
}};

// Texts of the slide-show window.
inline constexpr const char *SlideTimeLabel = "Time between slides in seconds .";
inline constexpr const char *SlideSpaceLabel = "Memory space between storred images.";
inline constexpr const char *BlockWidthHeading = "Block Width";
inline constexpr const char *BlockHeightHeading = "Block Height";
// The note wraps in its box; the runs of 25 and 39 blanks push each sentence onto a line of its
// own there.
inline constexpr const char *SlideNoteText =
    "Specify the block information for each image.                         Block width in "
    "bytes-1 (set to FFFF to disable).                                       Block height in "
    "pixels-1.";

// A name for register index (0..123) in messages: the controller label without its trailing
// blank, "Colour 05 Green", "Power up block width, low byte", "TAVIK baud rate",
// "Time between slides", "Image 3 block height, high byte".
QString registerName(int index);

// A value as its box shows it: upper-case hexadecimal without prefix or leading zeros: "0", "F0".
QString registerText(quint8 value);

// A box's text as the byte that a write sends and a save stores: optional leading zeros, then one
// or two hexadecimal digits of either case. "0FF" is 255; "", "G1", "100" and " 5" give nothing.
std::optional<quint8> registerByte(const QString &text);

// A box's value for its colour scroll bar or swatch: "&H" and the text read by the leading-number
// rule, so the hexadecimal digits at its start count and a text without any gives 0. Blanks inside
// the text are ignored as that rule says. Never negative; a value beyond the int range (a long
// run of digits) gives INT_MAX.
int boxBarValue(const QString &text);

// What setting colour scroll bar k to requested does, for a bar that stands at current: the bar's
// new value (it moves when that differs from current, and the row's swatch is then recoloured),
// and whether its box then shows the new value in text form. Above ColourBarMax the bar stops at
// ColourBarMax and the box keeps its text (a loaded "FF" stays "FF"); below 0 it stops at 0 and
// the box shows "0". A requested value equal to current changes nothing.
struct BarMove {
    int bar;
    bool rewriteBox;
};
BarMove colourBarMove(int current, int requested);

// The 8-bit intensity a swatch takes from a colour box: boxBarValue clamped to 0..255, so level
// "F0" shows as 240 and a box above FF as 255.
int swatchIntensity(const QString &boxText);

} // namespace tavik
