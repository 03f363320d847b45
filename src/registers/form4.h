#pragma once

#include "registers/registermap.h"

#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace tavik {

class Swatch;

// The register window, "Display controller register values": the controller registers in two
// frames, the colour look-up table with a scroll bar under every box and a swatch per colour, the
// set-up bytes, and the five buttons. The boxes start empty and the swatches black.
//
// Colour scroll bar k runs over 0..ColourBarMax in steps of ColourBarStep; when its value changes,
// by the user or by moveBar, box k shows the value in text form and the swatch of colour k / 3 is
// recoloured. A drag takes effect when the thumb is let go. Typing into a box moves nothing.
//
// Loading, reading and unloading are the register windows' part (RegisterWindows); closing this
// window reports closing().
class Form4 final : public QWidget {
    Q_OBJECT
public:
    Form4();

    // The box of register index 0..80.
    QLineEdit *box(int index) const;

    // Sets colour bar k as colourBarMove decided: the bar moves to move.bar, and its box is
    // rewritten only when move.rewriteBox says so. A bar already at move.bar changes nothing.
    void moveBar(int k, const BarMove &move);

    // The swatch of colour c from its three boxes (swatchIntensity of each).
    void recolour(int c);
    void recolourAll();

    // The controls. Arrays as Text1(i), object names "Text1_i".
    std::array<QGroupBox *, 2> controllerFrames{}; // "Display Set-up Registers"
    std::array<QLineEdit *, ControllerCount> Text1{};
    std::array<QLabel *, ControllerCount> controllerLabels{};
    QGroupBox *colourFrame = nullptr;         // "Colour Look Up Table"
    std::array<QLabel *, 3> colourHeadings{}; // "Red", "Green", "Blue"
    std::array<QLabel *, ColourCount> colourLabels{};
    std::array<QLineEdit *, ColourComponents> Text2{};
    std::array<QScrollBar *, ColourComponents> HScroll1{};
    std::array<Swatch *, ColourCount> Shape1{}; // rounded rectangles
    QGroupBox *setupFrame = nullptr;            // "TAVIK Set-up registers"
    std::array<QLineEdit *, SetupCount> Text3{};
    std::array<QLabel *, SetupRows.size()> setupLabels{};
    QGroupBox *buttonFrame = nullptr;
    QPushButton *Command1 = nullptr; // "Set-up Slide Show"
    QPushButton *Command2 = nullptr; // "File"
    QPushButton *Command3 = nullptr; // "Read from TAVIK"
    QPushButton *Command4 = nullptr; // "Write to TAVIK"
    QPushButton *Command5 = nullptr; // "Initialise TAVIK"

Q_SIGNALS:
    // The window is closing: it and the slide-show window are to be unloaded.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControllerFrames();
    void buildColourFrame();
    void buildSetupFrame();
    void buildButtons();
    void barChanged(int k, int value);

    bool m_keepBoxText = false; // a bar set above its range keeps its box's text
};

} // namespace tavik
