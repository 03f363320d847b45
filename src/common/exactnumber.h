#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace tavik {

// The exact-number rule, by which the command line reads the numbers a script types. Unlike the
// windows' leading-number rule, where " 12", "12 bytes" and "&HC" all read as 12, a value is
// taken only when the whole text is one whole number:
//
//   - decimal digits ("255", "007" is 7),
//   - "0x" or "0X" and hexadecimal digits ("0xFF"),
//   - "&H" or "&h" and hexadecimal digits ("&HFF"),
//
// with blanks or tabs before and after it and nowhere else. No sign, point, exponent or other
// character; a number beyond the range of qint64 is no number either. Anything else gives
// nothing, so trailing text, a fraction or an empty value is never read as some other number.
std::optional<qint64> exactWhole(QStringView text);

} // namespace tavik
