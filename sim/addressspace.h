#pragma once

// The 24-bit address space that the module's memory and its display memory each span.

#include "link/protocol.h"

#include <QtGlobal>

namespace tavik::sim {

inline constexpr quint32 AddressSpace = MaxAddress24 + 1; // 16 MiB

// An address past the end of the space wraps to its start.
inline quint32 wrap24(quint64 address)
{
    return quint32(address & MaxAddress24);
}

} // namespace tavik::sim
