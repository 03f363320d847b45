// The register window and the slide-show window: loading and reading, showing, hiding and
// unloading, the colour bars and swatches, the busy marks, and their layout.

#include "kit/busymark.h"
#include "kit/twips.h"
#include "link/exchangesession.h"
#include "registers/registermap.h"
#include "regwindowfixture.h"
#include "texts.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The place and size of a control in twips, relative to its parent, as the pixels it was given.
QRect pixels(int left, int top, int width, int height)
{
    return twipsRect(left, top, width, height);
}

} // namespace

class TestRegisterWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modifyRegistersReadsOnce();
    void boxUseLoadsHiddenWithoutSecondRead();
    void modifyRegistersWhileAnotherExchangeRuns();
    void closingRegisterWindowUnloadsBoth();
    void slideShowCloseOnlyHides();
    void readShowsColoursOnBars_data();
    void readShowsColoursOnBars();
    void barsRewriteBoxesAndRecolour();
    void colourBarShowsThumb_data();
    void colourBarShowsThumb();
    void colourBarThumbDrags();
    void typingMovesNothing();
    void busyButtonIgnoresClicks();
    void slideShowToTheFront_data();
    void slideShowToTheFront();
    void mainWindowClosesUnderRunningRead();
    void layout_data();
    void layout();
    void textsSizesAndSettings();
};

// "Modify Registers" loads the window, which reads the module (four runs) before it shows; a
// second click shows the same window without reading; after the window was closed the next click
// loads and reads afresh.
void TestRegisterWindows::modifyRegistersReadsOnce()
{
    RegisterWindowFixture w;
    w.module->reg(5) = 0x3C;
    w.module->reg(100) = 0x7E;

    w.modifyRegisters();
    QPointer<Form4> first = w.form4();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(w.frames(CMD_READREGS), 4);
    QCOMPARE(first->Text1[5]->text(), QStringLiteral("3C"));
    // Filling the slide-show boxes loaded that window, hidden.
    QVERIFY(w.form7());
    QVERIFY(!w.form7()->isVisible());
    QCOMPARE(w.form7()->Text1[100 - SlideShowFirst]->text(), QStringLiteral("7E"));

    first->Text1[5]->setText(QStringLiteral("typed"));
    w.modifyRegisters();
    QCOMPARE(w.form4(), first.data());
    QCOMPARE(w.frames(CMD_READREGS), 4);
    QCOMPARE(first->Text1[5]->text(), QStringLiteral("typed"));

    first->close();
    w.settle();
    QVERIFY(!first);
    w.module->reg(5) = 0x11;
    w.modifyRegisters();
    QVERIFY(w.form4());
    QCOMPARE(w.frames(CMD_READREGS), 8);
    QCOMPARE(w.form4()->Text1[5]->text(), QStringLiteral("11"));
    QVERIFY(w.messages.isEmpty());
}

// Another window's use of a box (the character window reads the colour boxes) loads the register
// window hidden, which reads the module; "Modify Registers" then shows it without reading again.
void TestRegisterWindows::boxUseLoadsHiddenWithoutSecondRead()
{
    RegisterWindowFixture w;
    w.module->reg(24 + 3 * 2 + 1) = 0xA7;
    QCOMPARE(w.form1->registerBoxes().text(24 + 3 * 2 + 1), QStringLiteral("A0"));
    QVERIFY(w.form4());
    QVERIFY(!w.form4()->isVisible());
    QCOMPARE(w.frames(CMD_READREGS), 4);
    QCOMPARE(w.form4()->Shape1[2]->colour().green(), 0xA0);

    w.modifyRegisters();
    QVERIFY(w.form4()->isVisible());
    QCOMPARE(w.frames(CMD_READREGS), 4);
}

