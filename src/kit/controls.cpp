#include "kit/controls.h"

#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tavik {

namespace {

// A button that Enter presses too.
class EnterButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The platform presses a focused button with Space only, unless it is a dialog's default
    // button; these windows are no dialogs, and a keyboard user expects Enter to do it too. A key
    // held down presses the button once.
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QPushButton::keyPressEvent(event);
            return;
        }
        event->accept();
        if (!event->isAutoRepeat())
            click();
    }
};

class CommandButton final : public EnterButton {
public:
    using EnterButton::EnterButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        p.drawItemText(rect().adjusted(CaptionMargin, 0, -CaptionMargin, 0),
                       Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(), text(),
                       QPalette::ButtonText);
    }

private:
    static constexpr int CaptionMargin = 3;
};

} // namespace

QString windowStyleSheet()
{
    return QStringLiteral(
        "QGroupBox { border: 2px groove palette(mid); margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0px 2px; }"
        "QCheckBox::indicator, QRadioButton::indicator { width: 12px; height: 12px; }");
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    return place(new QGroupBox(caption, parent), name, geometry, boldFont());
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &geometry,
              Qt::Alignment horizontal, const QFont &font)
{
    auto *l = place(new QLabel(text, parent), name, geometry, font);
    l->setAlignment(horizontal | Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}

QLineEdit *textBox(QWidget *parent, const char *name, const QString &text, const QRect &geometry,
                   const QString &accessibleName)
{
    auto *box = place(new QLineEdit(text, parent), name, geometry, defaultFont());
    box->setAccessibleName(accessibleName);
    return box;
}

QPushButton *layoutButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new EnterButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                    const QRect &geometry)
{
    auto *b = place(new CommandButton(caption, parent), name, geometry, boldFont());
    b->setAutoDefault(false);
    return b;
}

void setUpWindow(QWidget *window, const char *name, const QString &title, const QSize &clientSize,
                 WindowBorder border)
{
    window->setObjectName(QLatin1String(name));
    window->setWindowTitle(title);
    window->setFont(defaultFont());
    if (border == WindowBorder::Fixed)
        window->setFixedSize(clientSize);
    else
        window->resize(clientSize);
    window->setStyleSheet(windowStyleSheet());
}

void showPictureFile(QLabel *box, const QString &path)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull())
        box->clear();
    else
        box->setPixmap(QPixmap::fromImage(picture));
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace tavik
