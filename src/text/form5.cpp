#include "text/form5.h"

#include "kit/controls.h"
#include "kit/swatch.h"
#include "kit/twips.h"
#include "kit/uifonts.h"
#include "kit/widgetreporter.h"
#include "kit/windowuse.h"
#include "registers/registerboxes.h"
#include "registers/registermap.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <array>

namespace tavik {

namespace {

// Client area of the window, in twips.
constexpr int ClientWidth = 4980;
constexpr int ClientHeight = 4620;

// What the boxes show before their spinner first changes.
const QString BoxAtOpening = QStringLiteral("  0");

QString spinnerText(int value)
{
    return QStringLiteral(" ") + QString::number(value);
}

} // namespace

Form5::Form5(Link &link, RegisterBoxesSource registerBoxes)
    : QWidget(nullptr, SizeableWindowFlags)
    , m_link(link)
    , m_registerBoxes(std::move(registerBoxes))
{
    setUpWindow(this, "Form5", QStringLiteral("TAVIK Character set"),
                twipsSize(ClientWidth, ClientHeight), WindowBorder::Sizeable);
    buildControls();
    centreOnScreen(this);
}

void Form5::buildControls()
{
    attributeFrame = frame(this, "attributeFrame", QStringLiteral("Character Attribute"),
                           twipsRect(240, 120, 2352, 2112));
    // Each box and its spinner are read by the label beside them; the spinner is made right after
    // its box, so Tab goes from the box to the spinner.
    const QString foreground = QStringLiteral("Forground Colour");
    const QString background = QStringLiteral("Background Colour");
    const QString column = QStringLiteral("X  Characters");
    const QString row = QStringLiteral("Y  Characters");
    Text1 = textBox(attributeFrame, "Text1", QString(), twipsRect(120, 348, 372, 288), foreground);
    VScroll1 = spinner(attributeFrame, "VScroll1", twipsRect(600, 360, 252, 288), MaxTextColour,
                       MaxTextColour, foreground);
    Shape1 = place(new Swatch(attributeFrame, Swatch::Shape::Oval, foreground), "Shape1",
                   twipsRect(960, 372, 252, 288), defaultFont());
    Label1 = label(attributeFrame, "Label1", foreground, twipsRect(1320, 300, 732, 372));
    Text2 =
        textBox(attributeFrame, "Text2", BoxAtOpening, twipsRect(120, 780, 372, 288), background);
    VScroll2 = spinner(attributeFrame, "VScroll2", twipsRect(600, 780, 252, 288), MaxTextColour, 0,
                       background);
    Shape2 = place(new Swatch(attributeFrame, Swatch::Shape::Oval, background), "Shape2",
                   twipsRect(960, 780, 252, 288), defaultFont());
    Label2 = label(attributeFrame, "Label2", background, twipsRect(1320, 780, 912, 372));
    Option1 = place(new QRadioButton(QStringLiteral("Size 8x8"), attributeFrame), "Option1",
                    twipsRect(180, 1320, 1032, 192), defaultFont());
    Option2 = place(new QRadioButton(QStringLiteral("Size 8x16"), attributeFrame), "Option2",
                    twipsRect(180, 1680, 1092, 252), defaultFont());
    Option1->setChecked(true);
    Command1 = button(attributeFrame, "Command1", QStringLiteral("Set Attribute"),
                      twipsRect(1380, 1500, 852, 492));

    positionFrame = frame(this, "positionFrame", QStringLiteral("Writing Position"),
                          twipsRect(240, 2340, 2352, 2112));
    Text3 = textBox(positionFrame, "Text3", BoxAtOpening, twipsRect(180, 360, 372, 288), column);
    VScroll3 =
        spinner(positionFrame, "VScroll3", twipsRect(660, 360, 252, 288), MaxTextColumn, 0, column);
    Label3 = label(positionFrame, "Label3", column, twipsRect(1020, 420, 1272, 252));
    Text4 = textBox(positionFrame, "Text4", BoxAtOpening, twipsRect(180, 840, 372, 288), row);
    VScroll4 =
        spinner(positionFrame, "VScroll4", twipsRect(660, 840, 252, 288), MaxTextRow, 0, row);
    Label4 = label(positionFrame, "Label4", row, twipsRect(1020, 900, 1212, 192));
    Label5 = label(positionFrame, "Label5",
                   QStringLiteral("Character position in 8x8 size.      0/0=Top left"),
                   twipsRect(120, 1260, 1152, 792));
    Command3 = button(positionFrame, "Command3", QStringLiteral("Set X/Y Position"),
                      twipsRect(1380, 1500, 852, 492));

    characterSetFrame = frame(this, "characterSetFrame", QStringLiteral("Character Set"),
                              twipsRect(2940, 120, 1752, 4332));
    Command2 = button(characterSetFrame, "Command2", QStringLiteral("Display Character Set"),
                      twipsRect(240, 300, 1272, 612));
    Text5 = place(new QPlainTextEdit(characterSetFrame), "Text5", twipsRect(60, 1440, 1632, 1212),
                  defaultFont());
    Text5->setAccessibleName(QStringLiteral("Text to send"));
    // Tab goes on to the next control, as it does from every other box, instead of typing a tab.
    Text5->setTabChangesFocus(true);
    Command4 = button(characterSetFrame, "Command4", QStringLiteral("Clear Text"),
                      twipsRect(240, 2820, 1272, 312));
    Command5 = button(characterSetFrame, "Command5", QStringLiteral("Send Text"),
                      twipsRect(240, 3300, 1272, 312));
    Command6 = button(characterSetFrame, "Command6", QStringLiteral("Clear Display"),
                      twipsRect(240, 3780, 1272, 312));

    // Apart from the frame captions, this window is set in the default font.
    for (QPushButton *b : {Command1, Command2, Command3, Command4, Command5, Command6})
        b->setFont(defaultFont());

    connect(VScroll1, &QScrollBar::valueChanged, this,
            [this] { colourChanged(VScroll1, Text1, Shape1); });
    connect(VScroll2, &QScrollBar::valueChanged, this,
            [this] { colourChanged(VScroll2, Text2, Shape2); });
    connect(VScroll3, &QScrollBar::valueChanged, this,
            [this](int value) { Text3->setText(spinnerText(-value)); });
    connect(VScroll4, &QScrollBar::valueChanged, this,
            [this](int value) { Text4->setText(spinnerText(-value)); });
    connect(Command1, &QPushButton::clicked, this, &Form5::sendAttribute);
    connect(Command2, &QPushButton::clicked, this, &Form5::sendCharacterSet);
    connect(Command3, &QPushButton::clicked, this, &Form5::sendPosition);
    connect(Command4, &QPushButton::clicked, this, &Form5::clearText);
    connect(Command5, &QPushButton::clicked, this, &Form5::sendText);
    connect(Command6, &QPushButton::clicked, this, &Form5::clearDisplay);
}

void Form5::open()
{
    sendPosition();
    if (m_closed)
        return;
    show();
}

TextAttribute Form5::attribute() const
{
    return TextAttribute{Option2->isChecked() ? 1 : 0, spinnerValue(VScroll1),
                         spinnerValue(VScroll2)};
}

int Form5::column() const
{
    return spinnerValue(VScroll3);
}

int Form5::row() const
{
    return spinnerValue(VScroll4);
}

void Form5::run(QPushButton *button, const std::function<Outcome(Link &, Reporter &)> &command)
{
    WindowUse use(this, button);
    if (!use)
        return; // this button's command is still running
    WidgetReporter report(this);
    command(m_link, report);
}

void Form5::sendAttribute()
{
    run(Command1,
        [a = attribute()](Link &link, Reporter &report) { return setattribute(link, a, report); });
}

void Form5::sendCharacterSet()
{
    run(Command2, displaycharset);
}

void Form5::sendPosition()
{
    run(Command3, [x = column(), y = row()](Link &link, Reporter &report) {
        return setposition(link, x, y, report);
    });
}

void Form5::clearText()
{
    Text5->clear();
}

void Form5::sendText()
{
    // Taken once, at the click: edits made while the codes go out do not change what is sent.
    run(Command5, [text = Text5->toPlainText()](Link &link, Reporter &report) {
        return sendtext(link, text, report);
    });
}

void Form5::clearDisplay()
{
    run(Command6, cleardisplay);
}

void Form5::colourChanged(QScrollBar *spinner, QLineEdit *box, Swatch *swatch)
{
    WindowUse use(this);
    box->setText(spinnerText(spinnerValue(spinner)));
    // The first reach of a box may load the register window, whose read lets events run: the
    // spinner can move again meanwhile, and each move recolours the swatch in turn, this one
    // last. So the swatch takes the colour the spinner stands at once the boxes are there.
    RegisterBoxes &boxes = m_registerBoxes();
    boxes.text(ColourFirst);
    swatch->setColour(tableColour(boxes, spinnerValue(spinner)));
}

QColor Form5::tableColour(RegisterBoxes &boxes, int colour)
{
    std::array<int, 3> rgb{};
    for (int k = 0; k < 3; ++k)
        rgb[size_t(k)] = swatchIntensity(boxes.text(ColourFirst + 3 * colour + k));
    return QColor(rgb[0], rgb[1], rgb[2]);
}

void Form5::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    WindowUse::unloadWhenIdle(this, [this] { deleteLater(); });
}

} // namespace tavik
