// Every window from the keyboard alone: Tab and Shift+Tab through each window's controls, the
// arrow and page keys on the spinners and the colour bars, Enter and the keypad's Enter on the
// buttons, typing into the boxes. Nothing here clicks or calls a window's slot: each key goes to
// the window that has the focus, which hands it to its focus widget, as the platform delivers keys.

#include "bmpfixture.h"
#include "files.h"
#include "image/importwindow.h"
#include "link/protocol.h"
#include "registers/registerfile.h"
#include "registers/registermap.h"
#include "regwindowfixture.h"
#include "text/form5.h"
#include "texts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

using namespace tavik;
using namespace tavik::test;

namespace {

QString focusName()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

QWidget *focusWindow()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? w->window() : nullptr;
}

// A key pressed and let go, delivered to the window that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *window = QGuiApplication::focusWindow();
    QVERIFY2(window, "no window has the focus");
    QTest::keyClick(window, key, modifiers);
}

void pressTimes(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (int i = 0; i < times; ++i)
        press(key, modifiers);
}

// Each key in turn, and what the box shows after it.
struct KeyShows {
    Qt::Key key;
    const char *box;
};

void pressShowing(const QLineEdit *box, std::initializer_list<KeyShows> keys)
{
    for (const KeyShows &k : keys) {
        press(k.key);
        QCOMPARE(box->text(), QLatin1String(k.box));
    }
}

// Text typed into the focus widget.
void type(const QString &text)
{
    QWindow *window = QGuiApplication::focusWindow();
    QVERIFY2(window, "no window has the focus");
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Tab until the focus is on the control of that name; fails when the chain comes round first.
void tabTo(const QString &name)
{
    const QString start = focusName();
    for (int i = 0; i < 300 && focusName() != name; ++i) {
        press(Qt::Key_Tab);
        QVERIFY2(focusName() != start || focusName() == name,
                 qPrintable(name + QStringLiteral(" is not in the Tab chain")));
    }
    QCOMPARE(focusName(), name);
}

// The names of the controls Tab visits from the focus on, the focus first, until it comes round.
QStringList tabChain()
{
    const QString start = focusName();
    QStringList chain{start};
    for (int i = 0; i < 300; ++i) {
        press(Qt::Key_Tab);
        if (focusName() == start)
            break;
        chain << focusName();
    }
    return chain;
}

// The same chain walked backwards with Shift+Tab, in Tab's order.
QStringList backTabChain()
{
    const QString start = focusName();
    QStringList chain;
    for (int i = 0; i < 300; ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        chain.prepend(focusName());
        if (focusName() == start)
            break;
    }
    return chain;
}

// The last complete frame of a command the module has received.
sim::FrameRecord lastFrame(const sim::ModuleModel &module, quint8 command)
{
    const QList<sim::FrameRecord> &frames = module.frames();
    for (auto f = frames.crbegin(); f != frames.crend(); ++f) {
        if (f->command == command && f->complete)
            return *f;
    }
    return {};
}

// The main window shown and active after a search that found the module, its focus on its first
// control.
struct Keyboard : RegisterWindowFixture {
    Keyboard()
    {
        form1->show();
        form1->activateWindow();
        if (!QTest::qWaitForWindowActive(form1.get()))
            qFatal("the main window did not become active");
    }

    Form5 *form5() const
    {
        return qobject_cast<Form5 *>(form1->otherWindow(Form1::OtherWindow::Form5));
    }

    // "Modify Registers" from the main window's first control, and Enter.
    void openRegisterWindow()
    {
        tabTo(QStringLiteral("Command4"));
        press(Qt::Key_Return);
        QVERIFY(form4() && form4()->isVisible());
        QCOMPARE(focusWindow(), form4());
    }
};

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindow();
    void addressSpinner();
    void bitmapChooser();
    void registerWindowAndColourBars();
    void slideShowWindow();
    void registerFileChooser_data();
    void registerFileChooser();
    void characterWindow();
    void heldEnterPressesOnce();
    void importWindowToTheDisplay();
};

