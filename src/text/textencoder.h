#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace tavik {

// The module writes one byte per character and draws its characters in Windows code page 1252,
// whatever code page the host runs in. The table is fixed here, so the same text gives the same
// bytes on every platform and under every locale.

// The character of code page 1252 for a byte; empty for the five codes the code page leaves
// undefined (81, 8D, 8F, 90 and 9D hexadecimal).
std::optional<char16_t> cp1252Char(quint8 code);

// The byte of code page 1252 for a character; empty for a character the code page lacks. The
// C1 control characters U+0080..U+009F are not in it: code page 1252 puts printable characters
// at those bytes.
std::optional<quint8> cp1252Code(char32_t character);

// A text as the module receives it: every line break as the two codes 13 10, every other
// character as its code page 1252 byte.
struct EncodedText {
    QByteArray codes;
    QString refusal; // why the text cannot be sent; empty when every character was encoded

    bool ok() const { return refusal.isEmpty(); }
};

// A line break is a 10 alone, a 13 alone, the pair 13 10, or a Unicode line or paragraph
// separator (U+2028, U+2029); each becomes one 13 10. A character outside the code page refuses
// the whole text, naming the character with its line and column (from 1, in characters).
EncodedText encodeText(QStringView text);

} // namespace tavik
