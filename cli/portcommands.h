#pragma once

#include "cli/commandline.h"

namespace tavik {

// The port commands: the COM1..COM4 mapping, one probe at a rate, the start-up search.
CommandRow portsCommand();
CommandRow probeCommand();
CommandRow searchCommand();

} // namespace tavik
