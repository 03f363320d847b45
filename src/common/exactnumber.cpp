#include "common/exactnumber.h"

#include <limits>

namespace tavik {

namespace {

bool blank(QChar c)
{
    return c == u' ' || c == u'\t';
}

int digitValue(char16_t c, int base)
{
    int v = base;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c - u'A' + 10;
    return v < base ? v : -1;
}

} // namespace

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
