// The character window: opening and reopening, its controls and what the commands read, the busy
// marks, the swatches from the register window's colour boxes, and its layout.

#include "kit/busymark.h"
#include "kit/swatch.h"
#include "kit/twips.h"
#include "link/protocol.h"
#include "linkfixture.h"
#include "registers/form4.h"
#include "registers/plainregisterboxes.h"
#include "regwindowfixture.h"
#include "text/form5.h"
#include "texts.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <functional>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The main window after a search that found the module, and its character window.
struct CharacterWindow : RegisterWindowFixture {
    // "Character set" clicked; the character window it opened, if any.
    Form5 *characterSet()
    {
        QTest::mouseClick(control<QPushButton>(*form1, "Command5"), Qt::LeftButton);
        return form5();
    }
    Form5 *form5() const
    {
        return qobject_cast<Form5 *>(form1->otherWindow(Form1::OtherWindow::Form5));
    }
};

// Presses a spinner's up arrow (which raises its value) n times, or its down arrow for n < 0.
void arrow(QScrollBar *spinner, int n)
{
    for (int i = 0; i < qAbs(n); ++i)
        spinner->triggerAction(n > 0 ? QAbstractSlider::SliderSingleStepSub
                                     : QAbstractSlider::SliderSingleStepAdd);
}

const QByteArray PositionAtOpening = hex("02 00 19 00 00 03 03");

using Setup = std::function<void(Form5 &)>;

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestForm5 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingSendsPositionThenShows();
    void openingFailureShowsMessageFirst();
    void secondClickBringsItUpUnchanged();
    void closingAndReopeningStartsAfresh();
    void spinners_data();
    void spinners();
    void commands_data();
    void commands();
    void failureThenNewClickStartsAgain();
    void busyButtonIgnoresClick();
    void closedDuringSendGoesAfterwards();
    void spinnerChangeLoadsRegisterWindowOnce();
    void swatchReadsColourBoxes();
    void layout_data();
    void layout();
};

void TestForm5::openingSendsPositionThenShows()
{
    CharacterWindow w;
    w.module->faults.delayMs = 30;
    bool watched = false;
    QTimer::singleShot(15ms, [&] {
        Form5 *f = w.form5();
        QVERIFY(f);
        QVERIFY(!f->isVisible());
        QVERIFY(BusyMark::isMarked(f->Command3));
        watched = true;
    });
    Form5 *f = w.characterSet();
    QVERIFY(watched);
    QVERIFY(f);
    QVERIFY(f->isVisible());
    QVERIFY(w.messages.isEmpty());
    // One position frame without the lead pair; nothing read from the register window.
    QCOMPARE(w.line->wire(), PositionAtOpening);
    QVERIFY(!w.form4());
    QVERIFY(!BusyMark::isMarked(f->Command3));
    QVERIFY(w.m.link.portOpen());

    QCOMPARE(f->windowTitle(), texts::CharacterTitle);
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(f->Text2->text(), texts::BoxAtOpening);
    QCOMPARE(f->Text3->text(), texts::BoxAtOpening);
    QCOMPARE(f->Text4->text(), texts::BoxAtOpening);
    QCOMPARE(f->Text5->toPlainText(), QString());
    QCOMPARE(f->attribute().foreground, 15);
    QCOMPARE(f->attribute().background, 0);
    QCOMPARE(f->attribute().size, 0);
    QVERIFY(f->Option1->isChecked());
    QCOMPARE(f->column(), 0);
    QCOMPARE(f->row(), 0);
    QCOMPARE(f->Shape1->colour(), QColor(Qt::black));
    QCOMPARE(f->Shape2->colour(), QColor(Qt::black));
}

void TestForm5::openingFailureShowsMessageFirst()
{
    CharacterWindow w;
    w.module->faults.nakAt = 1;
    bool shownAtMessage = true;
    setMessageBoxFunction([&](QWidget *, const QString &text) {
        w.messages.append(text);
        shownAtMessage = w.form5() && w.form5()->isVisible();
    });
    Form5 *f = w.characterSet();
    QCOMPARE(w.messages, QStringList{texts::NoAck});
    QVERIFY(!shownAtMessage);
    QVERIFY(f && f->isVisible());
}

void TestForm5::secondClickBringsItUpUnchanged()
{
    CharacterWindow w;
    Form5 *f = w.characterSet();
    arrow(f->VScroll3, 7);
    f->Text5->setPlainText(QStringLiteral("kept"));
    f->hide();
    QCOMPARE(w.characterSet(), f);
    QVERIFY(f->isVisible());
    QCOMPARE(f->column(), 7);
    QCOMPARE(f->Text5->toPlainText(), QStringLiteral("kept"));
    QCOMPARE(w.line->wire(), PositionAtOpening);
}

