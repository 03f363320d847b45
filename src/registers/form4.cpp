#include "registers/form4.h"

#include "kit/controls.h"
#include "kit/swatch.h"
#include "kit/twips.h"
#include "kit/uifonts.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace tavik {

namespace {

// Client area of the window, in twips.
constexpr int ClientWidth = 11340;
constexpr int ClientHeight = 7272;

constexpr int Margin = 120;
constexpr int RowPitch = 360;

// A label beside a box starts a little lower than the box, so their texts line up.
constexpr int LabelDrop = 45;
constexpr int LabelHeight = 240;

// The two controller frames: one box and its label per row.
constexpr int ControllerFrameWidth = 3492;
constexpr int ControllerFrameHeight = 4692;
constexpr std::array<int, 2> ControllerFrameLefts{120, 3840};
constexpr int ControllerRows = ControllerCount / 2;
constexpr int ControllerFirstTop = 240;
constexpr int ControllerBoxWidth = 435;
constexpr int ControllerBoxHeight = 285;
constexpr int ControllerLabelLeft = Margin + ControllerBoxWidth + 60;

// The colour frame: headings, then one row per colour of a label, three boxes with their bars
// and the swatch at the right end.
constexpr int ColourFrameLeft = 7440;
constexpr int ColourFrameWidth = 3852;
constexpr int ColourFrameHeight = 6492;
constexpr int HeadingTop = 240;
constexpr int HeadingWidth = 600;
constexpr int ColourFirstTop = 480;
constexpr int ColourLabelWidth = 780;
constexpr std::array<int, 3> ComponentLefts{960, 1440, 1920};
constexpr int ColourBoxWidth = 372;
constexpr int ColourBoxHeight = 288;
// The bar takes the bottom of the row under its box; rows are closer than a box and a bar are
// high, so the bar covers the box's lower edge.
constexpr int BarHeight = 132;
constexpr int BarTop = RowPitch - BarHeight;
constexpr int SwatchWidth = 1212;
constexpr int SwatchHeight = 252;
constexpr int SwatchLeft = ColourFrameWidth - Margin - SwatchWidth;
constexpr int SwatchTop = (RowPitch - SwatchHeight) / 2;
constexpr std::array<QRgb, 3> HeadingColours{0xff0000, 0x00c000, 0x0000ff};

// The set-up frame: three rows of pairs in its left half, three single boxes in its right half.
constexpr int SetupFrameTop = 4800;
constexpr int SetupFrameWidth = 7212;
constexpr int SetupFrameHeight = 1692;
constexpr int SetupFirstTop = 300;
constexpr int SetupRowPitch = 480;
constexpr int SetupBoxWidth = 300;
constexpr int SetupBoxHeight = 288;
constexpr int SetupHighLeft = Margin;
constexpr int SetupLowLeft = 450;
constexpr int SetupPairLabelLeft = 840;
constexpr int SetupRightHalf = SetupFrameWidth / 2;
constexpr int SetupSingleLeft = SetupRightHalf + Margin;
constexpr int SetupSingleLabelLeft = SetupSingleLeft + SetupBoxWidth + 60;
constexpr int SetupLabelHeight = 420; // two lines

// The button frame: five buttons in one row, evenly spaced.
constexpr int ButtonFrameTop = 6600;
constexpr int ButtonFrameWidth = 11172;
constexpr int ButtonFrameHeight = 612;
constexpr int ButtonWidth = 1812;
constexpr int ButtonHeight = 252;

QByteArray indexed(const char *name, int i)
{
    return QByteArray(name) + '_' + QByteArray::number(i);
}

} // namespace

Form4::Form4()
    : QWidget(nullptr, SizeableWindowFlags)
{
    setUpWindow(this, "Form4", QStringLiteral("Display controller register values"),
                twipsSize(ClientWidth, ClientHeight), WindowBorder::Sizeable);
    buildControllerFrames();
    buildColourFrame();
    buildSetupFrame();
    buildButtons();
    centreOnScreen(this);
}

void Form4::buildControllerFrames()
{
    for (size_t f = 0; f < controllerFrames.size(); ++f) {
        QGroupBox *frameBox = frame(
            this, indexed("controllerFrame", int(f)).constData(),
            QStringLiteral("Display Set-up Registers"),
            twipsRect(ControllerFrameLefts[f], 0, ControllerFrameWidth, ControllerFrameHeight));
        controllerFrames[f] = frameBox;
        for (int row = 0; row < ControllerRows; ++row) {
            const int i = int(f) * ControllerRows + row;
            const int top = ControllerFirstTop + row * RowPitch;
            Text1[size_t(i)] =
                textBox(frameBox, indexed("Text1", i).constData(), QString(),
                        twipsRect(Margin, top, ControllerBoxWidth, ControllerBoxHeight),
                        registerName(ControllerFirst + i));
            controllerLabels[size_t(i)] =
                label(frameBox, indexed("Label1", i).constData(), controllerLabel(i),
                      twipsRect(ControllerLabelLeft, top + LabelDrop,
                                ControllerFrameWidth - ControllerLabelLeft - 60, LabelHeight));
        }
    }
}