// "Modify Registers" while another window's exchange runs would load a window whose read is
// refused: it only beeps and leaves the window unloaded; afterwards it loads and reads. A loaded
// window is shown even then.
void TestRegisterWindows::modifyRegistersWhileAnotherExchangeRuns()
{
    RegisterWindowFixture w;
    QSignalSpy refusals(w.form1.get(), &Form1::exchangeRefused);
    {
        ExchangeSession other(w.m.link);
        QVERIFY(other.lock());
        w.modifyRegisters();
        QVERIFY(!w.form4());
        QCOMPARE(refusals.count(), 1);
    }
    w.modifyRegisters();
    QVERIFY(w.form4() && w.form4()->isVisible());
    QCOMPARE(w.frames(CMD_READREGS), 4);
    w.form4()->hide();
    ExchangeSession other(w.m.link);
    QVERIFY(other.lock());
    w.modifyRegisters();
    QVERIFY(w.form4()->isVisible());
    QCOMPARE(refusals.count(), 1);
}

// Closing the register window, by its close box or by the program, unloads the slide-show window
// with it, shown or hidden.
void TestRegisterWindows::closingRegisterWindowUnloadsBoth()
{
    RegisterWindowFixture w;
    w.modifyRegisters();
    QTest::mouseClick(w.form4()->Command1, Qt::LeftButton); // "Set-up Slide Show"
    QPointer<Form4> f4 = w.form4();
    QPointer<Form7> f7 = w.form7();
    QVERIFY(f7 && f7->isVisible());

    f4->close();
    QVERIFY(!f4->isVisible());
    QVERIFY(!f7->isVisible());
    QVERIFY(!w.form4() && !w.form7());
    w.settle();
    QVERIFY(!f4 && !f7);
}

// The user's close of the slide-show window only hides it; "Set-up Slide Show" shows the same
// window with the texts it had, typed ones included.
void TestRegisterWindows::slideShowCloseOnlyHides()
{
    RegisterWindowFixture w;
    w.module->reg(81) = 0x0A;
    w.modifyRegisters();
    QTest::mouseClick(w.form4()->Command1, Qt::LeftButton);
    QPointer<Form7> f7 = w.form7();
    QVERIFY(f7 && f7->isVisible());
    QCOMPARE(f7->Text1[0]->text(), QStringLiteral("A"));
    f7->Text1[42]->setText(QStringLiteral("zz"));

    f7->close();
    w.settle();
    QVERIFY(f7);
    QVERIFY(!f7->isVisible());

    QTest::mouseClick(w.form4()->Command1, Qt::LeftButton);
    QCOMPARE(w.form7(), f7.data());
    QVERIFY(f7->isVisible());
    QCOMPARE(f7->Text1[0]->text(), QStringLiteral("A"));
    QCOMPARE(f7->Text1[42]->text(), QStringLiteral("zz"));
    QCOMPARE(w.frames(CMD_READREGS), 4);
}

void TestRegisterWindows::readShowsColoursOnBars_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("bar");
    QTest::newRow("FF") << 0xFF << "F0" << 240;
    QTest::newRow("9C") << 0x9C << "90" << 144;
    QTest::newRow("0F") << 0x0F << "0" << 0;
}

// A colour value read from the module is cut to its high four bits; its bar stands at that value
// and the swatch takes it as its intensity.
void TestRegisterWindows::readShowsColoursOnBars()
{
    QFETCH(int, value);
    QFETCH(QString, shown);
    QFETCH(int, bar);
    RegisterWindowFixture w;
    // Colour 07: red the value, green 30, blue 0.
    w.module->reg(24 + 21) = quint8(value);
    w.module->reg(24 + 22) = 0x30;
    w.module->reg(24 + 23) = 0;
    w.modifyRegisters();
    Form4 *f = w.form4();
    QCOMPARE(f->Text2[21]->text(), shown);
    QCOMPARE(f->HScroll1[21]->value(), bar);
    QCOMPARE(f->Shape1[7]->colour(), QColor(bar, 0x30, 0));
}