void TestForm5::closingAndReopeningStartsAfresh()
{
    CharacterWindow w;
    QPointer<Form5> first = w.characterSet();
    arrow(first->VScroll2, 4);
    arrow(first->VScroll4, 9);
    first->Option2->setChecked(true);
    first->close();
    w.settle();
    QVERIFY(!first);
    w.line->clearWire();

    Form5 *second = w.characterSet();
    QVERIFY(second && second->isVisible());
    QCOMPARE(second->Text2->text(), texts::BoxAtOpening);
    QCOMPARE(second->Text4->text(), texts::BoxAtOpening);
    QCOMPARE(second->attribute().background, 0);
    QCOMPARE(second->row(), 0);
    QVERIFY(second->Option1->isChecked());
    QCOMPARE(w.line->wire(), PositionAtOpening);

    // The main window's closing closes it too.
    QPointer<Form5> open = second;
    w.form1->close();
    QVERIFY(!open || open->isClosed());
}

void TestForm5::spinners_data()
{
    QTest::addColumn<QString>("spinner");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("max");

    QTest::newRow("X") << "VScroll3"
                       << "Text3" << 0 << MaxTextColumn;
    QTest::newRow("Y") << "VScroll4"
                       << "Text4" << 0 << MaxTextRow;
    QTest::newRow("background") << "VScroll2"
                                << "Text2" << 0 << MaxTextColour;
}

// Up raises by one, a click in the track above the thumb too, and each stops at its ends; the
// box shows one blank and the value.
void TestForm5::spinners()
{
    QFETCH(QString, spinner);
    QFETCH(QString, box);
    QFETCH(int, start);
    QFETCH(int, max);

    CharacterWindow w;
    Form5 *f = w.characterSet();
    auto *bar = f->findChild<QScrollBar *>(spinner);
    auto *text = f->findChild<QLineEdit *>(box);
    QVERIFY(bar && text);
    arrow(bar, 1);
    QCOMPARE(text->text(), QStringLiteral(" %1").arg(start + 1));
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(text->text(), QStringLiteral(" %1").arg(start + 2));
    arrow(bar, max + 5);
    QCOMPARE(text->text(), QStringLiteral(" %1").arg(max));
    arrow(bar, -(max + 5));
    QCOMPARE(text->text(), QStringLiteral(" 0"));
}

void TestForm5::commands_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("wire"); // after the opening's position frame

    QTest::newRow("Set Attribute: 8x16, 15, 0")
        << Setup([](Form5 &f) { f.Option2->setChecked(true); }) << "Command1"
        << hex("02 00 1a 01 0f 00 03 03");
    QTest::newRow("Set Attribute: colours from the spinners") << Setup([](Form5 &f) {
        arrow(f.VScroll1, -12);
        arrow(f.VScroll2, 9);
    }) << "Command1" << hex("02 00 1a 00 03 00 09 03 03");
    QTest::newRow("Set X/Y Position: X 3 escaped") << Setup([](Form5 &f) {
        arrow(f.VScroll3, 3);
        arrow(f.VScroll4, 60);
    }) << "Command3" << hex("02 00 19 03 00 3c 03 03");
    QTest::newRow("Set X/Y Position: the spinner, not the typed box") << Setup([](Form5 &f) {
        f.Text3->setText(QStringLiteral("40"));
        f.Text4->setText(QStringLiteral("12"));
    }) << "Command3" << hex("02 00 19 00 00 03 03");
    QTest::newRow("Send Text: empty")
        << Setup([](Form5 &) {}) << "Command5" << hex("03 03 02 00 18 03 03");
    QTest::newRow("Send Text: AB, a line break, C")
        << Setup([](Form5 &f) { f.Text5->setPlainText(QStringLiteral("AB\nC")); }) << "Command5"
        << hex("03 03 02 00 18 41 42 0d 0a 43 03 03");
    QByteArray characterSet;
    for (int c = FirstCharacterSetCode; c <= LastCharacterSetCode; ++c)
        characterSet.append(char(c));
    QTest::newRow("Display Character Set") << Setup([](Form5 &) {}) << "Command2"
                                           << hex("03 03 02 00 18") + characterSet + hex("03 03");
    QTest::newRow("Clear Display") << Setup([](Form5 &) {}) << "Command6" << hex("02 00 1b 03 03");
    QTest::newRow("Clear Text: nothing sent")
        << Setup([](Form5 &f) { f.Text5->setPlainText(QStringLiteral("gone")); }) << "Command4"
        << QByteArray();
}

