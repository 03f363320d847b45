#include "common/filenames.h"

#include <QFile>

namespace tavik {

namespace {

#ifdef Q_OS_UNIX
constexpr char16_t EscapeBase = 0xDC00; // a lone low surrogate: never part of valid text

// Length of the valid UTF-8 sequence that starts at p (at most end - p bytes), or 0.
int validSequence(const unsigned char *p, const unsigned char *end)
{
    const auto continuation = [&](int k) {
        return p + k < end && (p[k] & 0xC0) == 0x80;
    };
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        // No overlong forms, no surrogates.
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F))
            return 0;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        // No overlong forms, nothing above U+10FFFF.
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}
#endif

} // namespace

QString decodeFileName(const QByteArray &native)
{
#ifdef Q_OS_UNIX
    QString name;
    name.reserve(native.size());
    const auto *p = reinterpret_cast<const unsigned char *>(native.constData());
    const auto *end = p + native.size();
    while (p < end) {
        const int n = validSequence(p, end);
        if (n == 0) {
            name += QChar(char16_t(EscapeBase + *p));
            ++p;
            continue;
        }
        name += QString::fromUtf8(reinterpret_cast<const char *>(p), n);
        p += n;
    }
    return name;
#else
    return QFile::decodeName(native);
#endif
}

QByteArray encodeFileName(const QString &name)
{
#ifdef Q_OS_UNIX
    QByteArray native;
    native.reserve(name.size());
    qsizetype from = 0; // start of the text not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() &&
            QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            ++i; // a pair stands for one character
            continue;
        }
        if (c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF) {
            native += QStringView(name).mid(from, i - from).toUtf8();
            native += char(c - EscapeBase);
            from = i + 1;
        }
    }
    native += QStringView(name).mid(from).toUtf8();
    return native;
#else
    return QFile::encodeName(name);
#endif
}

} // namespace tavik
