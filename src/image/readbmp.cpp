#include "image/readbmp.h"

#include "app/form1.h"
#include "common/reporter.h"
#include "image/bmploader.h"

#include <QLabel>
#include <QLineEdit>

namespace tavik {

bool readbmp(const QString &path, BmpImage &image, Form1 &main, Reporter &report,
             const std::function<void()> &beforeShowing)
{
    LoadResult loaded = loadBmp(path);
    if (!loaded.ok()) {
        report.message(loaded.error);
        return false;
    }
    if (beforeShowing)
        beforeShowing();

    image = std::move(*loaded.image);
    main.Label2->setText(attributeLine(image));
    // The block that the display transfer copies: RowBytes bytes wide, Height rows high.
    main.Text4->setText(QString::number(image.RowBytes));
    main.Text5->setText(QString::number(image.Height));
    main.enableImageButtons();
    return true;
}

} // namespace tavik
