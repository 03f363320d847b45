#pragma once

#include <QStringList>

namespace tavik {

struct CtlOptions;

// tavikctl regs read [-o FILE.hex]: reads the 124 registers as "Read from TAVIK" does and prints
// one line per register: index, name and the text its box would show, separated by tabs. With
// -o, saves them as the register-file chooser's "Save" does (".hex" appended unless the name ends
// in it), and only once the whole read has succeeded.
//
// tavikctl regs write FILE.hex: checks the file as "Load" does (a refused file sends nothing),
// then writes the registers as "Write to TAVIK" does.
int ctlRegs(const CtlOptions &options, const QStringList &args);

// tavikctl init: the module initialises itself, as "Initialise TAVIK" does.
int ctlInit(const CtlOptions &options, const QStringList &args);

} // namespace tavik
