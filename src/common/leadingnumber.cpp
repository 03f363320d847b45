#include "common/leadingnumber.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tavik {

namespace {

bool ignorable(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool blank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int digitValue(char16_t c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c - u'A' + 10;
    return v < base ? v : -1;
}

double readBase(const QString &s, qsizetype from, int base)
{
    double value = 0;
    for (qsizetype i = from; i < s.size(); ++i) {
        const int d = digitValue(s.at(i).unicode(), base);
        if (d < 0)
            break;
        value = value * base + d;
    }
    return value;
}

double readDecimal(const QString &s)
{
    QByteArray number;
    qsizetype i = 0;
    const auto at = [&](qsizetype k) -> char16_t {
        return k < s.size() ? s.at(k).unicode() : 0;
    };

    if (at(i) == u'+' || at(i) == u'-')
        number += char(at(i++));
    bool mantissaDigits = false;
    while (isDigit(at(i))) {
        number += char(at(i++));
        mantissaDigits = true;
    }
    if (at(i) == u'.') {
        number += '.';
        ++i;
        while (isDigit(at(i))) {
            number += char(at(i++));
            mantissaDigits = true;
        }
    }
    if (!mantissaDigits)
        return 0;

    const char16_t e = at(i);
    if (e == u'e' || e == u'E' || e == u'd' || e == u'D') {
        qsizetype k = i + 1;
        QByteArray exponent = "e";
        if (at(k) == u'+' || at(k) == u'-')
            exponent += char(at(k++));
        if (isDigit(at(k))) {
            while (isDigit(at(k)))
                exponent += char(at(k++));
            number += exponent;
        }
    }

    bool ok = false;
    const double value = number.toDouble(&ok);
    if (ok)
        return value;
    // Out of the range of a double. Which way is told by the decimal exponent of the first
    // significant digit: an overflow keeps its sign, an underflow (0.000...01 with hundreds of
    // zeros, or 1E-999) is zero.
    const bool negative = number.startsWith('-');
    qint64 integerDigits = 0; // from the first non-zero one
    qint64 fractionZeros = 0; // after the point, before the first non-zero digit
    bool significant = false;
    bool fraction = false;
    for (const char c : number) {
        if (c == 'e' || (fraction && significant))
            break;
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            significant = significant || c != '0';
            if (!fraction && significant)
                ++integerDigits;
            else if (fraction && !significant)
                ++fractionZeros;
        }
    }
    // The decimal exponent of the first significant digit: 123 gives 2, 0.05 gives -2.
    qint64 magnitude = integerDigits > 0 ? integerDigits - 1 : -(fractionZeros + 1);
    const qsizetype ePos = number.indexOf('e');
    if (ePos >= 0) {
        // A saturating read: only the sign matters once it is this far out.
        constexpr qint64 Far = qint64(1) << 40;
        qint64 exponent = 0;
        qsizetype k = ePos + 1;
        const bool down = number.at(k) == '-';
        if (number.at(k) == '+' || number.at(k) == '-')
            ++k;
        for (; k < number.size(); ++k)
            exponent = std::min(exponent * 10 + (number.at(k) - '0'), Far);
        magnitude += down ? -exponent : exponent;
    }
    if (!significant || magnitude < 0)
        return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
}

} // namespace

double leadingNumber(QStringView text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!ignorable(c))
            s += c;
    }
    if (s.size() >= 2 && s.at(0) == u'&') {
        const char16_t prefix = s.at(1).toUpper().unicode();
        if (prefix == u'H')
            return readBase(s, 2, 16);
        if (prefix == u'O')
            return readBase(s, 2, 8);
    }
    return readDecimal(s);
}

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

std::optional<qint64> wholeInRange(double value, qint64 min, qint64 max)
{
    const double whole = roundHalfEven(value);
    if (!std::isfinite(whole) || whole < double(min) || whole > double(max))
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> readWhole(QStringView text, qint64 min, qint64 max)
{
    return wholeInRange(leadingNumber(text), min, max);
}

std::optional<qint64> exactWhole(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    QStringView digits = text.sliced(from, to - from);

    int base = 10;
    if (digits.size() > 2 && ((digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X')) ||
                              (digits[0] == u'&' && (digits[1] == u'H' || digits[1] == u'h')))) {
        base = 16;
        digits = digits.sliced(2);
    }
    if (digits.isEmpty())
        return std::nullopt;

    constexpr qint64 Largest = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : digits) {
        const int d = digitValue(c.unicode(), base);
        if (d < 0 || value > (Largest - d) / base)
            return std::nullopt;
        value = value * base + d;
    }
    return value;
}

} // namespace tavik
