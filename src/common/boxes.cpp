#include "common/boxes.h"

#include "common/leadingnumber.h"
#include "common/reporter.h"

namespace tavik {

QString rangeMessage(const QString &box, qint64 min, qint64 max, const QString &text)
{
    return QStringLiteral("The \"%1\" box must hold a whole number from %2 to %3; it holds \"%4\".")
        .arg(box)
        .arg(min)
        .arg(max)
        .arg(text);
}

std::optional<qint64> readBox(const QString &text, const QString &box, qint64 min, qint64 max,
                              Reporter &report, double offset)
{
    const auto value =
        wholeInRange(leadingNumber(text) + offset, min + qint64(offset), max + qint64(offset));
    if (!value) {
        report.message(rangeMessage(box, min, max, text));
        return std::nullopt;
    }
    return *value;
}

} // namespace tavik
