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

QLineEdit *textBox(QWidget *parent, const char *name, const QString &text, const QRect &geometry);

// A command button with a bold caption, which wraps onto more lines when it is wider than the
// button, as "Compress Data" does on its tall, narrow button.
QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                    const QRect &geometry);

// A spinner: a vertical scroll bar that shows max at its top and 0 at its bottom, so its up
// arrow, a click in the track above the thumb and the wheel turned up all raise the value by one.
// A scroll bar's minimum sits at its top, so the bar runs over -max..0; spinnerValue gives the
// value the user sees.
QScrollBar *spinner(QWidget *parent, const char *name, const QRect &geometry, int max, int value);
int spinnerValue(const QScrollBar *bar);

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
