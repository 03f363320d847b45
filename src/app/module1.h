#pragma once

#include "image/bmpimage.h"
#include "link/link.h"

#include <QByteArray>
#include <QString>

namespace tavik {

// The program-wide state that every window shares, with the link procedures: the application has
// one, tests make their own.
class Module1 : public Link {
    Q_OBJECT
public:
    using Link::Link;

    BmpImage bmpdata;    // the loaded bitmap
    QByteArray compdata; // the compressed stream, then 11 zero bytes
    qint32 complen = 0;  // bytes in the compressed stream
    QString filepath;    // the path that a file chooser built last
};

} // namespace tavik
