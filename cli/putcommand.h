#pragma once

#include "cli/commandline.h"

namespace tavik {

// tavikctl put PICTURE [--x X] [--y Y] [--mem ADDRESS] [--depth BITS] [--palette FILE.hex]
// [--fit WxH | --fill WxH | --stretch WxH] [--dither [MODE]] [--compressed] [--display WxH]:
// reads the display's size from the module (or takes --display), converts the picture as convert
// does, stores it from --mem and has the module copy it to the display with its top left at
// (X, Y), as the import window's "Put on display at X, Y" does; prints what it did.
CommandRow putCommand();

} // namespace tavik