// A bar's change, by arrow, track or a drag let go, rewrites its box in text form and recolours
// its row from the row's three boxes; a drag counts only when the thumb is let go.
void TestRegisterWindows::barsRewriteBoxesAndRecolour()
{
    RegisterWindowFixture w;
    w.modifyRegisters();
    Form4 *f = w.form4();
    // Colour 05: boxes 15, 16, 17.
    f->Text2[15]->setText(QStringLiteral("30"));
    f->Text2[17]->setText(QStringLiteral("a0"));

    const QColor colour4 = f->Shape1[4]->colour();
    f->HScroll1[16]->setValue(128);
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("80"));
    QCOMPARE(f->Shape1[5]->colour(), QColor(0x30, 0x80, 0xA0));

    f->HScroll1[16]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("90"));
    f->HScroll1[16]->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("80"));
    f->HScroll1[16]->setValue(240);
    f->HScroll1[16]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(f->HScroll1[16]->value(), 240);

    f->HScroll1[16]->setSliderDown(true);
    f->HScroll1[16]->setSliderPosition(123);
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("F0"));
    f->HScroll1[16]->setSliderDown(false);
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("7B"));
    QCOMPARE(f->Shape1[5]->colour(), QColor(0x30, 0x7B, 0xA0));
    // Only the row of the bar is recoloured.
    QCOMPARE(f->Shape1[4]->colour(), colour4);
}

void TestRegisterWindows::colourBarShowsThumb_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}

// A colour bar, 25 x 9 pixels, shows where it stands: drawn at 0, in the middle and at F0 it
// looks different each time, the change between 0 and F0 lying at the left end of the track for
// the one and at its right end for the other; the bar's two ends (its arrows) look the same at
// every value.
void TestRegisterWindows::colourBarShowsThumb()
{
    QFETCH(qreal, scale);
    Form4 f;
    QScrollBar *bar = f.HScroll1[0];
    QCOMPARE(bar->size(), QSize(25, 9));
    const auto drawn = [&](int value) {
        bar->setValue(value);
        QPixmap picture(bar->size() * scale);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::magenta);
        bar->render(&picture);
        return picture.toImage();
    };
    const QImage low = drawn(0);
    const QImage middle = drawn(128);
    const QImage high = drawn(240);
    QVERIFY(low != middle && middle != high && low != high);

    // The device pixel columns where the bar at 0 and at F0 differ.
    int first = low.width();
    int last = -1;
    for (int x = 0; x < low.width(); ++x) {
        for (int y = 0; y < low.height(); ++y) {
            if (low.pixel(x, y) != high.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    const int third = low.width() / 3;
    QVERIFY2(first > 0 && first < third, qPrintable(QString::number(first)));
    QVERIFY2(last > 2 * third && last < low.width() - 1, qPrintable(QString::number(last)));
}

// The thumb of a colour bar at F0, taken at the right end of the track and dragged to its left
// end, leaves the box alone while it moves and sets 0 when it is let go; the drag gave the bar
// the focus.
void TestRegisterWindows::colourBarThumbDrags()
{
    RegisterWindowFixture w;
    w.modifyRegisters();
    Form4 *f = w.form4();
    QScrollBar *bar = f->HScroll1[16];
    bar->setValue(240);
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("F0"));

    // An arrow takes at most half the bar's height.
    const int y = bar->height() / 2;
    const QPoint trackRight(bar->width() - (bar->height() + 1) / 2 - 1, y);
    const QPoint trackLeft((bar->height() + 1) / 2, y);
    QTest::mousePress(bar, Qt::LeftButton, {}, trackRight);
    QTest::mouseMove(bar, (trackRight + trackLeft) / 2);
    QTest::mouseMove(bar, trackLeft);
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("F0"));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, trackLeft);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("0"));
    QCOMPARE(f->focusWidget(), bar);

    // A click in the track beside the thumb moves the bar by 10, a click on an arrow too.
    QTest::mouseClick(bar, Qt::LeftButton, {}, trackRight);
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("10"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 1, y));
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("20"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(0, y));
    QCOMPARE(f->Text2[16]->text(), QStringLiteral("10"));
}

