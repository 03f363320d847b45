#pragma once

#include "cli/commandline.h"

namespace tavik {

// The port commands: the COM1..COM4 mapping, one probe at a rate, the start-up search.
CommandSpec portsCommand();
CommandSpec probeCommand();
CommandSpec searchCommand();

} // namespace tavik
