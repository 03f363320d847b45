#pragma once

#include "cli/commandline.h"

namespace tavik {

// tavikctl upload FILE.bmp [--mem ADDRESS] [--compressed] [--progress]: loads the file as the
// bitmap chooser's OK does, compresses it when asked, and stores it in the module's memory from
// the address, as "Send image to EEprom" does.
CommandRow uploadCommand();

// tavikctl show [--mem ADDRESS] [--disp ADDRESS] --width N --height N [--compressed]: has the
// module copy a stored block to its display, as "Transfer image to display" does.
CommandRow showCommand();

} // namespace tavik