void TestForm5::commands()
{
    QFETCH(Setup, setup);
    QFETCH(QString, button);
    QFETCH(QByteArray, wire);

    CharacterWindow w;
    Form5 *f = w.characterSet();
    setup(*f);
    w.line->clearWire();
    QTest::mouseClick(f->findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('\n')));
    QCOMPARE(w.line->wire(), wire);
    if (button == QLatin1String("Command4"))
        QCOMPARE(f->Text5->toPlainText(), QString());
}

void TestForm5::failureThenNewClickStartsAgain()
{
    CharacterWindow w;
    Form5 *f = w.characterSet();
    f->Text5->setPlainText(QStringLiteral("ABCDEFG"));
    w.module->faults.nakAt = 1 + 5; // the opening's ACK, then the fifth character's DC4
    w.line->clearWire();
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    QCOMPARE(w.messages, QStringList{texts::NoDc4CharacterMode});
    QCOMPARE(w.line->wire(), hex("03 03 02 00 18 41 42 43 44 45"));
    QVERIFY(!BusyMark::isMarked(f->Command5));
    QCOMPARE(f->Text5->toPlainText(), QStringLiteral("ABCDEFG"));

    // How the module takes the lead pair that ends the frame left open is its own business; a
    // fresh module shows what the host sends.
    sim::ModuleModel &fresh = w.line->attachModule(1);
    w.messages.clear();
    w.line->clearWire();
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    QVERIFY(w.messages.isEmpty());
    QCOMPARE(w.line->wire(), hex("03 03 02 00 18 41 42 43 44 45 46 47 03 03"));
    QCOMPARE(fresh.text().codes, QByteArray("ABCDEFG"));
}

// While "Send Text" runs, a second click on it is ignored, another command is refused by the one
// exchange rule, and edits of the text area do not change what goes out.
void TestForm5::busyButtonIgnoresClick()
{
    CharacterWindow w;
    Form5 *f = w.characterSet();
    f->Text5->setPlainText(QStringLiteral("ABCDEF"));
    w.module->faults.delayMs = 10;
    w.line->clearWire();
    int refusals = 0;
    connect(w.form1.get(), &Form1::exchangeRefused, [&] { ++refusals; });
    bool clicked = false;
    QTimer::singleShot(25ms, [&] {
        QVERIFY(BusyMark::isMarked(f->Command5));
        QTest::mouseClick(f->Command5, Qt::LeftButton);
        QCOMPARE(refusals, 0);
        QTest::mouseClick(f->Command6, Qt::LeftButton);
        QCOMPARE(refusals, 1);
        f->Text5->setPlainText(QStringLiteral("XY"));
        clicked = true;
    });
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    QVERIFY(clicked);
    QVERIFY(w.messages.isEmpty());
    QCOMPARE(w.line->wire(), hex("03 03 02 00 18 41 42 43 44 45 46 03 03"));
    QCOMPARE(w.module->text().codes, QByteArray("ABCDEF"));
    QVERIFY(!BusyMark::isMarked(f->Command5));
}

void TestForm5::closedDuringSendGoesAfterwards()
{
    CharacterWindow w;
    QPointer<Form5> f = w.characterSet();
    f->Text5->setPlainText(QStringLiteral("ABCDEF"));
    w.module->faults.delayMs = 10;
    QTimer::singleShot(25ms, [&] {
        f->close();
        w.settle();
        QVERIFY(f); // its command still runs
        QVERIFY(!f->isVisible());
    });
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    QCOMPARE(w.module->text().codes, QByteArray("ABCDEF"));
    w.settle();
    QVERIFY(!f);
    // The next "Character set" opens a new window.
    QVERIFY(w.characterSet());
}

void TestForm5::spinnerChangeLoadsRegisterWindowOnce()
{
    CharacterWindow w;
    // Colour 14 is registers 66..68, colour 13 registers 63..65.
    w.module->reg(66) = 0x10;
    w.module->reg(67) = 0x80;
    w.module->reg(68) = 0xF0;
    w.module->reg(63) = 0x20;
    w.module->reg(64) = 0;
    w.module->reg(65) = 0;
    Form5 *f = w.characterSet();
    QVERIFY(!w.form4());

    arrow(f->VScroll1, -1);
    QCOMPARE(f->Text1->text(), QStringLiteral(" 14"));
    const int reads = w.frames(CMD_READREGS);
    QVERIFY(reads > 0);
    QVERIFY(w.form4());
    QVERIFY(!w.form4()->isVisible());
    QCOMPARE(f->Shape1->colour(), QColor(0x10, 0x80, 0xF0));

    arrow(f->VScroll1, -1);
    QCOMPARE(f->Text1->text(), QStringLiteral(" 13"));
    QCOMPARE(f->Shape1->colour(), QColor(0x20, 0, 0));
    arrow(f->VScroll2, 14);
    QCOMPARE(f->Shape2->colour(), QColor(0x10, 0x80, 0xF0));
    QCOMPARE(w.frames(CMD_READREGS), reads);
    QVERIFY(w.messages.isEmpty());
}

