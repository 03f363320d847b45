#include "registers/form7.h"

#include "kit/controls.h"
#include "kit/twips.h"
#include "kit/uifonts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

namespace tavik {

namespace {

// Client area of the window, in twips.
constexpr int ClientWidth = 4980;
constexpr int ClientHeight = 4620;

// Every box, and the columns of the pairs: high byte left, low byte right.
constexpr int BoxWidth = 435;
constexpr int BoxHeight = 285;
constexpr int Margin = 120;
constexpr int HighLeft = Margin;
constexpr int LowLeft = 600;
constexpr int HeightHighLeft = 1200;
constexpr int HeightLowLeft = 1680;
constexpr int ImageNumberLeft = 2220;

// A label beside a box starts a little lower than the box, so their texts line up, and a little
// to its right.
constexpr int LabelDrop = 45;
constexpr int LabelGap = 105;
constexpr int LabelHeight = 240;

constexpr int TimeTop = 60;
constexpr int SpaceTop = 420;
constexpr int HeadingTop = 810;
constexpr int FirstImageTop = 1050;
constexpr int RowPitch = 360;

constexpr int NoteWidth = 1692;
constexpr int NoteHeight = 1452;

QByteArray boxName(int i)
{
    return "Text1_" + QByteArray::number(i);
}

} // namespace

Form7::Form7()
    : QWidget(nullptr, SizeableWindowFlags)
{
    setUpWindow(this, "Form7", QStringLiteral("TAVIK Slide show settings (All in HEX)"),
                twipsSize(ClientWidth, ClientHeight), WindowBorder::Sizeable);
    buildControls();
    centreOnScreen(this);
}

void Form7::buildControls()
{
    const auto box = [this](int i, int left, int top) {
        Text1[size_t(i)] =
            textBox(this, boxName(i).constData(), QString(),
                    twipsRect(left, top, BoxWidth, BoxHeight), registerName(SlideShowFirst + i));
    };

    box(0, HighLeft, TimeTop);
    const int timeLabelLeft = HighLeft + BoxWidth + LabelGap;
    timeLabel = label(this, "timeLabel", QLatin1String(SlideTimeLabel),
                      twipsRect(timeLabelLeft, TimeTop + LabelDrop,
                                ClientWidth - timeLabelLeft - Margin, LabelHeight));

    // Register 82 is the low byte, 83 the high byte.
    box(2, HighLeft, SpaceTop);
    box(1, LowLeft, SpaceTop);
    const int spaceLabelLeft = LowLeft + BoxWidth + LabelGap;
    spaceLabel = label(this, "spaceLabel", QLatin1String(SlideSpaceLabel),
                       twipsRect(spaceLabelLeft, SpaceTop + LabelDrop,
                                 ClientWidth - spaceLabelLeft - Margin, LabelHeight));

    const int pairWidth = LowLeft + BoxWidth - HighLeft;
    widthHeading = label(this, "widthHeading", QLatin1String(BlockWidthHeading),
                         twipsRect(HighLeft, HeadingTop, pairWidth, LabelHeight), Qt::AlignHCenter);
    heightHeading =
        label(this, "heightHeading", QLatin1String(BlockHeightHeading),
              twipsRect(HeightHighLeft, HeadingTop, pairWidth, LabelHeight), Qt::AlignHCenter);
    note = label(this, "note", QLatin1String(SlideNoteText),
                 twipsRect(ClientWidth - Margin - NoteWidth, HeadingTop, NoteWidth, NoteHeight));

    // Image n: width low, width high, height low, height high from its first register on.
    for (int n = 1; n <= SlideImageCount; ++n) {
        const int top = FirstImageTop + (n - 1) * RowPitch;
        const int first = slideImageFirst(n) - SlideShowFirst;
        box(first + 1, HighLeft, top);
        box(first, LowLeft, top);
        box(first + 3, HeightHighLeft, top);
        box(first + 2, HeightLowLeft, top);
        const QByteArray name = "imageLabel_" + QByteArray::number(n);
        imageLabels[size_t(n - 1)] =
            label(this, name.constData(), QString::number(n),
                  twipsRect(ImageNumberLeft, top + LabelDrop, BoxWidth, LabelHeight));
    }
}

void Form7::closeEvent(QCloseEvent *event)
{
    // The close box, the system menu and the main window's closing only hide it; the register
    // windows unload it by deleting it.
    event->ignore();
    hide();
}

} // namespace tavik
