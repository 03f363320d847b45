// The text a user types or a system hands over, on arbitrary bytes; the first byte chooses what:
//
//   - the number rules, each against a reading of its own written here: the windows'
//     leading-number rule (leadingNumber, readWhole) and the command line's exact-number rule
//     (exactWhole);
//   - the code page 1252 encoder: what it sends decodes back, by the system's own code page
//     tables, to the text with its line breaks as 13 10; a text it refuses holds a character
//     outside the code page, and the refusal names the first one, with its line and column;
//   - file names: every byte string comes back from decodeFileName and encodeFileName unchanged,
//     and a valid UTF-8 name decodes as UTF-8;
//   - the wire trace: bytes sent and received, waits, replies taken and the port's events, in any
//     order; every line is well formed, and the hex of its lines is exactly the bytes sent (">")
//     and received ("<").

#include "common/filenames.h"
#include "common/leadingnumber.h"
#include "fuzzcheck.h"
#include "link/wiretrace.h"
#include "text/textencoder.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

using tavik::fuzz::check;

namespace {

// ---- The number rules, read again -------------------------------------------------------------

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitIn(char c, int base)
{
    int v = 99;
    if (isDigit(c))
        v = c - '0';
    else if (c >= 'a' && c <= 'z')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// The text as ASCII, every other character as DEL, which no rule takes.
std::string ascii(QStringView text)
{
    std::string s;
    for (const QChar c : text)
        s += c.unicode() < 0x80 ? char(c.unicode()) : '\x7f';
    return s;
}

// What the leading-number rule reads, and whether it is the value itself: a hexadecimal or octal
// number is read exactly up to the doubles' exact whole numbers only.
struct Reading {
    double value = 0;
    bool exact = true;
};

// The leading-number rule: blanks, tabs and line feeds go; then "&H" and hexadecimal digits,
// "&O" and octal digits, or the longest decimal number at the start (sign, digits, point,
// fraction, and an exponent of E or D when digits follow it), as the C library reads it.
Reading leadingReading(QStringView text)
{
    std::string s;
    for (const char c : ascii(text)) {
        if (c != ' ' && c != '\t' && c != '\n')
            s += c;
    }
    if (s.size() >= 2 && s[0] == '&' &&
        (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = s[1] == 'H' || s[1] == 'h' ? 16 : 8;
        constexpr quint64 Exact = quint64(1) << std::numeric_limits<double>::digits;
        quint64 value = 0;
        for (size_t i = 2; i < s.size() && digitIn(s[i], base) >= 0; ++i) {
            value = value * quint64(base) + quint64(digitIn(s[i], base));
            if (value > Exact)
                return {double(Exact), false};
        }
        return {double(value)};
    }
    size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number += s[i++];
    int digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits)
        number += s[i];
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        for (; i < s.size() && isDigit(s[i]); ++i, ++digits)
            number += s[i];
    }
    if (digits == 0)
        return {};
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t k = i + 1;
        std::string exponent = "e";
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            exponent += s[k++];
        if (k < s.size() && isDigit(s[k])) {
            for (; k < s.size() && isDigit(s[k]); ++k)
                exponent += s[k];
            number += exponent;
        }
    }
    return {std::strtod(number.c_str(), nullptr)};
}

// A whole number in low..high: the nearest one, a half going to the even neighbour.
std::optional<qint64> wholeReading(double value, qint64 low, qint64 high)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::nearbyint(value); // the default rounding: ties to even
    if (whole < double(low) || whole > double(high))
        return std::nullopt;
    return qint64(whole);
}

// The exact-number rule: blanks and tabs around; "0x", "0X", "&H" or "&h" and hexadecimal
// digits, or decimal digits; nothing else, and no more than a qint64 holds.
std::optional<qint64> exactReading(QStringView text)
{
    std::string s = ascii(text);
    const auto blank = [](char c) {
        return c == ' ' || c == '\t';
    };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    size_t from = 0;
    while (from < s.size() && blank(s[from]))
        ++from;
    s.erase(0, from);
    int base = 10;
    if (s.size() >= 2 && ((s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) ||
                          (s[0] == '&' && (s[1] == 'H' || s[1] == 'h')))) {
        base = 16;
        s.erase(0, 2);
    }
    if (s.empty())
        return std::nullopt;
    for (const char c : s) {
        if (digitIn(c, base) < 0)
            return std::nullopt;
    }
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (error != std::errc() || end != s.data() + s.size() ||
        value > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(value);
}

void numberRules(const uint8_t *data, size_t size)
{
    if (size < 4)
        return;
    // A range within the doubles' exact whole numbers, from the first four bytes.
    const qint64 low = qint64(int8_t(data[0])) * (qint64(1) << (data[1] % 40));
    const qint64 high = low + qint64(data[2]) * (qint64(1) << (data[3] % 40));
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    check(tavik::exactWhole(text) == exactReading(text),
          "exactWhole takes exactly the whole numbers of the command line");
    const Reading reading = leadingReading(text);
    check(tavik::readWhole(text, low, high) == wholeReading(reading.value, low, high),
          "readWhole reads what the leading-number rule reads, rounded half to even, in range");
    const double value = tavik::leadingNumber(text);
    // Below the normal doubles the rule reads 0 where the C library keeps a subnormal.
    if (std::fabs(reading.value) >= std::numeric_limits<double>::min() || reading.value == 0)
        check(value == reading.value || !reading.exact,
              "leadingNumber reads the number at the start");
    else
        check(std::fabs(value) < std::numeric_limits<double>::min(),
              "leadingNumber reads a number too small for a double as about 0");
}

// ---- The code page 1252 encoder ---------------------------------------------------------------

// The system's code page 1252, which maps the five codes the code page leaves undefined to the
// C1 control characters U+0081..U+009D; those are not the code page's characters.
QString fromCodePage(const QByteArray &codes)
{
    QStringDecoder decoder("windows-1252");
    check(decoder.isValid(), "the system has code page 1252");
    return decoder.decode(codes);
}

bool inCodePage(char32_t c)
{
    static const QString characters = [] {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        return fromCodePage(all);
    }();
    return c <= 0xFFFF && !(c >= 0x80 && c <= 0x9F) && characters.contains(QChar(char16_t(c)));
}

bool isBreak(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029;
}

void encoder(const uint8_t *data, size_t size)
{
    // Any UTF-16 text, lone surrogates included.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));

    // The text as sent, or the first character outside the code page with its line and column
    // (from 1, a surrogate pair one character), counted here.
    QString sent;
    std::optional<char32_t> bad;
    int line = 1;
    int column = 0;
    for (qsizetype i = 0; i < text.size() && !bad; ++i) {
        const char16_t c = text.at(i).unicode();
        if (isBreak(c)) {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            sent += QStringLiteral("\r\n");
            ++line;
            column = 0;
            continue;
        }
        ++column;
        char32_t character = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode()))
            character = QChar::surrogateToUcs4(c, text.at(++i).unicode());
        if (!inCodePage(character))
            bad = character;
        else
            sent += QChar(char16_t(character));
    }

    const tavik::EncodedText encoded = tavik::encodeText(text);
    if (!bad) {
        check(encoded.ok(), "a text of the code page's characters is sent");
        check(fromCodePage(encoded.codes) == sent,
              "the codes sent decode to the text, line breaks as 13 10");
        return;
    }
    check(!encoded.ok() && encoded.codes.isEmpty(), "a text with a character outside is refused");
    const QString named =
        QStringLiteral("(U+%1) at line %2, column %3 ")
            .arg(QString::number(uint(*bad), 16).toUpper().rightJustified(4, u'0'))
            .arg(line)
            .arg(column);
    check(encoded.refusal.contains(named),
          "the refusal names the first character outside, its line and its column");
}

