#include "image/readbmp.h"

#include "common/reporter.h"
#include "image/bmploader.h"
#include "image/imagedocument.h"

namespace tavik {

bool readbmp(const QString &path, ImageDocument &document, Reporter &report)
{
    LoadResult loaded = loadBmp(path);
    if (!loaded.ok()) {
        report.message(loaded.error);
        return false;
    }
    document.setBitmap(std::move(*loaded.image), path);
    return true;
}

} // namespace tavik
