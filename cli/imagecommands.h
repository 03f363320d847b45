#pragma once

#include <QStringList>

namespace tavik {

// tavikctl info FILE.bmp: the attribute line, then RowBytes, Stride and the size of the flattened
// image, one per line. args are the words after the command name.
int ctlInfo(const QStringList &args);

// tavikctl compress FILE.bmp [-o OUT]: the compressed-size line; with -o the stream itself
// (without the zero tail) is written to OUT.
int ctlCompress(const QStringList &args);

} // namespace tavik
