// The module's memory: what CMD_WRITEMEM stores, and the stream a packed block expands.

#include "link/runlength.h"
#include "sim/addressspace.h"
#include "sim/modulemodel.h"

#include <algorithm>

namespace tavik::sim {

namespace {

constexpr quint8 ErasedByte = 0xFF;
constexpr quint32 BitsPerWord = 64;

// length bytes of a 24-bit address space from address on, wrapping at its end; blank where the
// space was never allocated.
QByteArray readWrapped(const std::vector<quint8> &space, quint8 blank, quint32 address,
                       quint32 length)
{
    if (space.empty())
        return QByteArray(qsizetype(length), char(blank));
    QByteArray out;
    out.reserve(qsizetype(length));
    quint32 at = wrap24(address);
    for (quint32 left = length; left > 0;) {
        const quint32 n = std::min(left, AddressSpace - at);
        out.append(reinterpret_cast<const char *>(space.data() + at), qsizetype(n));
        left -= n;
        at = wrap24(quint64(at) + n);
    }
    return out;
}

} // namespace

void ModuleModel::storeByte(quint8 byte)
{
    if (m_memory.empty()) {
        m_memory.assign(AddressSpace, ErasedByte);
        m_writtenBits.assign(AddressSpace / BitsPerWord, 0);
    }
    m_memory[m_writePointer] = byte;
    m_writtenBits[m_writePointer / BitsPerWord] |= quint64(1) << (m_writePointer % BitsPerWord);
    m_writePointer = wrap24(quint64(m_writePointer) + 1);
}

bool ModuleModel::written(quint32 address) const
{
    return !m_writtenBits.empty() &&
           (m_writtenBits[address / BitsPerWord] >> (address % BitsPerWord) & 1) != 0;
}

QList<std::pair<quint32, quint32>> ModuleModel::writtenRanges() const
{
    QList<std::pair<quint32, quint32>> ranges;
    for (quint32 at = 0; at < AddressSpace && !m_writtenBits.empty();) {
        // Whole words at a time where nothing, or everything, was written.
        if (at % BitsPerWord == 0 && m_writtenBits[at / BitsPerWord] == 0) {
            at += BitsPerWord;
            continue;
        }
        if (!written(at)) {
            ++at;
            continue;
        }
        const quint32 start = at;
        while (at < AddressSpace && written(at))
            at = at % BitsPerWord == 0 && m_writtenBits[at / BitsPerWord] == ~quint64(0)
                     ? at + BitsPerWord
                     : at + 1;
        ranges.append({start, at});
    }
    return ranges;
}

QByteArray ModuleModel::expand(quint32 from, quint32 count) const
{
    RunLengthDecoder decoder(count);
    for (quint32 at = from; !decoder.done(); at = wrap24(quint64(at) + 1))
        decoder.push(memoryAt(at));
    return decoder.output();
}

quint8 ModuleModel::memoryAt(quint32 address) const
{
    return m_memory.empty() ? ErasedByte : m_memory[wrap24(address)];
}

QByteArray ModuleModel::memory(quint32 address, quint32 length) const
{
    return readWrapped(m_memory, ErasedByte, address, length);
}

} // namespace tavik::sim