void Form4::buildColourFrame()
{
    colourFrame = frame(this, "colourFrame", QStringLiteral("Colour Look Up Table"),
                        twipsRect(ColourFrameLeft, 0, ColourFrameWidth, ColourFrameHeight));
    const std::array<const char *, 3> headings{"Red", "Green", "Blue"};
    const std::array<const char *, 3> headingNames{"redHeading", "greenHeading", "blueHeading"};
    for (size_t k = 0; k < headings.size(); ++k) {
        const int left = ComponentLefts[k] + ColourBoxWidth / 2 - HeadingWidth / 2;
        QLabel *heading = label(colourFrame, headingNames[k], QLatin1String(headings[k]),
                                twipsRect(left, HeadingTop, HeadingWidth, LabelHeight),
                                Qt::AlignHCenter, boldFont());
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, QColor(HeadingColours[k]));
        heading->setPalette(palette);
        colourHeadings[k] = heading;
    }

    for (int c = 0; c < ColourCount; ++c) {
        const int top = ColourFirstTop + c * RowPitch;
        colourLabels[size_t(c)] =
            label(colourFrame, indexed("Label2", c).constData(), colourLabel(c),
                  twipsRect(Margin, top + LabelDrop, ColourLabelWidth, LabelHeight));
        for (int component = 0; component < 3; ++component) {
            const int k = 3 * c + component;
            const int left = ComponentLefts[size_t(component)];
            const QString name = registerName(ColourFirst + k);
            Text2[size_t(k)] = textBox(colourFrame, indexed("Text2", k).constData(), QString(),
                                       twipsRect(left, top, ColourBoxWidth, ColourBoxHeight), name);
            // Made right after its box, so Tab goes from the box to its bar.
            QScrollBar *bar =
                smallScrollBar(colourFrame, indexed("HScroll1", k).constData(),
                               twipsRect(left, top + BarTop, ColourBoxWidth, BarHeight),
                               ColourBarMax, ColourBarStep, name);
            // A drag changes the value once, when the thumb is let go.
            bar->setTracking(false);
            connect(bar, &QScrollBar::valueChanged, this,
                    [this, k](int value) { barChanged(k, value); });
            HScroll1[size_t(k)] = bar;
        }
        Shape1[size_t(c)] =
            place(new Swatch(colourFrame, Swatch::Shape::RoundedRectangle, colourLabel(c)),
                  indexed("Shape1", c).constData(),
                  twipsRect(SwatchLeft, top + SwatchTop, SwatchWidth, SwatchHeight), defaultFont());
    }
}

void Form4::buildSetupFrame()
{
    setupFrame = frame(this, "setupFrame", QStringLiteral("TAVIK Set-up registers"),
                       twipsRect(Margin, SetupFrameTop, SetupFrameWidth, SetupFrameHeight));
    const auto setupBox = [this](int index, int left, int top) {
        const int i = index - SetupFirst;
        Text3[size_t(i)] =
            textBox(setupFrame, indexed("Text3", i).constData(), QString(),
                    twipsRect(left, top, SetupBoxWidth, SetupBoxHeight), registerName(index));
    };
    for (size_t r = 0; r < SetupRows.size(); ++r) {
        const SetupRow &row = SetupRows[r];
        const int top = SetupFirstTop + int(r % 3) * SetupRowPitch;
        int labelLeft = 0;
        int labelRight = 0;
        if (row.high >= 0) {
            setupBox(row.high, SetupHighLeft, top);
            setupBox(row.low, SetupLowLeft, top);
            labelLeft = SetupPairLabelLeft;
            labelRight = SetupRightHalf;
        } else {
            setupBox(row.low, SetupSingleLeft, top);
            labelLeft = SetupSingleLabelLeft;
            labelRight = SetupFrameWidth - Margin;
        }
        setupLabels[r] =
            label(setupFrame, indexed("Label3", int(r)).constData(), QLatin1String(row.label),
                  twipsRect(labelLeft, top + LabelDrop, labelRight - labelLeft, SetupLabelHeight));
    }
}

void Form4::buildButtons()
{
    buttonFrame = frame(this, "buttonFrame", QString(),
                        twipsRect(Margin, ButtonFrameTop, ButtonFrameWidth, ButtonFrameHeight));
    const std::array<const char *, 5> captions{"Set-up Slide Show", "File", "Read from TAVIK",
                                               "Write to TAVIK", "Initialise TAVIK"};
    const std::array<QPushButton **, 5> buttons{&Command1, &Command2, &Command3, &Command4,
                                                &Command5};
    const int count = int(captions.size());
    const int gap = (ButtonFrameWidth - count * ButtonWidth) / (count + 1);
    const int top = (ButtonFrameHeight - ButtonHeight) / 2;
    for (int i = 0; i < count; ++i) {
        *buttons[size_t(i)] =
            button(buttonFrame, QByteArray("Command" + QByteArray::number(i + 1)).constData(),
                   QLatin1String(captions[size_t(i)]),
                   twipsRect(gap + i * (ButtonWidth + gap), top, ButtonWidth, ButtonHeight));
    }
}

QLineEdit *Form4::box(int index) const
{
    if (index < ColourFirst)
        return Text1.at(size_t(index - ControllerFirst));
    if (index < SetupFirst)
        return Text2.at(size_t(index - ColourFirst));
    return Text3.at(size_t(index - SetupFirst));
}

void Form4::barChanged(int k, int value)
{
    if (!m_keepBoxText)
        Text2[size_t(k)]->setText(registerText(quint8(value)));
    recolour(k / 3);
}

void Form4::moveBar(int k, const BarMove &move)
{
    QScrollBar *bar = HScroll1.at(size_t(k));
    if (bar->value() == move.bar)
        return;
    m_keepBoxText = !move.rewriteBox;
    bar->setValue(move.bar);
    m_keepBoxText = false;
}

void Form4::recolour(int c)
{
    const auto intensity = [this, c](int component) {
        return swatchIntensity(Text2[size_t(3 * c + component)]->text());
    };
    Shape1.at(size_t(c))->setColour(QColor(intensity(0), intensity(1), intensity(2)));
}

void Form4::recolourAll()
{
    for (int c = 0; c < ColourCount; ++c)
        recolour(c);
}

void Form4::closeEvent(QCloseEvent *event)
{
    event->accept();
    Q_EMIT closing();
}

} // namespace tavik