// The main window's Tab chain runs through its controls as they stand, the address spinner right
// after its box; the greyed ones (the file name box, the image buttons before a bitmap, the other
// port options) are left out. Shift+Tab walks it backwards.
void TestKeyboard::mainWindow()
{
    Keyboard w;
    const QStringList chain{"Command1", "Command6", "Check1",   "Text6",    "VScroll1", "Option1",
                            "Text2",    "Text3",    "Command4", "Command5", "Text4",    "Text5"};
    QCOMPARE(focusName(), chain.first());
    QCOMPARE(tabChain(), chain);
    QCOMPARE(backTabChain(), chain);

    // Space ticks the check box, as a click does.
    tabTo(QStringLiteral("Check1"));
    press(Qt::Key_Space);
    QVERIFY(control<QCheckBox>(*w.form1, "Check1")->isChecked());
}

// With the focus on the address spinner, Up and Page Up raise the address by one, Down and Page
// Down lower it, Home and End go to 255 and 0; the box shows each value after a blank.
void TestKeyboard::addressSpinner()
{
    Keyboard w;
    QLineEdit *box = control<QLineEdit>(*w.form1, "Text6");
    tabTo(QStringLiteral("VScroll1"));
    pressShowing(box, {{Qt::Key_Up, " 1"},
                       {Qt::Key_PageUp, " 2"},
                       {Qt::Key_Down, " 1"},
                       {Qt::Key_Home, " 255"},
                       {Qt::Key_Up, " 255"},
                       {Qt::Key_PageDown, " 254"},
                       {Qt::Key_End, " 0"}});
    QCOMPARE(w.form1->addressText(), QStringLiteral(" 0"));
}

// "File..." by Enter; in the chooser a directory is opened with the arrow keys and Enter, a file
// chosen with the arrow keys, and "OK" pressed with the keypad's Enter loads it.
void TestKeyboard::bitmapChooser()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    QVERIFY(dir.mkdir(QStringLiteral("pictures")));
    for (const char *name : {"pictures/a.bmp", "pictures/b.bmp"})
        QVERIFY(writeBytes(dir.filePath(QLatin1String(name)), bitmap(33, 10, 1)));
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    Keyboard w;
    press(Qt::Key_Return); // "File...", the first control
    QVERIFY(QDir::setCurrent(saved));
    QPointer<QWidget> chooser = w.form1->otherWindow(Form1::OtherWindow::Form2);
    QVERIFY(chooser && chooser->isVisible());
    QCOMPARE(focusWindow(), chooser);
    QCOMPARE(focusName(), QStringLiteral("Text1"));
    QCOMPARE(tabChain(), (QStringList{"Text1", "File1", "Dir1", "Drive1", "Command1", "Command2"}));

    // The directory list stands on the current directory; the one below it is opened.
    tabTo(QStringLiteral("Dir1"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("File1"));
    // The first file has the focus mark; Down chooses the second, Up the first.
    QLineEdit *name = control<QLineEdit>(*chooser, "Text1");
    press(Qt::Key_Down);
    QCOMPARE(name->text(), QStringLiteral("b.bmp"));
    press(Qt::Key_Up);
    QCOMPARE(name->text(), QStringLiteral("a.bmp"));
    tabTo(QStringLiteral("Command1"));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
    QVERIFY(!chooser || !chooser->isVisible());
    QCOMPARE(control<QLineEdit>(*w.form1, "Text1")->text(),
             QDir::toNativeSeparators(dir.filePath(QStringLiteral("pictures/a.bmp"))));
    QCOMPARE(control<QLabel>(*w.form1, "Label2")->text(),
             QStringLiteral("33x10, %1  80%2").arg(texts::Depth1, texts::Bytes));
}