// Each colour box is read as "&H" and its text by the leading-number rule; above FF gives 255.
void TestForm5::swatchReadsColourBoxes()
{
    MainWindowFixture w;
    PlainRegisterBoxes boxes;
    int reached = 0;
    Form5 f(w.m.link, [&]() -> RegisterBoxes & {
        ++reached;
        return boxes;
    });
    boxes.texts[27] = QStringLiteral("F0"); // colour 1: registers 27, 28, 29
    boxes.texts[28] = QStringLiteral("1FF");
    boxes.texts[29] = QStringLiteral("x7");
    boxes.texts[24] = QStringLiteral("8 0"); // colour 0: blanks inside are ignored
    boxes.texts[25] = QStringLiteral("0c");
    QCOMPARE(reached, 0);

    arrow(f.VScroll2, 1);
    QCOMPARE(f.Text2->text(), QStringLiteral(" 1"));
    QCOMPARE(f.Shape2->colour(), QColor(240, 255, 0));
    QCOMPARE(f.Shape1->colour(), QColor(Qt::black));
    arrow(f.VScroll2, -1);
    QCOMPARE(f.Shape2->colour(), QColor(0x80, 0x0C, 0));
    QCOMPARE(reached, 2);
}

void TestForm5::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");

    const QString attribute = QStringLiteral("attributeFrame");
    const QString position = QStringLiteral("positionFrame");
    const QString characters = QStringLiteral("characterSetFrame");
    auto row = [](const char *name, const QString &parent, int l, int t, int w, int h,
                  const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << parent << twipsRect(l, t, w, h) << text;
    };
    row("attributeFrame", "Form5", 240, 120, 2352, 2112, texts::AttributeFrame);
    row("Text1", attribute, 120, 348, 372, 288, "");
    row("VScroll1", attribute, 600, 360, 252, 288, "");
    row("Shape1", attribute, 960, 372, 252, 288, "");
    row("Label1", attribute, 1320, 300, 732, 372, texts::ForegroundLabel);
    row("Text2", attribute, 120, 780, 372, 288, texts::BoxAtOpening);
    row("VScroll2", attribute, 600, 780, 252, 288, "");
    row("Shape2", attribute, 960, 780, 252, 288, "");
    row("Label2", attribute, 1320, 780, 912, 372, texts::BackgroundLabel);
    row("Option1", attribute, 180, 1320, 1032, 192, texts::Size8x8);
    row("Option2", attribute, 180, 1680, 1092, 252, texts::Size8x16);
    row("Command1", attribute, 1380, 1500, 852, 492, texts::SetAttribute);
    row("positionFrame", "Form5", 240, 2340, 2352, 2112, texts::PositionFrame);
    row("Text3", position, 180, 360, 372, 288, texts::BoxAtOpening);
    row("VScroll3", position, 660, 360, 252, 288, "");
    row("Label3", position, 1020, 420, 1272, 252, texts::XLabel);
    row("Text4", position, 180, 840, 372, 288, texts::BoxAtOpening);
    row("VScroll4", position, 660, 840, 252, 288, "");
    row("Label4", position, 1020, 900, 1212, 192, texts::YLabel);
    row("Label5", position, 120, 1260, 1152, 792, texts::PositionNote);
    row("Command3", position, 1380, 1500, 852, 492, texts::SetPosition);
    row("characterSetFrame", "Form5", 2940, 120, 1752, 4332, texts::CharacterSetFrame);
    row("Command2", characters, 240, 300, 1272, 612, texts::DisplayCharacterSet);
    row("Text5", characters, 60, 1440, 1632, 1212, "");
    row("Command4", characters, 240, 2820, 1272, 312, texts::ClearText);
    row("Command5", characters, 240, 3300, 1272, 312, texts::SendText);
    row("Command6", characters, 240, 3780, 1272, 312, texts::ClearDisplay);
}

void TestForm5::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);

    MainWindowFixture w;
    PlainRegisterBoxes boxes;
    Form5 f(w.m.link, [&]() -> RegisterBoxes & { return boxes; });
    QCOMPARE(f.size(), twipsSize(4980, 4620));
    auto *control = f.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(shownText(control), text);
    // Only the frame captions are bold.
    QCOMPARE(control->font().bold(), qobject_cast<QGroupBox *>(control) != nullptr);
    if (name == QLatin1String("Label5"))
        QVERIFY(static_cast<QLabel *>(control)->wordWrap());
}

QTEST_MAIN(TestForm5)
#include "tst_form5.moc"