// Typing into a colour box moves neither its bar nor its swatch; the typed text is what the write
// sends, and the next bar move of the row colours the swatch with it.
void TestRegisterWindows::typingMovesNothing()
{
    RegisterWindowFixture w;
    w.modifyRegisters();
    Form4 *f = w.form4();
    const int bar = f->HScroll1[0]->value();
    const QColor before = f->Shape1[0]->colour();
    f->Text2[0]->clear();
    QTest::keyClicks(f->Text2[0], QStringLiteral("F0"));
    QCOMPARE(f->Text2[0]->text(), QStringLiteral("F0"));
    QCOMPARE(f->HScroll1[0]->value(), bar);
    QCOMPARE(f->Shape1[0]->colour(), before);

    QTest::mouseClick(f->Command4, Qt::LeftButton); // "Write to TAVIK"
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
    QCOMPARE(w.module->reg(24), quint8(0xF0));

    f->HScroll1[1]->setValue(16);
    QCOMPARE(f->Shape1[0]->colour().red(), 0xF0);
}

// While "Write to TAVIK" waits for the module its button carries the hourglass and a second click
// on it is ignored, before the program-wide one-exchange rule would even refuse it (with a beep);
// the mark is gone afterwards. The same holds for the other two buttons.
void TestRegisterWindows::busyButtonIgnoresClicks()
{
    RegisterWindowFixture w;
    w.form1->show(); // the long reply wait
    w.modifyRegisters();
    Form4 *f = w.form4();
    QSignalSpy refusals(w.form1.get(), &Form1::exchangeRefused);
    for (QPushButton *button : {f->Command3, f->Command4, f->Command5}) {
        // Slow enough replies for the exchange to be under way at the second click.
        w.module->faults.delayMs = button == f->Command5 ? 40 : 5;
        const int before = w.module->frames().size();
        bool checked = false;
        QTimer::singleShot(20ms, [&] {
            QVERIFY(BusyMark::isMarked(button));
            QCOMPARE(button->cursor().shape(), Qt::WaitCursor);
            QTest::mouseClick(button, Qt::LeftButton);
            checked = true;
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(checked);
        QVERIFY(!BusyMark::isMarked(button));
        const int runs = button == f->Command5 ? 1 : 4;
        QCOMPARE(w.module->frames().size() - before, runs);
    }
    QCOMPARE(refusals.count(), 0);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
}

void TestRegisterWindows::slideShowToTheFront_data()
{
    QTest::addColumn<int>("button"); // 3 read, 4 write, 5 initialise
    QTest::addColumn<int>("nakAt");  // 0: no fault
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("raised");
    QTest::newRow("read") << 3 << 0 << "" << true;
    QTest::newRow("failed read") << 3 << 25 << texts::CommError << true;
    QTest::newRow("write") << 4 << 0 << "" << true;
    QTest::newRow("failed write") << 4 << 1 << texts::NoDc4 << false;
    QTest::newRow("initialise") << 5 << 0 << "" << true;
    QTest::newRow("failed initialise") << 5 << 1 << texts::NoDc4 << false;
}

// "Read from TAVIK" brings the shown slide-show window to the front after a failed read too; a
// failed write or initialise does not.
void TestRegisterWindows::slideShowToTheFront()
{
    QFETCH(int, button);
    QFETCH(int, nakAt);
    QFETCH(QString, message);
    QFETCH(bool, raised);
    RegisterWindowFixture w;
    w.modifyRegisters();
    QTest::mouseClick(w.form4()->Command1, Qt::LeftButton);
    RaiseLog log(w.form7());
    // A fresh module, so the fault counts from this exchange's first reply.
    w.module = &w.line->attachModule(1);
    w.module->faults.nakAt = nakAt;

    QPushButton *buttons[] = {w.form4()->Command3, w.form4()->Command4, w.form4()->Command5};
    QTest::mouseClick(buttons[button - 3], Qt::LeftButton);
    QCOMPARE(w.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(log.raises > 0, raised);
    QVERIFY(w.form7()->isVisible());
}

// The main window closed while "Read from TAVIK" waits for the module: the read ends without a
// message, the register windows and the chooser go, and nothing touches them afterwards.
void TestRegisterWindows::mainWindowClosesUnderRunningRead()
{
    RegisterWindowFixture w;
    w.modifyRegisters();
    QTest::mouseClick(w.form4()->Command2, Qt::LeftButton); // "File"
    QPointer<Form4> f4 = w.form4();
    QPointer<Form6> f6 = w.form6();
    QPointer<Form7> f7 = w.form7();
    QVERIFY(f4 && f6 && f7);
    w.module->faults.delayMs = 20;
    QTimer::singleShot(40ms, w.form1.get(), [&] { w.form1->close(); });
    QTest::mouseClick(f4->Command3, Qt::LeftButton);
    QVERIFY(w.messages.isEmpty());
    QVERIFY(!w.m.link.portOpen());
    w.settle();
    QVERIFY(!f4 && !f6 && !f7);
    // A box used now reaches no window.
    QVERIFY(w.form1->registerBoxes().text(0).isEmpty());
    QVERIFY(!w.form4());
}

void TestRegisterWindows::layout_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");

    const auto row = [](const char *window, const char *control, const char *parent,
                        const QRect &place) {
        QTest::newRow(control) << window << control << parent << place;
    };
    row("Form4", "controllerFrame_0", "Form4", pixels(120, 0, 3492, 4692));
    row("Form4", "controllerFrame_1", "Form4", pixels(3840, 0, 3492, 4692));
    row("Form4", "colourFrame", "Form4", pixels(7440, 0, 3852, 6492));
    row("Form4", "setupFrame", "Form4", pixels(120, 4800, 7212, 1692));
    row("Form4", "buttonFrame", "Form4", pixels(120, 6600, 11172, 612));
    row("Form4", "Text1_0", "controllerFrame_0", pixels(120, 240, 435, 285));
    row("Form4", "Text1_11", "controllerFrame_0", pixels(120, 240 + 11 * 360, 435, 285));
    row("Form4", "Text1_12", "controllerFrame_1", pixels(120, 240, 435, 285));
    row("Form4", "Text1_23", "controllerFrame_1", pixels(120, 240 + 11 * 360, 435, 285));
    row("Form6", "Text1", "Form6", pixels(0, 0, 4215, 315));
    row("Form6", "File1", "Form6", pixels(0, 360, 2175, 1608));
    row("Form6", "Dir1", "Form6", pixels(2220, 360, 1995, 1152));
    row("Form6", "Drive1", "Form6", pixels(2220, 1620, 1995, 288));
    row("Form6", "Command1", "Form6", pixels(0, 2160, 2055, 375));
    row("Form6", "Command2", "Form6", pixels(0, 2640, 2055, 375));
    row("Form6", "Command3", "Form6", pixels(2280, 2160, 2052, 372));
    row("Form7", "note", "Form7", pixels(3168, 810, 1692, 1452));
}

// Places and sizes in twips, converted to pixels at 15 twips each.
void TestRegisterWindows::layout()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    RegisterWindowFixture w;
    w.modifyRegisters();
    QTest::mouseClick(w.form4()->Command2, Qt::LeftButton);
    QWidget *windows[] = {w.form4(), w.form6(), w.form7()};
    QWidget *top = nullptr;
    for (QWidget *candidate : windows)
        top = candidate->objectName() == window ? candidate : top;
    QVERIFY(top);
    auto *c = top->findChild<QWidget *>(control);
    QVERIFY(c);
    QCOMPARE(c->parentWidget()->objectName(), parent);
    QCOMPARE(c->geometry(), place);
}

// Every text, size and setting the windows show: the label beside each box, each pair's high byte
// in its left box, the bars' range and steps.
void TestRegisterWindows::textsSizesAndSettings()
{
    RegisterWindowFixture w;
    w.modifyRegisters();
    QTest::mouseClick(w.form4()->Command2, Qt::LeftButton);
    Form4 *f = w.form4();
    Form7 *s = w.form7();
    Form6 *c = w.form6();

    QCOMPARE(f->windowTitle(), texts::RegisterTitle);
    QCOMPARE(s->windowTitle(), texts::SlideShowTitle);
    QCOMPARE(c->windowTitle(), texts::FileChooserTitle);
    for (const QGroupBox *frame : f->controllerFrames)
        QCOMPARE(frame->title(), texts::ControllerFrame);
    QCOMPARE(f->size(), twipsSize(11340, 7272));
    QCOMPARE(s->size(), twipsSize(4980, 4620));
    QCOMPARE(c->size(), twipsSize(4560, 3084));
    for (QWidget *window :
         {static_cast<QWidget *>(f), static_cast<QWidget *>(s), static_cast<QWidget *>(c)}) {
        QVERIFY(!(window->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(window->minimumSize() != window->maximumSize()); // sizeable
    }

    for (int i = 0; i < ControllerCount; ++i) {
        QCOMPARE(f->controllerLabels[size_t(i)]->text(), texts::ControllerLabels[size_t(i)]);
        QCOMPARE(f->Text1[size_t(i)]->parentWidget(), f->controllerFrames[size_t(i / 12)]);
        QCOMPARE(f->Text1[size_t(i)]->y(), f->controllerLabels[size_t(i)]->y() - twips(45));
    }
    QVERIFY(f->controllerLabels[23]->text().endsWith(QLatin1Char(' ')));

    QCOMPARE(f->colourFrame->title(), texts::ColourFrame);
    const QColor colours[] = {Qt::red, QColor(0, 0xC0, 0), Qt::blue};
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(f->colourHeadings[size_t(k)]->text(), texts::ColourHeadings[size_t(k)]);
        QCOMPARE(f->colourHeadings[size_t(k)]->palette().color(QPalette::WindowText), colours[k]);
        QCOMPARE(f->colourHeadings[size_t(k)]->font().bold(), true);
    }
    for (int c2 = 0; c2 < ColourCount; ++c2) {
        QCOMPARE(f->colourLabels[size_t(c2)]->text(), texts::ColourLabels[size_t(c2)]);
        QCOMPARE(f->Shape1[size_t(c2)]->geometry(), pixels(2520, 534 + c2 * 360, 1212, 252));
        for (int k = 0; k < 3; ++k) {
            const QLineEdit *box = f->Text2[size_t(3 * c2 + k)];
            const QScrollBar *bar = f->HScroll1[size_t(3 * c2 + k)];
            QCOMPARE(box->size(), twipsSize(372, 288));
            QCOMPARE(bar->width(), box->width());
            QCOMPARE(bar->x(), box->x());
            QVERIFY(bar->y() > box->y());
            QCOMPARE(bar->height(), twips(132));
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 240);
            QCOMPARE(bar->singleStep(), 16);
            QCOMPARE(bar->pageStep(), 16);
            QVERIFY(!bar->hasTracking());
            // Red, green, blue from left to right, one row per colour.
            QCOMPARE(box->y(), f->Text2[size_t(3 * c2)]->y());
            if (k > 0)
                QVERIFY(box->x() > f->Text2[size_t(3 * c2 + k - 1)]->x());
        }
    }

    QCOMPARE(f->setupFrame->title(), texts::SetupFrame);
    // The rows by the index of their low (or only) box.
    const std::pair<int, QString> setupRows[] = {
        {72, texts::PowerUpWidthLabel}, {74, texts::PowerUpHeightLabel},
        {76, texts::VersionLabel},      {78, texts::BaudCodeLabel},
        {79, texts::BusSpeedLabel},     {80, texts::ModuleAddressLabel},
    };
    QCOMPARE(SetupRows.size(), std::size(setupRows));
    for (size_t r = 0; r < SetupRows.size(); ++r) {
        const SetupRow &row = SetupRows[r];
        QCOMPARE(row.low, setupRows[r].first);
        QCOMPARE(f->setupLabels[r]->text(), setupRows[r].second);
        const QLineEdit *low = f->box(row.low);
        QCOMPARE(low->y(), f->setupLabels[r]->y() - twips(45));
        // Left half for the pairs, right half for the single boxes.
        QCOMPARE(low->x() < twips(7212 / 2), row.high >= 0);
        if (row.high >= 0) {
            QCOMPARE(f->box(row.high)->y(), low->y());
            QVERIFY(f->box(row.high)->x() < low->x());
        }
    }

    const QPushButton *buttons[] = {f->Command1, f->Command2, f->Command3, f->Command4,
                                    f->Command5};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(buttons[i]->text(), texts::RegisterButtons[size_t(i)]);
        // Evenly spaced in their frame: 352 twips before, between and after them.
        QCOMPARE(buttons[i]->geometry(), pixels(352 + i * (1812 + 352), 180, 1812, 252));
    }
    QVERIFY(f->buttonFrame->title().isEmpty());

    QCOMPARE(s->timeLabel->text(), texts::SlideTimeLabel);
    QCOMPARE(s->spaceLabel->text(), texts::SlideSpaceLabel);
    QCOMPARE(s->widthHeading->text(), texts::BlockWidth);
    QCOMPARE(s->heightHeading->text(), texts::BlockHeight);
    QCOMPARE(s->note->text(), texts::SlideNote);
    QVERIFY(s->note->wordWrap());
    for (const QLineEdit *box : s->Text1)
        QCOMPARE(box->size(), twipsSize(435, 285));
    QVERIFY(s->Text1[2]->x() < s->Text1[1]->x());
    for (int n = 1; n <= SlideImageCount; ++n) {
        const int first = slideImageFirst(n) - SlideShowFirst;
        const QLineEdit *widthHigh = s->Text1[size_t(first + 1)];
        const QLineEdit *widthLow = s->Text1[size_t(first)];
        const QLineEdit *heightHigh = s->Text1[size_t(first + 3)];
        const QLineEdit *heightLow = s->Text1[size_t(first + 2)];
        QCOMPARE(s->imageLabels[size_t(n - 1)]->text(), QString::number(n));
        QCOMPARE(widthHigh->y() - s->Text1[4]->y(), (n - 1) * twips(360));
        for (const QLineEdit *box : {widthLow, heightHigh, heightLow})
            QCOMPARE(box->y(), widthHigh->y());
        QVERIFY(widthHigh->x() < widthLow->x());
        QVERIFY(widthLow->x() < heightHigh->x());
        QVERIFY(heightHigh->x() < heightLow->x());
        QVERIFY(heightLow->geometry().right() < s->imageLabels[size_t(n - 1)]->x());
    }
    QCOMPARE(s->widthHeading->geometry().center().x(),
             QRect(s->Text1[4]->geometry().united(s->Text1[3]->geometry())).center().x());

    // Before any read or load the boxes are empty and the swatches black.
    const Form4 fresh;
    for (int i = 0; i < SlideShowFirst; ++i)
        QVERIFY(fresh.box(i)->text().isEmpty());
    for (const Swatch *swatch : fresh.Shape1)
        QCOMPARE(swatch->colour(), QColor(Qt::black));
    const Form7 freshSlides;
    for (const QLineEdit *box : freshSlides.Text1)
        QVERIFY(box->text().isEmpty());
}

QTEST_MAIN(TestRegisterWindows)
#include "tst_registerwindows.moc"
