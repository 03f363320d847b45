#include "common/systemreason.h"

#include <cstring>

namespace tavik {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace tavik
