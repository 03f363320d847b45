#pragma once

#include <QString>

namespace tavik {

// The system's own words for an error number (errno), as messages quote it: "No such file or
// directory", "Broken pipe".
QString systemReason(int error);

} // namespace tavik
