#include "image/displaygeometry.h"

#include "image/bmploader.h"
#include "link/protocol.h"
#include "registers/registerexchange.h"
#include "registers/registermap.h"

#include <QStringList>

namespace tavik {

namespace {

// x rounded down to a multiple of step, also below 0.
int floorTo(int x, int step)
{
    return x - ((x % step) + step) % step;
}

} // namespace

QString bitsPerPixel(int depth)
{
    return depth == 1 ? QStringLiteral("1 bit per pixel")
                      : QStringLiteral("%1 bits per pixel").arg(depth);
}

DisplaySizeRead readDisplaySize(Link &link, Reporter &report)
{
    const RegisterValues read = readRegisterValues(
        link, {HorizontalSizeIndex, VerticalSizeLowIndex, VerticalSizeHighIndex}, report);
    if (read.outcome != Outcome::Done)
        return {read.outcome, {}};
    return {Outcome::Done, displaySize(read.values.at(0), read.values.at(1), read.values.at(2))};
}

QString byteRefusal(int x, int depth)
{
    const int step = pixelsPerByte(depth);
    const int below = floorTo(x, step);
    if (below == x)
        return QString();
    return QStringLiteral("The picture cannot start at x %1: at %2 x must fall on a byte, a "
                          "multiple of %3. The nearest are %4 and %5.")
        .arg(x)
        .arg(bitsPerPixel(depth))
        .arg(step)
        .arg(below)
        .arg(below + step);
}

PlacementResult placePicture(const DisplayGeometry &display, const QSize &picture, const QPoint &at)
{
    PlacementResult result;
    const auto refuse = [&](const QString &why) {
        result.refusal = why;
        return result;
    };
    const QString size = QStringLiteral("%1 x %2").arg(display.width).arg(display.height);
    if (at.x() < 0 || at.y() < 0 || at.x() >= display.width || at.y() >= display.height)
        return refuse(QStringLiteral("The point (%1, %2) lies outside the %3 display: x runs from "
                                     "0 to %4, y from 0 to %5.")
                          .arg(at.x())
                          .arg(at.y())
                          .arg(size)
                          .arg(display.width - 1)
                          .arg(display.height - 1));
    if (const QString why = byteRefusal(at.x(), display.depth); !why.isEmpty())
        return refuse(why);
    if (picture.isEmpty())
        return refuse(QStringLiteral("There is no picture to place: it has no pixels."));

    // In 64 bits: a point and a size near the int's limit would overflow it.
    const qint64 lastColumn = qint64(at.x()) + picture.width() - 1;
    const qint64 lastRow = qint64(at.y()) + picture.height() - 1;
    QStringList beyond;
    if (lastColumn >= display.width)
        beyond << QStringLiteral("column %1, beyond the last column %2")
                      .arg(lastColumn)
                      .arg(display.width - 1);
    if (lastRow >= display.height)
        beyond << QStringLiteral("row %1, beyond the last row %2")
                      .arg(lastRow)
                      .arg(display.height - 1);
    if (!beyond.isEmpty())
        return refuse(QStringLiteral("A %1 x %2 picture does not fit the %3 display from (%4, "
                                     "%5): it would reach %6.")
                          .arg(picture.width())
                          .arg(picture.height())
                          .arg(size)
                          .arg(at.x())
                          .arg(at.y())
                          .arg(beyond.join(QStringLiteral(" and "))));

    const qint64 address = display.address(at.x(), at.y());
    if (address > qint64(MaxAddress24))
        return refuse(QStringLiteral("The display address of (%1, %2) would be %3, beyond the "
                                     "last address 16777215.")
                          .arg(at.x())
                          .arg(at.y())
                          .arg(address));
    // The picture fits the display, so its row is at most 2048 bytes and rowbytes cannot wrap.
    result.placement = {quint32(address), rowbytes(qint16(picture.width()), qint16(display.depth)),
                        picture.height()};
    return result;
}

MemoryRange memoryRange(quint32 address, qint64 bytes)
{
    MemoryRange range;
    const qint64 last = qint64(address) + bytes - 1;
    if (last > qint64(MaxAddress24)) {
        range.refusal = QStringLiteral("The image does not fit in the module's memory: %1 bytes "
                                       "from address %2 would end at %3, beyond the last address "
                                       "16777215.")
                            .arg(bytes)
                            .arg(address)
                            .arg(last);
        return range;
    }
    range.first = address;
    range.last = quint32(last);
    return range;
}

} // namespace tavik
