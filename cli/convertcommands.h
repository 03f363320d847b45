#pragma once

#include "cli/commandline.h"

namespace tavik {

// tavikctl convert PICTURE -o OUT.bmp --depth 1|2|4|8 [--palette FILE.hex] [--fit WxH] [--dither]:
// writes the picture as a bitmap the module can take and prints the attribute line the main
// window would show for it (on standard error when OUT is standard output).
CommandRow convertCommand();

} // namespace tavik
