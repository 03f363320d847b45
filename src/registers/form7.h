#pragma once

#include "registers/registermap.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace tavik {

// The slide-show window, "TAVIK Slide show settings (All in HEX)": the boxes of the slide-show
// bytes, box i holding register SlideShowFirst + i (the time between slides, the memory space
// between stored images, and the block width and height of the ten images, each pair with its
// high byte in the left box).
//
// It cannot be closed: the close box and the system menu only hide it, and it keeps its texts.
// The register windows unload it by deleting it.
class Form7 final : public QWidget {
    Q_OBJECT
public:
    Form7();

    // Text1(i), object name "Text1_i".
    std::array<QLineEdit *, SlideShowCount> Text1{};

    QLabel *timeLabel = nullptr;    // "Time between slides in seconds ."
    QLabel *spaceLabel = nullptr;   // "Memory space between storred images."
    QLabel *widthHeading = nullptr; // "Block Width"
    QLabel *heightHeading = nullptr;
    QLabel *note = nullptr;
    std::array<QLabel *, SlideImageCount> imageLabels{}; // "1" .. "10"

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
};

} // namespace tavik
