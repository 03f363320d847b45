#include "link/rates.h"

namespace tavik {

QString rateList()
{
    QString text;
    for (size_t i = 0; i < SearchRates.size(); ++i) {
        if (i > 0)
            text += i + 1 == SearchRates.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        text += QString::number(SearchRates[i]);
    }
    return text;
}

} // namespace tavik
