// The run-length compressor on arbitrary bytes: the stream is made of well-formed blocks, is no
// longer than the worst case allows, and expands to its input. The same bytes read as a stream
// show that expanding a damaged stream ends safely.

#include "fuzzcheck.h"
#include "image/compressor.h"
#include "link/runlength.h"

using tavik::fuzz::check;

namespace {

// Walks the blocks of a stream the compressor wrote.
void checkBlocks(const QByteArray &stream)
{
    qsizetype at = 0;
    while (at < stream.size()) {
        const auto first = quint8(stream.at(at));
        check(first != 1, "no block starts with 1");
        check(at + 1 < stream.size(), "no block is cut off");
        if (first != 0) {
            at += 2; // a run of 2..255 copies
            continue;
        }
        const auto count = quint8(stream.at(at + 1));
        check(count >= 1 && count <= 254, "a literal holds 1 to 254 bytes");
        check(at + 2 + count <= stream.size(), "a literal's bytes are all there");
        // A literal ends where two equal bytes follow: inside it, neighbours differ.
        for (qsizetype i = at + 3; i < at + 2 + count; ++i)
            check(stream.at(i) != stream.at(i - 1), "no two equal neighbours in a literal");
        at += 2 + count;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray stream = tavik::compressStream(bytes);
    checkBlocks(stream);
    // The worst case: five stream bytes for every three input bytes (A A B ...), then three for
    // one byte left over, four for two.
    constexpr qsizetype leftOver[] = {0, 3, 4};
    check(stream.size() <= bytes.size() / 3 * 5 + leftOver[bytes.size() % 3],
          "the stream is no longer than the worst case");
    check(tavik::expandStream(stream) == bytes, "the stream expands to its input");
    check(tavik::expandStream(stream, bytes.size()) == bytes,
          "the bounded expansion gives the input");

    // The same bytes as a (most likely damaged) stream, expanded whole and up to a size taken
    // from its first two bytes.
    const QByteArray whole = tavik::expandStream(bytes);
    check(whole.size() <= bytes.size() / 2 * 255, "a stream expands at most 255 to 2");
    if (size >= 2) {
        const qsizetype limit = qsizetype(data[0]) << 8 | data[1];
        const QByteArray bounded = tavik::expandStream(bytes, limit);
        check(bounded.size() <= limit, "the bounded expansion stops at its size");
        check(whole.startsWith(bounded), "the bounded expansion is a prefix of the whole one");
    }
    return 0;
}
