#pragma once

#include <QStringList>

namespace tavik {

// tavikctl convert PICTURE -o OUT.bmp --depth 1|2|4|8 [--palette FILE.hex] [--fit WxH] [--dither]:
// writes the picture as a bitmap the module can take and prints the attribute line the main
// window would show for it. args are the words after the command name.
int ctlConvert(const QStringList &args);

} // namespace tavik
