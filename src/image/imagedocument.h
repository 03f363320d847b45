#pragma once

#include "image/bmpimage.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace tavik {

// The image the program holds, shared by every window: the loaded bitmap (bmpdata), its
// compressed stream (compdata, complen) and the path a file chooser built last (filepath).
//
// The bitmap chooser, the bitmap reader and the compressor change it; the main window shows what
// it holds by following its signals, so no window writes into another.
class ImageDocument : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The loaded bitmap; Height 0 until the first load.
    const BmpImage &bmpdata() const { return m_bmpdata; }

    // The compressed stream followed by CompressedTail zero bytes, and the stream's length.
    const QByteArray &compdata() const { return m_compdata; }
    qint32 complen() const { return m_complen; }

    // The path a file chooser built last. Both choosers build it (the register-file chooser for
    // register files), and each reads it as the other left it.
    QString &filepath() { return m_filepath; }
    const QString &filepath() const { return m_filepath; }

    // A bitmap read from path replaces the one before as a whole. The stream of the bitmap before
    // stays until the next compression.
    void setBitmap(BmpImage image, const QString &path);

    // A new compressed stream: compdata holds it and the zero bytes after it, complen its length.
    void setCompressed(QByteArray compdata, qint32 complen);

Q_SIGNALS:
    // A bitmap has been loaded from path.
    void bitmapLoaded(const QString &path);
    // The loaded bitmap has been compressed to complen bytes.
    void compressed(qint32 complen);

private:
    BmpImage m_bmpdata;
    QByteArray m_compdata;
    qint32 m_complen = 0;
    QString m_filepath;
};

} // namespace tavik
