#pragma once

// The run-length stream the module expands when it shows a packed block (CMD_SHOWPACKED), and
// that the compressor (image/compressor.h) writes. The stream is blocks, read in order:
//   n v      (n from 2 to 255)  n copies of v
//   0 m ...  (m from 1 to 255)  the m bytes that follow, as they stand (the compressor's
//                               literals hold up to 254)
// A block that starts 1 or 0 0 is none of these: the compressor never writes one, so it marks
// the end of what was stored (the 0 the upload sends after the stream, or memory never written),
// and the expansion ends there. The simulator's module and every check of a stream read it so.

#include <QByteArray>
#include <QtGlobal>
#include <limits>

namespace tavik {

// Expands a stream pushed into it a byte or a block at a time, so it serves a stream read from the
// module's memory byte by byte as well as one in a byte array.
class RunLengthDecoder {
public:
    static constexpr qsizetype NoLimit = std::numeric_limits<qsizetype>::max();

    // The expansion stops once limit bytes are out, cutting a run or literal that crosses it.
    explicit RunLengthDecoder(qsizetype limit = NoLimit);

    // Takes the next byte of the stream; nothing once done().
    void push(quint8 byte);
    // Takes bytes of the stream, at most n, up to the end of the block being read or until
    // done(); gives how many it took. A literal's bytes go out at once.
    qsizetype pushBlock(const char *bytes, qsizetype n);

    // The expansion is over: limit bytes are out, or a block that ends the stream came. Bytes
    // after it are not the stream's.
    bool done() const { return m_step == Step::Ended || m_out.size() >= m_limit; }
    // How many more bytes the block read last needs to be whole (0 at a block start).
    qsizetype blockLeft() const;

    const QByteArray &output() const { return m_out; }

private:
    enum class Step { First, RunValue, LiteralCount, LiteralBytes, Ended };

    qsizetype m_limit;
    QByteArray m_out;
    Step m_step = Step::First;
    int m_count = 0; // copies of the run, or literal bytes still to come
};

// Expands a stream that the compressor wrote, for checking it. With expectedSize >= 0 it stops
// once that many bytes are out, cutting a run that crosses the end, and reads nothing after;
// otherwise it expands the whole stream. It stops at a block that ends the stream (1 ..., 0 0) and
// at a block that the end of the stream cuts off (which gives nothing, even where expectedSize
// ends inside it); so a result shorter than expected marks a damaged stream.
QByteArray expandStream(const QByteArray &stream, qsizetype expectedSize = -1);

} // namespace tavik
