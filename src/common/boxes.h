#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tavik {

class Reporter;

// "The "EEprom Add" box must hold a whole number from 0 to 16777215; it holds "-5"."
QString rangeMessage(const QString &box, qint64 min, qint64 max, const QString &text);

// A numeric box read by the leading-number rule. A value outside min..max is refused with
// rangeMessage and gives nothing. offset is added before rounding (the block size boxes are sent
// less one, and the one is taken off before the rounding).
std::optional<qint64> readBox(const QString &text, const QString &box, qint64 min, qint64 max,
                              Reporter &report, double offset = 0);

} // namespace tavik
