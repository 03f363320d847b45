#include "image/imagedocument.h"

namespace tavik {

void ImageDocument::setBitmap(BmpImage image, const QString &path)
{
    m_bmpdata = std::move(image);
    Q_EMIT bitmapLoaded(path);
}

void ImageDocument::setCompressed(QByteArray compdata, qint32 complen)
{
    m_compdata = std::move(compdata);
    m_complen = complen;
    Q_EMIT compressed(complen);
}

} // namespace tavik
