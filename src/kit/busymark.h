#pragma once

class QAbstractButton;

namespace tavik {

// The busy mark of a button: the hourglass pointer over it while its operation runs, and a
// click on it ignored meanwhile. Set and cleared by WindowUse, which holds the rules of
// re-entry; tests read it.
namespace BusyMark {

void mark(QAbstractButton *button, bool on);
bool isMarked(const QAbstractButton *button);

} // namespace BusyMark

} // namespace tavik
