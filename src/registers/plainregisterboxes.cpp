#include "registers/plainregisterboxes.h"

namespace tavik {

QString PlainRegisterBoxes::text(int index)
{
    return texts.at(size_t(index));
}

void PlainRegisterBoxes::setText(int index, const QString &text)
{
    texts.at(size_t(index)) = text;
}

void PlainRegisterBoxes::setColourBar(int k, int value)
{
    int &bar = bars.at(size_t(k));
    const BarMove move = colourBarMove(bar, value);
    if (move.bar == bar)
        return;
    bar = move.bar;
    if (move.rewriteBox)
        texts.at(size_t(ColourFirst + k)) = registerText(quint8(bar));
}

} // namespace tavik