// ---- File names ------------------------------------------------------------------------------

void fileNames(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = tavik::decodeFileName(bytes);
    check(tavik::encodeFileName(name) == bytes, "every byte string comes back as it was");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        check(name == text, "a valid UTF-8 name decodes as UTF-8");
}

// ---- The wire trace --------------------------------------------------------------------------

// The hex field of a line's text, the bytes it shows: "02 00 13  STX, ..." gives 02 00 13.
QByteArray hexField(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^([0-9a-f]{2}(?: [0-9a-f]{2})*)  \\S"));
    const QRegularExpressionMatch match = hex.match(text);
    check(match.hasMatch(), "a line of bytes starts with their hex and two blanks");
    return QByteArray::fromHex(match.captured(1).toLatin1());
}

void wireTrace(const uint8_t *data, size_t size)
{
    QByteArray out;
    QByteArray sent;
    QByteArray received;
    {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        tavik::WireTrace trace(&buffer);
        for (size_t i = 0; i < size; ++i) {
            const uint8_t op = data[i];
            const uint8_t next = i + 1 < size ? data[i + 1] : 0;
            switch (op % 8) {
            case 0:
            case 1:
            case 2:
            case 3:
                trace.sent(next);
                sent.append(char(next));
                ++i;
                break;
            case 4: {
                const QByteArray chunk(reinterpret_cast<const char *>(data + i + 1),
                                       qsizetype(std::min<size_t>(1 + op / 8 % 8, size - i - 1)));
                if (chunk.isEmpty())
                    break;
                trace.received(chunk);
                received.append(chunk);
                i += size_t(chunk.size());
                break;
            }
            case 5:
                trace.waiting();
                break;
            case 6:
                switch (op / 8 % 4) {
                case 0:
                    trace.taken(next);
                    ++i;
                    break;
                case 1:
                    trace.timedOut(std::chrono::milliseconds(next * 100));
                    ++i;
                    break;
                case 2:
                    trace.noReply(QStringLiteral("the port is closed"));
                    break;
                default:
                    trace.discarded(QByteArray(1, char(next)));
                    ++i;
                    break;
                }
                break;
            default:
                switch (op / 8 % 4) {
                case 0:
                    trace.opened(1, QStringLiteral("/dev/ttyS0"), 19200);
                    break;
                case 1:
                    trace.openFailed(2, QStringLiteral("no such port"));
                    break;
                case 2:
                    trace.closed();
                    break;
                default:
                    trace.lost(QStringLiteral("the device went away"));
                    break;
                }
                break;
            }
        }
    }

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(out);
    check(!utf8.hasError(), "the trace is UTF-8");
    check(text.isEmpty() || text.endsWith(u'\n'), "the trace ends with a whole line");
    static const QRegularExpression lineForm(
        QStringLiteral("^ *\\d+\\.\\d{6}  ([-<>!=])  (\\S(?:[^\\x00-\\x1f]*\\S)?)$"));
    QByteArray shownSent;
    QByteArray shownReceived;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = lineForm.match(line);
        check(match.hasMatch(), "every line is a time, a direction and a text");
        const QChar direction = match.captured(1).at(0);
        if (direction == u'>')
            shownSent += hexField(match.captured(2));
        else if (direction == u'<')
            shownReceived += hexField(match.captured(2));
    }
    check(shownSent == sent, "the lines show exactly the bytes sent");
    check(shownReceived == received, "the lines show exactly the bytes received");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 4) {
    case 0:
        numberRules(data + 1, size - 1);
        break;
    case 1:
        encoder(data + 1, size - 1);
        break;
    case 2:
        fileNames(data + 1, size - 1);
        break;
    default:
        wireTrace(data + 1, size - 1);
        break;
    }
    return 0;
}
