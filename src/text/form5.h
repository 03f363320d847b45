#pragma once

#include "text/textexchange.h"

#include <QWidget>
#include <functional>

class QColor;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tavik {

class Link;
class RegisterBoxes;
class Swatch;

// The character window, "TAVIK Character set": the character attribute, the writing position,
// the text area and the character-mode commands. The commands read the spinners and the size
// options, never the four small boxes, which only show their spinner's value after its first
// change. Each exchanging button carries its own busy mark while its command runs.
//
// A colour spinner's change fills its swatch from the register window's colour look-up table,
// reached through the register boxes, which loads that window hidden (and reads the module) when
// it is not loaded.
//
// Closing the window discards it: it is deleted once no command of its own is running any more
// (WindowUse), so a close during an exchange never pulls the window from under that exchange.
class Form5 final : public QWidget {
    Q_OBJECT
public:
    // Where the register boxes are reached, at the moment a swatch needs them.
    using RegisterBoxesSource = std::function<RegisterBoxes &()>;

    Form5(Link &link, RegisterBoxesSource registerBoxes);

    // Opening: "Set X/Y Position" as if clicked, its message (if any) shown first, then the
    // window is shown unless it was closed meanwhile.
    void open();

    // Closed by the user or the program; a closed window is on its way out and never shown again.
    bool isClosed() const { return m_closed; }

    // The values the commands send.
    TextAttribute attribute() const;
    int column() const; // X spinner, 0..80
    int row() const;    // Y spinner, 0..60

    // The buttons.
    void sendAttribute();    // "Set Attribute"
    void sendCharacterSet(); // "Display Character Set"
    void sendPosition();     // "Set X/Y Position"
    void clearText();        // "Clear Text": nothing is sent
    void sendText();         // "Send Text"
    void clearDisplay();     // "Clear Display"

    // The controls, by their names.
    QGroupBox *attributeFrame = nullptr; // "Character Attribute"
    QLineEdit *Text1 = nullptr;          // foreground box
    QScrollBar *VScroll1 = nullptr;      // foreground spinner
    Swatch *Shape1 = nullptr;            // foreground swatch
    QLabel *Label1 = nullptr;
    QLineEdit *Text2 = nullptr;     // background box
    QScrollBar *VScroll2 = nullptr; // background spinner
    Swatch *Shape2 = nullptr;       // background swatch
    QLabel *Label2 = nullptr;
    QRadioButton *Option1 = nullptr; // "Size 8x8"
    QRadioButton *Option2 = nullptr; // "Size 8x16"
    QPushButton *Command1 = nullptr;
    QGroupBox *positionFrame = nullptr; // "Writing Position"
    QLineEdit *Text3 = nullptr;         // X box
    QScrollBar *VScroll3 = nullptr;     // X spinner
    QLabel *Label3 = nullptr;
    QLineEdit *Text4 = nullptr;     // Y box
    QScrollBar *VScroll4 = nullptr; // Y spinner
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QPushButton *Command3 = nullptr;
    QGroupBox *characterSetFrame = nullptr; // "Character Set"
    QPushButton *Command2 = nullptr;
    QPlainTextEdit *Text5 = nullptr; // text area
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command6 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void run(QPushButton *button, const std::function<Outcome(Link &, Reporter &)> &command);
    void colourChanged(QScrollBar *spinner, QLineEdit *box, Swatch *swatch);
    // Colour colour of the look-up table as the register window's colour boxes hold it.
    static QColor tableColour(RegisterBoxes &boxes, int colour);

    Link &m_link;
    RegisterBoxesSource m_registerBoxes;
    bool m_closed = false;
};

} // namespace tavik