// The register window opened by Enter: Tab visits every controller box, then each colour box
// followed by its bar, then the set-up boxes and the five buttons. On a colour bar Right, Up and
// Page Up raise the value by 10 (hexadecimal), Left, Down and Page Down lower it, Home and End go
// to 0 and F0; each move rewrites the box and recolours the row's swatch.
void TestKeyboard::registerWindowAndColourBars()
{
    Keyboard w;
    // Colour 05 reads A0, 0, A0.
    w.module->reg(ColourFirst + 15) = 0xA0;
    w.module->reg(ColourFirst + 16) = 0x00;
    w.module->reg(ColourFirst + 17) = 0xA0;
    w.openRegisterWindow();
    Form4 *f = w.form4();

    QStringList chain;
    for (int i = 0; i < ControllerCount; ++i)
        chain << QStringLiteral("Text1_%1").arg(i);
    for (int k = 0; k < ColourComponents; ++k)
        chain << QStringLiteral("Text2_%1").arg(k) << QStringLiteral("HScroll1_%1").arg(k);
    // The set-up pairs left to right (high byte first), top to bottom, then the single boxes.
    chain << "Text3_1"
          << "Text3_0"
          << "Text3_3"
          << "Text3_2"
          << "Text3_5"
          << "Text3_4"
          << "Text3_6"
          << "Text3_7"
          << "Text3_8";
    chain << "Command1"
          << "Command2"
          << "Command3"
          << "Command4"
          << "Command5";
    QCOMPARE(focusName(), chain.first());
    QCOMPARE(tabChain(), chain);

    tabTo(QStringLiteral("HScroll1_16"));
    pressShowing(f->Text2[16], {{Qt::Key_Right, "10"},
                                {Qt::Key_Up, "20"},
                                {Qt::Key_PageUp, "30"},
                                {Qt::Key_End, "F0"},
                                {Qt::Key_Right, "F0"},
                                {Qt::Key_Left, "E0"},
                                {Qt::Key_Down, "D0"},
                                {Qt::Key_PageDown, "C0"}});
    QCOMPARE(f->Shape1[5]->colour(), QColor(0xA0, 0xC0, 0xA0));
    pressShowing(f->Text2[16], {{Qt::Key_Home, "0"}});
    QCOMPARE(f->Shape1[5]->colour(), QColor(0xA0, 0, 0xA0));

    // Back to the box, where the value is typed: the bar stays, and the write sends the text.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("Text2_16"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("7b"));
    QCOMPARE(f->HScroll1[16]->value(), 0);
    tabTo(QStringLiteral("Command4")); // "Write to TAVIK"
    press(Qt::Key_Return);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
    QCOMPARE(w.module->reg(ColourFirst + 16), quint8(0x7B));
}

// "Set-up Slide Show" by Enter shows the slide-show window, whose boxes Tab visits row by row,
// the high byte of a pair before its low byte.
void TestKeyboard::slideShowWindow()
{
    Keyboard w;
    w.openRegisterWindow();
    tabTo(QStringLiteral("Command1"));
    press(Qt::Key_Return);
    Form7 *s = w.form7();
    QVERIFY(s && s->isVisible());
    QCOMPARE(focusWindow(), s);

    QStringList chain{"Text1_0", "Text1_2", "Text1_1"};
    for (int n = 1; n <= SlideImageCount; ++n) {
        const int first = slideImageFirst(n) - SlideShowFirst;
        for (const int i : {first + 1, first, first + 3, first + 2})
            chain << QStringLiteral("Text1_%1").arg(i);
    }
    QCOMPARE(focusName(), chain.first());
    QCOMPARE(tabChain(), chain);
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("1E"));
    QCOMPARE(s->Text1[0]->text(), QStringLiteral("1E"));
}

void TestKeyboard::registerFileChooser_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers();
}

