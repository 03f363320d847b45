#pragma once

#include <QAbstractButton>
#include <QPointer>

namespace tavik {

// The busy mark of a button: the hourglass pointer over it while its exchange runs. A click on a
// marked button is ignored.
//
//     BusyMark mark(Command3);
//     if (!mark)
//         return; // the button's own exchange is still running
class BusyMark {
public:
    explicit BusyMark(QAbstractButton *button);
    ~BusyMark();
    BusyMark(const BusyMark &) = delete;
    BusyMark &operator=(const BusyMark &) = delete;

    // False when the button already carried the mark: this click is to be ignored.
    explicit operator bool() const { return m_owner; }

    static bool isMarked(const QAbstractButton *button);

private:
    QPointer<QAbstractButton> m_button;
    bool m_owner = false;
};

} // namespace tavik
