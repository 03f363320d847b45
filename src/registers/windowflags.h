#pragma once

#include <Qt>

namespace tavik {

// The register windows and the register-file chooser: a sizeable border with a title bar and a
// close box, and no minimise or maximise box.
inline constexpr Qt::WindowFlags SizeableWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

} // namespace tavik
