#include "text/textencoder.h"

#include <array>

namespace tavik {

namespace {

// Bytes 80..9F hexadecimal of code page 1252; 0 where the code page defines no character. The
// other bytes stand for the Unicode character of the same number.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 98..9F
};

constexpr quint8 FirstHigh = 0x80;
constexpr quint8 LastHigh = 0x9F;

constexpr char16_t LineSeparator = 0x2028;
constexpr char16_t ParagraphSeparator = 0x2029;

QString refusalText(char32_t character, int line, int column)
{
    return QStringLiteral("The text cannot be sent: \"%1\" (U+%2) at line %3, column %4 is not "
                          "in the module's character set (Windows code page 1252).")
        .arg(QString::fromUcs4(&character, 1),
             QString::number(uint(character), 16).toUpper().rightJustified(4, u'0'))
        .arg(line)
        .arg(column);
}

} // namespace

std::optional<char16_t> cp1252Char(quint8 code)
{
    if (code < FirstHigh || code > LastHigh)
        return code;
    if (const char16_t c = HighControls[code - FirstHigh])
        return c;
    return std::nullopt;
}

std::optional<quint8> cp1252Code(char32_t character)
{
    if (character < FirstHigh || (character > LastHigh && character <= 0xFF))
        return quint8(character);
    if (character <= LastHigh)
        return std::nullopt;
    for (size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == character)
            return quint8(FirstHigh + i);
    }
    return std::nullopt;
}

EncodedText encodeText(QStringView text)
{
    EncodedText encoded;
    encoded.codes.reserve(text.size());
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < text.size(); ++column) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || c == LineSeparator || c == ParagraphSeparator) {
            // 13 followed by 10 is one break, not two.
            i += c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
            encoded.codes.append("\r\n");
            ++line;
            column = 0;
            continue;
        }
        char32_t character = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        }
        ++i;
        const auto code = cp1252Code(character);
        if (!code) {
            encoded.codes.clear();
            encoded.refusal = refusalText(character, line, column);
            return encoded;
        }
        encoded.codes.append(char(*code));
    }
    return encoded;
}

} // namespace tavik
