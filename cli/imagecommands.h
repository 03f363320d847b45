#pragma once

#include "cli/commandline.h"

namespace tavik {

// tavikctl info FILE.bmp: the attribute line, then RowBytes, Stride and the size of the flattened
// image, one per line.
CommandRow infoCommand();

// tavikctl compress FILE.bmp [-o OUT]: the compressed-size line; with -o the stream itself
// (without the zero tail) is written to OUT, and the line goes to standard error when OUT is
// standard output.
CommandRow compressCommand();

} // namespace tavik
