#pragma once

namespace tavik {

// Qt's PNG reader passes libpng's warnings on as Qt messages, to standard error. One of them,
// "libpng warning: iCCP: known incorrect sRGB profile", comes with many PNGs that common tools
// save with an old sRGB profile; the picture reads all the same and the user can do nothing about
// it. Installs a message handler that drops that warning and hands every other message, real
// errors included, to the handler before it. For a program's main, before pictures are read.
void silenceHarmlessImageWarnings();

} // namespace tavik
