#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace tavik {

// The five line speeds the module can be set to, in baud.
//
// The start-up search tries them in this order, each twice: 19200 first, the module's speed when
// it leaves the factory.
inline constexpr std::array<qint32, 5> SearchRates = {19200, 115200, 9600, 38400, 57600};

// The module's baud-rate register (index 78) holds a code for its speed: code n is the entry n
// here, so 0 is 9600 and 4 is 115200.
inline constexpr std::array<qint32, 5> RatesByCode = {9600, 19200, 38400, 57600, 115200};

// The speed a baud-rate code stands for; empty for a code that names none.
inline constexpr std::optional<qint32> rateForCode(int code)
{
    if (code < 0 || code >= int(RatesByCode.size()))
        return std::nullopt;
    return RatesByCode[size_t(code)];
}

// "19200, 115200, 9600, 38400 or 57600": the rates in search order, for messages and help.
QString rateList();

} // namespace tavik
