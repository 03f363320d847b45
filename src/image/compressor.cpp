#include "image/compressor.h"

#include "image/bmploader.h"
#include "image/imagedocument.h"

#include <utility>

namespace tavik {

namespace {

constexpr int MaxRunExtra = 254; // a run block holds up to 255 equal bytes
constexpr int MaxLiteral = 254;

// The longest stream for n input bytes. A literal of three or more bytes costs at most five
// thirds of its input; a shorter one is either followed by a run of two or more bytes (the pair
// costs at most five thirds) or ends the data (at most two bytes more than its input). Runs cost
// at most their input.
qsizetype streamCapacity(qsizetype n)
{
    return n + (2 * n + 2) / 3 + 2;
}

} // namespace

QByteArray compressStream(const QByteArray &flat)
{
    const qsizetype j = flat.size();
    const auto *in = reinterpret_cast<const uchar *>(flat.constData());
    QByteArray stream(streamCapacity(j), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(stream.data());
    qsizetype len = 0;

    qsizetype k = 0;
    while (k < j) {
        // t counts the equal neighbours that follow byte k; k ends on the last byte of the run.
        int t = 0;
        while (t < MaxRunExtra && k + 1 < j && in[k] == in[k + 1]) {
            ++t;
            ++k;
        }
        if (t > 0) {
            out[len++] = static_cast<uchar>(t + 1);
            out[len++] = in[k];
            ++k;
            continue;
        }
        // A literal: its count is known only once it ends, so its byte is kept free.
        out[len++] = 0;
        const qsizetype countAt = len++;
        while (t < MaxLiteral && k < j && (k == j - 1 || in[k] != in[k + 1])) {
            out[len++] = in[k];
            ++t;
            ++k;
        }
        out[countAt] = static_cast<uchar>(t);
    }
    Q_ASSERT(len <= stream.size());
    stream.truncate(len);
    return stream;
}

QString compressedSizeLine(qint32 complen)
{
    return QLatin1Char(' ') + QString::number(complen) + QStringLiteral(" Bytes");
}

QString compressimage(ImageDocument &document)
{
    if (document.bmpdata().Height == 0)
        return {};
    QByteArray stream = compressStream(flatten(document.bmpdata()));
    const auto complen = static_cast<qint32>(stream.size());
    stream.append(CompressedTail, '\0');
    document.setCompressed(std::move(stream), complen);
    return compressedSizeLine(complen);
}

} // namespace tavik
