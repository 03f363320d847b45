// The bitmap loader on arbitrary file contents, and the stages after it on what it loads: the
// flattened image and the compressed stream must agree with the image's own numbers, and the
// stream must expand to the flattened image.

#include "fuzzcheck.h"
#include "image/bmploader.h"
#include "image/compressor.h"
#include "image/imagedocument.h"
#include "link/runlength.h"

using tavik::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static tavik::fuzz::MemoryFile file;
    file.fill(data, size);

    const tavik::LoadResult result = tavik::loadBmp(file.path());
    if (!result.ok()) {
        check(result.refusal != tavik::BmpRefusal::None, "a refusal has a reason");
        check(!result.error.isEmpty(), "a refusal has a message");
        return 0;
    }
    check(result.refusal == tavik::BmpRefusal::None, "a loaded image has no refusal");
    const tavik::BmpImage &image = *result.image;

    check(image.Width >= 0 && image.Height >= 0 && image.BitsPerPixel >= 0,
          "no negative size or depth");
    check(image.Height <= 32767, "at most 32767 rows");
    const qint64 rowBits = qint64(image.Width) * image.BitsPerPixel;
    check(rowBits <= 32767, "a row is at most 32767 bits");
    check(image.RowBytes == (rowBits + 7) / 8, "RowBytes holds the row's bits in whole bytes");
    check(image.Stride == (rowBits + 31) / 32 * 4, "Stride rounds the row up to 32-bit words");
    check(image.Stride % 4 == 0 && image.RowBytes <= image.Stride, "RowBytes <= Stride, a x4");
    check(image.Pixels.size() == qsizetype(image.Stride) * image.Height,
          "Pixels holds Stride x Height bytes");
    check(!tavik::attributeLine(image).isEmpty(), "an attribute line");

    const QByteArray flat = tavik::flatten(image);
    check(flat.size() == qsizetype(image.RowBytes) * image.Height,
          "the flattened image is Height x RowBytes bytes");
    // The top row of the picture is the last one stored.
    if (!flat.isEmpty())
        check(flat.left(image.RowBytes) ==
                  image.Pixels.mid(qsizetype(image.Stride) * (image.Height - 1), image.RowBytes),
              "the flattened image starts with the top row");

    tavik::ImageDocument m;
    m.setBitmap(image, QString());
    const QString line = tavik::compressimage(m);
    if (image.Height == 0) {
        check(line.isEmpty() && m.compdata().isEmpty(), "an empty image is not compressed");
        return 0;
    }
    check(m.complen() >= 0 && m.compdata().size() == m.complen() + tavik::CompressedTail,
          "compdata is the stream and its tail");
    check(m.compdata().mid(m.complen()) == QByteArray(tavik::CompressedTail, '\0'),
          "the tail is zero");
    check(line == tavik::compressedSizeLine(m.complen()), "the size line shows complen");
    const QByteArray stream = m.compdata().left(m.complen());
    check(tavik::expandStream(stream) == flat, "the stream expands to the flattened image");
    check(tavik::expandStream(stream, flat.size()) == flat,
          "the module's bounded expansion gives the flattened image");
    return 0;
}