// "File" by the key on the register window; in the chooser a name is typed and "Save" pressed
// with the key: the file is written. Pressed again it asks before overwriting, and No writes
// nothing. "Cancel" by the key closes the chooser.
void TestKeyboard::registerFileChooser()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QTemporaryDir tmp;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    Keyboard w;
    w.openRegisterWindow();
    tabTo(QStringLiteral("Command2"));
    press(key, modifiers);
    QVERIFY(QDir::setCurrent(saved));
    Form6 *c = w.form6();
    QVERIFY(c && c->isVisible());
    QCOMPARE(focusWindow(), c);
    QCOMPARE(tabChain(),
             (QStringList{"Text1", "File1", "Dir1", "Drive1", "Command1", "Command2", "Command3"}));

    type(QStringLiteral("set1"));
    tabTo(QStringLiteral("Command3"));
    press(key, modifiers);
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("set1.hex"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), RegisterFileSize);
    file.close();
    QVERIFY(w.questions.isEmpty());

    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    w.answer = false;
    press(key, modifiers);
    QCOMPARE(w.questions, QStringList{texts::OverwriteQuestion});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));

    tabTo(QStringLiteral("Command2"));
    press(key, modifiers);
    QVERIFY(!w.form6());
}

// The character window opened by Enter: Tab visits each box and then its spinner; the keys set
// the colours, the size, the position and the text, and the buttons pressed by key send them.
// Tab leaves the text area instead of typing a tab.
void TestKeyboard::characterWindow()
{
    Keyboard w;
    tabTo(QStringLiteral("Command5"));
    press(Qt::Key_Return);
    Form5 *f = w.form5();
    QVERIFY(f && f->isVisible());
    QCOMPARE(focusWindow(), f);
    QCOMPARE(tabChain(),
             (QStringList{"Text1", "VScroll1", "Text2", "VScroll2", "Option1", "Command1", "Text3",
                          "VScroll3", "Text4", "VScroll4", "Command3", "Command2", "Text5",
                          "Command4", "Command5", "Command6"}));

    // Foreground 14: its first change loads the register window hidden, which reads the module.
    tabTo(QStringLiteral("VScroll1"));
    press(Qt::Key_Down);
    QCOMPARE(f->Text1->text(), QStringLiteral(" 14"));
    QVERIFY(w.form4() && !w.form4()->isVisible());
    QCOMPARE(w.frames(CMD_READREGS), 4);
    QCOMPARE(focusWindow(), f);
    QCOMPARE(f->Shape1->colour(), QColor(0xF0, 0xF0, 0x50));
    tabTo(QStringLiteral("VScroll2"));
    press(Qt::Key_PageUp);
    QCOMPARE(f->Text2->text(), QStringLiteral(" 1"));
    tabTo(QStringLiteral("Option1"));
    press(Qt::Key_Down);
    QVERIFY(f->Option2->isChecked());
    tabTo(QStringLiteral("Command1"));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(lastFrame(*w.module, CMD_ATTR).args, QByteArray("\x01\x0E\x01", 3));

    tabTo(QStringLiteral("VScroll3"));
    pressTimes(Qt::Key_Up, 3);
    QCOMPARE(f->Text3->text(), QStringLiteral(" 3"));
    tabTo(QStringLiteral("VScroll4"));
    press(Qt::Key_Up);
    QCOMPARE(f->Text4->text(), QStringLiteral(" 1"));
    tabTo(QStringLiteral("Command3"));
    press(Qt::Key_Return);
    QCOMPARE(lastFrame(*w.module, CMD_TEXTPOS).args, QByteArray("\x03\x01", 2));

    tabTo(QStringLiteral("Text5"));
    type(QStringLiteral("AB"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Command4"));
    QCOMPARE(f->Text5->toPlainText(), QStringLiteral("AB"));
    press(Qt::Key_Tab);
    press(Qt::Key_Return); // "Send Text"
    QCOMPARE(lastFrame(*w.module, CMD_TEXT).args, QByteArray("AB"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Return); // "Clear Text"
    QVERIFY(f->Text5->toPlainText().isEmpty());
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
}

// Enter held down presses the button once: the keys the platform repeats meanwhile do nothing.
void TestKeyboard::heldEnterPressesOnce()
{
    Keyboard w;
    tabTo(QStringLiteral("Command5"));
    press(Qt::Key_Return);
    QVERIFY(w.form5());
    tabTo(QStringLiteral("Command3")); // "Set X/Y Position"
    const int before = w.frames(CMD_TEXTPOS);
    QWindow *window = QGuiApplication::focusWindow();
    QTest::simulateEvent(window, true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false);
    for (int i = 0; i < 3; ++i)
        QTest::simulateEvent(window, true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                             true);
    QTest::simulateEvent(window, false, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                         false);
    QCOMPARE(w.frames(CMD_TEXTPOS), before + 1);
}

// From the main window by the File menu's mnemonics to the import window; a picture's path typed
// and Enter; the depth chosen with the arrow keys, X typed; "Put on display" by Enter stores the
// picture and copies it to the display, and the main window's boxes show where; then again at a
// point typed after the boxes' Alt keys, by the button's Alt key.
void TestKeyboard::importWindowToTheDisplay()
{
    QTemporaryDir tmp;
    const QString picture = QDir(tmp.path()).filePath(QStringLiteral("logo.png"));
    QImage image(24, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(picture, "PNG"));
    Keyboard w;
    w.module->setDepth(1);
    press(Qt::Key_F, Qt::AltModifier);
    press(Qt::Key_I);
    auto *import = qobject_cast<ImportWindow *>(w.form1->otherWindow(Form1::OtherWindow::Import));
    QVERIFY(import && import->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(import));
    QCOMPARE(focusWindow(), import);
    QCOMPARE(import->windowTitle(), texts::ImportTitle);
    QCOMPARE(focusName(), QStringLiteral("pictureBox"));
    type(picture);
    press(Qt::Key_Return);
    QCOMPARE(import->picturePath(), picture);

    // Every control in the Tab chain, in the order it stands.
    QCOMPARE(tabChain(),
             (QStringList{"pictureBox", "chooseButton", "depthBox", "sizeModeBox", "targetWidth",
                          "targetHeight", "ditheringBox", "displayWidth", "displayHeight",
                          "zoomBox", "original", "preview", "xBox", "yBox", "putButton",
                          "loadButton", "saveButton", "closeButton"}));
    tabTo(QStringLiteral("depthBox"));
    pressTimes(Qt::Key_Up, 3); // 1 bit
    QCOMPARE(import->depthBox->currentData().toInt(), 1);
    tabTo(QStringLiteral("sizeModeBox"));
    pressTimes(Qt::Key_Down, 3); // as it is
    tabTo(QStringLiteral("xBox"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("16"));
    tabTo(QStringLiteral("putButton"));
    press(Qt::Key_Return);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
    QCOMPARE(control<QLineEdit>(*w.form1, "Text3")->text(), QStringLiteral("2"));
    QCOMPARE(control<QLineEdit>(*w.form1, "Text4")->text(), QStringLiteral("3"));
    QCOMPARE(control<QLineEdit>(*w.form1, "Text5")->text(), QStringLiteral("8"));
    QCOMPARE(w.module->blocks().size(), 1);
    QCOMPARE(w.module->pixelAt(16, 0), quint8(1));
    QCOMPARE(w.module->pixelAt(15, 0), quint8(0));

    // X and Y typed, each without Enter, and "Put on display" pressed by Alt+U, which leaves the
    // focus in the Y box: the put takes the typed Y as leaving the box would. The button's Alt
    // key presses it after a short animation. The import window is brought back first: on this
    // platform the focus does not return by itself once the "Sending..." window is gone.
    import->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(import));
    press(Qt::Key_X, Qt::AltModifier);
    QCOMPARE(focusName(), QStringLiteral("xBox"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("40"));
    press(Qt::Key_Y, Qt::AltModifier);
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("20"));
    press(Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(w.module->blocks().size(), 2);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
    // 1 bit: 20 rows of 40 bytes and 40 pixels of an eighth of a byte.
    QCOMPARE(control<QLineEdit>(*w.form1, "Text3")->text(), QStringLiteral("805"));
    QCOMPARE(w.module->blocks().last().display, 805u);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
