#pragma once

// The module model fed frames as the host's link writes them, for tests of the model itself.

#include "link/protocol.h"
#include "sim/modulemodel.h"

#include <QByteArray>

namespace tavik::test {

// A module that hears the host: the line runs at the speed of its baud-rate code.
struct Module : sim::ModuleModel {
    Module() { setLineBaud(moduleBaud()); }
};

// Every byte of wire fed in turn; the replies they drew.
inline QByteArray feedAll(sim::ModuleModel &m, const QByteArray &wire)
{
    QByteArray replies;
    for (char c : wire)
        replies.append(m.feed(quint8(c)));
    return replies;
}

// The wire bytes of one frame: STX, address, then command and arguments escaped, end pair.
inline QByteArray frame(quint8 command, const QByteArray &args, quint8 address = 0)
{
    QByteArray out{1, char(STX)};
    out.append(char(address));
    out.append(escaped(command));
    for (char c : args)
        out.append(escaped(quint8(c)));
    return out + QByteArray(2, char(ETX));
}

inline QByteArray setMemoryAddress(quint32 a)
{
    return frame(CMD_MEMADDR, le24(a));
}

inline QByteArray setDisplayAddress(quint32 a)
{
    return frame(CMD_DISPADDR, le24(a));
}

inline QByteArray showFrame(bool packed, quint32 width, quint32 height)
{
    return frame(packed ? CMD_SHOWPACKED : CMD_SHOWBLOCK, le16(width - 1) + le16(height - 1));
}

} // namespace tavik::test
