#pragma once

#include <QByteArray>
#include <QString>

namespace tavik {

// File names as the system stores them: on Unix a name is bytes, which need not be valid UTF-8
// (a file copied from an old Latin-1 disk, for example). Decoding keeps every byte that is not
// part of valid UTF-8 as one of the code points U+DC80..U+DCFF, which valid text never holds, and
// encoding turns each of them back into its byte. So a name taken from the command line opens
// the very file the user named; a message shows such a byte as a replacement character.
// Elsewhere both are the platform's own file-name conversions.
QString decodeFileName(const QByteArray &native);
QByteArray encodeFileName(const QString &name);

} // namespace tavik
