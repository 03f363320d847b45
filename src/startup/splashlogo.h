#pragma once

#include <QtGlobal>

class QPixmap;
class QSize;

namespace tavik {

// The utility's own logo for the splash window: a display module with a few lit cells beside the
// name, drawn for the given size in device-independent pixels and pixel ratio.
QPixmap splashLogo(const QSize &size, qreal devicePixelRatio);

} // namespace tavik
