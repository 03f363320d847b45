#include "registers/registermap.h"

#include "common/leadingnumber.h"

#include <algorithm>
#include <climits>

namespace tavik {

namespace {

// The controller's own register numbers run 01..19 and then 24..28.
constexpr std::array<const char *, ControllerCount> ControllerLabels{
    "Reg 01 Mode 0",
    "Reg 02 Mode 1",
    "Reg 03 Mode 2",
    "Reg 04 Horizontal size (Pixel width/8)-1",
    "Reg 05 Vertical size LSB-1",
    "Reg 06 Vertical size MSB",
    "Reg 07 FPline start position bits 0-4",
    "Reg 08 H non-display period bits 0-4",
    "Reg 09 Frame start position bits 0-5",
    "Reg 10 V non-display period bits 0-5",
    "Reg 11 Mod rate register bits 0-5",
    "Reg 12 Screen 1 start address LSB",
    "Reg 13 Screen 1 start address MSB",
    "Reg 14 Screen 2 start address LSB",
    "Reg 15 Screen 2 start address MSB",
    "Reg 16 Start address overflow reg.",
    "Reg 17 Mem address offset reg.",
    "Reg 18 Screen 1 vertical size reg.LSB",
    "Reg 19 Screen 1 vertical size reg.MSB",
    "Reg 24 GPIO configuration control reg.",
    "Reg 25 GPIO status / control reg.",
    "Reg 26 Scratch pad reg.",
    "Reg 27 Swivel view mode reg.",
    "Reg 28 Swivel mode line byte count ",
};

constexpr std::array<const char *, 3> ComponentNames{"Red", "Green", "Blue"};

QString byteHalf(int offset)
{
    return offset % 2 == 0 ? QStringLiteral("low byte") : QStringLiteral("high byte");
}

QString setupName(int index)
{
    switch (index) {
    case PowerUpWidthIndex:
    case PowerUpWidthIndex + 1:
        return QStringLiteral("Power up block width, ") + byteHalf(index - PowerUpWidthIndex);
    case PowerUpHeightIndex:
    case PowerUpHeightIndex + 1:
        return QStringLiteral("Power up block height, ") + byteHalf(index - PowerUpHeightIndex);
    case SoftwareVersionIndex:
    case SoftwareVersionIndex + 1:
        return QStringLiteral("PIC software version, ") + byteHalf(index - SoftwareVersionIndex);
    case BaudCodeIndex:
        return QStringLiteral("TAVIK baud rate");
    case MemoryBusIndex:
        return QStringLiteral("TAVIK I2C bus speed");
    default:
        return QStringLiteral("TAVIK address");
    }
}

QString slideShowName(int index)
{
    if (index == SlideTimeIndex)
        return QStringLiteral("Time between slides");
    if (index < slideImageFirst(1))
        return QStringLiteral("Memory space between images, ") +
               byteHalf(index - SlideSpacingIndex);
    const int offset = index - slideImageFirst(1);
    return QStringLiteral("Image %1 block %2, %3")
        .arg(offset / 4 + 1)
        .arg(offset % 4 < 2 ? QStringLiteral("width") : QStringLiteral("height"))
        .arg(byteHalf(offset % 2));
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString controllerLabel(int i)
{
    return QString::fromLatin1(ControllerLabels.at(size_t(i)));
}

QString colourLabel(int colour)
{
    return QStringLiteral("Colour %1").arg(colour, 2, 10, QLatin1Char('0'));
}

QString registerName(int index)
{
    if (index < ColourFirst)
        return controllerLabel(index).trimmed();
    if (index < SetupFirst) {
        const int k = index - ColourFirst;
        return colourLabel(k / 3) + u' ' + QString::fromLatin1(ComponentNames[size_t(k % 3)]);
    }
    if (index < SlideShowFirst)
        return setupName(index);
    return slideShowName(index);
}

QString registerText(quint8 value)
{
    return QString::number(value, 16).toUpper();
}

std::optional<quint8> registerByte(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() - 1 && text.at(start) == u'0')
        ++start;
    const QStringView digits = QStringView(text).mid(start);
    if (digits.isEmpty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    return quint8(digits.toUInt(nullptr, 16));
}

int boxBarValue(const QString &text)
{
    const double value = leadingNumber(QStringLiteral("&H") + text);
    // The "&H" form reads digits only, so the value is never negative; the clamp keeps a long
    // run of digits (or anything else the rule may give) inside int.
    if (!(value > 0))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}

BarMove colourBarMove(int current, int requested)
{
    const int bar = std::clamp(requested, 0, ColourBarMax);
    if (bar == current)
        return {current, false};
    return {bar, requested <= ColourBarMax};
}

int swatchIntensity(const QString &boxText)
{
    return std::min(boxBarValue(boxText), 255);
}

} // namespace tavik
