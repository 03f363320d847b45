#pragma once

#include "kit/uifonts.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace tavik {

// How every window of the utility is made: each control carries its form name as its object
// name, sits at a fixed place in pixels and has its font set there.
//
// Every control has a name a screen reader reads. Buttons, option buttons, check boxes, frames and
// labels are read by their captions; a box or a scroll bar has none of its own, so its maker takes
// one: the text of the label that names it, or the caption of the frame it stands in.

// A fixed window with a title bar and a close box, and no minimise or maximise box.
inline constexpr Qt::WindowFlags FixedWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
    Qt::MSWindowsFixedSizeDialogHint;

// The register windows, the character window and the register-file chooser: a sizeable border
// with a title bar and a close box, and no minimise or maximise box.
inline constexpr Qt::WindowFlags SizeableWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Frame captions sit on the frame's top edge and the places of the controls inside a frame count
// from its outer corner; option and check marks fit controls 13 pixels high.
QString windowStyleSheet();

template <typename W>
W *place(W *widget, const char *name, const QRect &geometry, const QFont &font)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    widget->setFont(font);
    return widget;
}

// A frame with a bold caption.
QGroupBox *frame(QWidget *parent, const char *name, const QString &caption, const QRect &geometry);

// A label whose text starts at its top and wraps.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &geometry,
              Qt::Alignment horizontal = Qt::AlignLeft, const QFont &font = defaultFont());

QLineEdit *textBox(QWidget *parent, const char *name, const QString &text, const QRect &geometry,
                   const QString &accessibleName);

// A command button with a bold caption, which wraps onto more lines when it is wider than the
// button, as "Compress Data" does on its tall, narrow button. Space, Enter and the keypad's Enter
// press it when it has the focus.
QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                    const QRect &geometry);

// A button of a window laid out by Qt's layouts, in the platform's font, its caption with the
// mnemonic of its & underlined. Space, Enter and the keypad's Enter press it, as they press
// button()'s.
QPushButton *layoutButton(QWidget *parent, const char *name, const QString &caption);

// The scroll bars below take the keyboard focus from Tab and from a click, and stand in the Tab
// chain where they are made, right after the box they belong to. With the focus, the arrow keys
// move them by their small change, Page Up and Page Down by their large one, Home and End to their
// ends; the platform's style draws no focus on a scroll bar, so these mark it themselves.

// A spinner: a vertical scroll bar that shows max at its top and 0 at its bottom, so its up
// arrow, the Up and Page Up keys, a click in the track above the thumb and the wheel turned up all
// raise the value by one. A scroll bar's minimum sits at its top, so the bar runs over -max..0;
// spinnerValue gives the value the user sees, and a screen reader reads that value too.
QScrollBar *spinner(QWidget *parent, const char *name, const QRect &geometry, int max, int value,
                    const QString &accessibleName);
int spinnerValue(const QScrollBar *bar);

// A horizontal scroll bar over 0..max too small for the platform's style, which at the size of the
// register window's colour bars (25 x 9 pixels) draws its two arrows and no thumb: narrow arrows,
// a track and a thumb are drawn here to fit whatever its size. The arrows, a click in the track and
// the arrow and page keys move it by step; its thumb can be dragged.
QScrollBar *smallScrollBar(QWidget *parent, const char *name, const QRect &geometry, int max,
                           int step, const QString &accessibleName);

// How a window's border takes resizing: fixed windows keep their client size.
enum class WindowBorder { Fixed, Sizeable };

// What every window of the utility starts with: its form name, its title, the default font, the
// frames' style sheet, and its client size (in pixels; twipsSize gives it from twips).
void setUpWindow(QWidget *window, const char *name, const QString &title, const QSize &clientSize,
                 WindowBorder border);

// Shows the picture in the file at path in box, which stretches it to its size, as the platform's
// picture loader does; a file it cannot read leaves the box empty.
void showPictureFile(QLabel *box, const QString &path);

// Puts a window in the middle of its screen's free area.
void centreOnScreen(QWidget *window);

} // namespace tavik
