#pragma once

#include "cli/commandline.h"

namespace tavik {

// tavikctl upload FILE.bmp [--mem ADDRESS] [--compressed] [--progress]: loads the file as the
// bitmap chooser's OK does, compresses it when asked, and stores it in the module's memory from
// the address, as "Send image to EEprom" does.
CommandRow uploadCommand();

// tavikctl show [--mem ADDRESS] [--disp ADDRESS] (--width N --height N | --from FILE.bmp)
// [--compressed]: has the module copy a stored block to its display, as "Transfer image to
// display" does; --from takes the block's width and height from a bitmap, as loading it fills in
// "Block Size".
CommandRow showCommand();

// A 24-bit address of the module's memory or display, 0 unless given, as upload, show and put
// take it: --name ADDRESS.
OptionRow addressOption(const char *name, const QString &help);

} // namespace tavik
