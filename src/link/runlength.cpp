#include "link/runlength.h"

#include <algorithm>

namespace tavik {

RunLengthDecoder::RunLengthDecoder(qsizetype limit)
    : m_limit(limit)
{
    if (m_limit < NoLimit)
        m_out.reserve(m_limit);
}

void RunLengthDecoder::push(quint8 byte)
{
    const char c = char(byte);
    pushBlock(&c, 1);
}

qsizetype RunLengthDecoder::pushBlock(const char *bytes, qsizetype n)
{
    qsizetype taken = 0;
    while (taken < n && !done()) {
        switch (m_step) {
        case Step::First:
            m_count = quint8(bytes[taken++]);
            m_step = m_count == 0   ? Step::LiteralCount
                     : m_count == 1 ? Step::Ended
                                    : Step::RunValue;
            break;
        case Step::RunValue:
            m_out.append(std::min<qsizetype>(m_count, m_limit - m_out.size()), bytes[taken++]);
            m_step = Step::First;
            return taken;
        case Step::LiteralCount:
            m_count = quint8(bytes[taken++]);
            m_step = m_count == 0 ? Step::Ended : Step::LiteralBytes;
            break;
        case Step::LiteralBytes: {
            const qsizetype k = std::min({qsizetype(m_count), n - taken, m_limit - m_out.size()});
            m_out.append(bytes + taken, k);
            taken += k;
            m_count -= int(k);
            if (m_count == 0) {
                m_step = Step::First;
                return taken;
            }
            break;
        }
        case Step::Ended:
            return taken;
        }
    }
    return taken;
}

qsizetype RunLengthDecoder::blockLeft() const
{
    switch (m_step) {
    case Step::RunValue:
    case Step::LiteralCount:
        return 1;
    case Step::LiteralBytes:
        return m_count;
    case Step::First:
    case Step::Ended:
        break;
    }
    return 0;
}

QByteArray expandStream(const QByteArray &stream, qsizetype expectedSize)
{
    RunLengthDecoder decoder(expectedSize >= 0 ? expectedSize : RunLengthDecoder::NoLimit);
    qsizetype blockOut = 0; // the expansion's size where the block read last began
    qsizetype i = 0;
    // A block at a time.
    while (i < stream.size() && !decoder.done()) {
        blockOut = decoder.output().size();
        i += decoder.pushBlock(stream.constData() + i, stream.size() - i);
    }
    QByteArray out = decoder.output();
    if (i + decoder.blockLeft() > stream.size())
        out.truncate(blockOut);
    return out;
}

} // namespace tavik
