#pragma once

#include <QString>

namespace tavik {

class ImageDocument;
class Reporter;

// Reads the bitmap at path and, once the file is read and closed, makes it the document's bitmap
// as a whole; the main window, following the document, then shows its name, picture, attribute
// line and block size and enables the image buttons.
//
// A file the loader refuses is reported through report (the chooser's message box, so that the
// chooser stays in front of the main window), and the document does not change.
//
// Returns whether the file was loaded.
bool readbmp(const QString &path, ImageDocument &document, Reporter &report);

} // namespace tavik
