#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tavik {

class ImageDocument;

// Zero bytes kept in compdata after the stream. The upload sends the stream with the byte after
// it, which must be there and be 0.
inline constexpr qsizetype CompressedTail = 11;

// Run-length codes a flattened image into the blocks the module expands (link/runlength.h, where
// the stream's format is). No block starts with 1. A run takes 2 to 255 equal bytes; a literal
// holds 1 to 254 bytes and ends after 254, at the end of the data, or where two equal bytes
// follow, which start the next run. The stream can be five thirds of its input (the pattern
// A A B) and three bytes for a lone byte.
QByteArray compressStream(const QByteArray &flat);

// The compressed-size line: " 1234 Bytes".
QString compressedSizeLine(qint32 complen);

// Compresses the document's bitmap into its compdata (the stream, then CompressedTail zero bytes)
// and complen, and gives the compressed-size line for the main window. With no image loaded
// (Height 0) nothing changes and the text is empty.
QString compressimage(ImageDocument &document);

} // namespace tavik
