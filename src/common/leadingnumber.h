#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace tavik {

// The leading-number rule, by which every action reads a numeric box at the moment it runs.
//
// Blanks, tabs and line feeds anywhere in the text are ignored. The text is read from its start
// for as long as it forms a number: an optional sign, digits with an optional decimal point and
// fraction, and an optional exponent (E or D, optional sign, digits); or "&H" with hexadecimal
// digits, or "&O" with octal digits. Reading stops at the first character that does not fit.
// Text with no number at its start reads as 0. So " 12", "12 bytes" and "1 2" read as 12, "&H1F"
// as 31 and "" as 0. Values too large for a double read as an infinity of their sign, values too
// small for one (0.000...01 with hundreds of zeros) as 0.
double leadingNumber(QStringView text);

// Nearest whole number, a half going to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double roundHalfEven(double value);

// The value rounded half to even, when that whole number lies in min..max; empty otherwise
// (out of range, infinite or not a number).
std::optional<qint64> wholeInRange(double value, qint64 min, qint64 max);

// leadingNumber followed by wholeInRange.
std::optional<qint64> readWhole(QStringView text, qint64 min, qint64 max);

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
