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
    if (done())
        return;
    switch (m_step) {
    case Step::First:
        m_count = byte;
        m_step = byte == 0 ? Step::LiteralCount : Step::RunValue;
        return;
    case Step::RunValue:
        m_out.append(std::min<qsizetype>(m_count, m_limit - m_out.size()), char(byte));
        m_step = Step::First;
        return;
    case Step::LiteralCount:
        m_count = byte;
        m_step = byte == 0 ? Step::Ended : Step::LiteralBytes;
        return;
    case Step::LiteralBytes:
        m_out.append(char(byte));
        if (--m_count == 0)
            m_step = Step::First;
        return;
    case Step::Ended:
        return;
    }
}

bool RunLengthDecoder::done() const
{
    return m_step == Step::Ended || m_out.size() >= m_limit;
}

bool RunLengthDecoder::atBlockStart() const
{
    return m_step == Step::First;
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
    for (; i < stream.size() && !decoder.done(); ++i) {
        const auto byte = quint8(stream.at(i));
        if (decoder.atBlockStart()) {
            if (byte == 1)
                break;
            blockOut = decoder.output().size();
        }
        decoder.push(byte);
    }
    QByteArray out = decoder.output();
    if (i + decoder.blockLeft() > stream.size())
        out.truncate(blockOut);
    return out;
}

} // namespace tavik
