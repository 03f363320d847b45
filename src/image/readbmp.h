#pragma once

#include <QString>
#include <functional>

namespace tavik {

class Form1;
class Reporter;
struct BmpImage;

// Reads the bitmap at path and, once the file is read and closed, shows it on the main window:
// image is replaced as a whole, the attribute line shows its size, depth and byte count, the
// "Block Size" boxes get RowBytes and Height, and "Send image to EEprom" and "Transfer image to
// display" are enabled.
//
// A file the loader refuses is reported through report (the chooser's message box, so that the
// chooser stays in front of the main window), and nothing changes: neither image nor any control.
// beforeShowing runs between the reading and the showing, only when the file was loaded, so a
// caller can put its own changes of the main window before the attributes without making them for a
// file that is then refused.
//
// Returns whether the file was loaded.
bool readbmp(const QString &path, BmpImage &image, Form1 &main, Reporter &report,
             const std::function<void()> &beforeShowing = {});

} // namespace tavik
