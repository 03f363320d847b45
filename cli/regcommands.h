#pragma once

#include "cli/commandline.h"

namespace tavik {

// tavikctl regs read [-o FILE.hex]: reads the 124 registers as "Read from TAVIK" does and prints
// one line per register: index, name and the text its box would show, separated by tabs. With
// -o, saves them as the register-file chooser's "Save" does (".hex" appended unless the name ends
// in it), only once the whole read has succeeded, and before anything is printed.
//
// tavikctl regs write FILE.hex: checks the file as "Load" does (a refused file sends nothing),
// then writes the registers as "Write to TAVIK" does.
CommandRow regsCommand();

// tavikctl init: the module initialises itself, as "Initialise TAVIK" does.
CommandRow initCommand();

} // namespace tavik
