#pragma once

#include "image/imagedocument.h"
#include "link/link.h"

namespace tavik {

// The program-wide state that every window shares: the link to the module, with its one port and
// the reply wait, and the image document, with the loaded bitmap, its compressed stream and the
// path the file choosers build. The application has one; tests make their own.
struct Module1 {
    Link link;
    ImageDocument image;
};

} // namespace tavik
