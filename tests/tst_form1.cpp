#include "app/form1.h"
#include "app/module1.h"
#include "kit/twips.h"
#include "kit/widgetreporter.h"
#include "link/exchangesession.h"
#include "link/protocol.h"
#include "sim/simserialcontrol.h"
#include "startup/devicesearch.h"
#include "texts.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tavik;
namespace texts = tavik::test::texts;
using tavik::test::control;
using namespace std::chrono_literals;

namespace {

constexpr auto ShortWait = 50ms;     // for frames nobody answers
constexpr auto LongWait = 20s;       // longer than a test may take to end a wait
constexpr auto DuringTheWait = 50ms; // into a wait for a reply that never comes
constexpr auto ReplyDelay = 200ms;   // the module's answer, late enough for an event before it
constexpr auto BeforeTheReply = 20ms;

using MainWindow = test::MainWindowFixture;

// Clicks one arrow of a scroll bar where the style draws it.
void clickArrow(QScrollBar *bar, QStyle::SubControl arrow)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar);
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

// A window that records when it is closed.
class RecordingWindow : public QWidget {
public:
    RecordingWindow(QString name, QStringList *log, const Link &link)
        : m_name(std::move(name))
        , m_log(log)
        , m_link(link)
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        m_log->append(m_name + (m_link.portOpen() ? QStringLiteral(" (port open)")
                                                  : QStringLiteral(" (port closed)")));
        QWidget::closeEvent(event);
    }

private:
    QString m_name;
    QStringList *m_log;
    const Link &m_link;
};

// The widths a caption has on its control, after the marks and margins the style puts there.
int captionRoom(QWidget *w)
{
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton option;
        option.initFrom(check);
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width();
    }
    if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        return radio->style()
            ->subElementRect(QStyle::SE_RadioButtonContents, &option, radio)
            .width();
    }
    return w->width();
}

// How many pixel columns of the image, inside its border, hold ink (pixels darker than mid grey),
// from the first such column to the last.
int inkWidth(const QImage &image, int border)
{
    int first = -1;
    int last = -1;
    for (int x = border; x < image.width() - border; ++x) {
        for (int y = border; y < image.height() - border; ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening();
    void captions_data();
    void captions();
    void captionsFit();
    void placesUnderTheMenu_data();
    void placesUnderTheMenu();
    void menus();
    void moduleItemsFollowTheirButtons();
    void about();
    void blockSizeBoxesShowFiveDigits();
    void fileNameBoxTellsTheWholePath();
    void spinner_data();
    void spinner();
    void addressBoxIsTheFrameAddress_data();
    void addressBoxIsTheFrameAddress();
    void doports_data();
    void doports();
    void optionTooltipsFollowTheMapping();
    void optionClickChoosesThePort();
    void closing_data();
    void closing();
    void closingDuringAWaitEndsIt();
    void secondExchangeIsRefused();
};

// Created hidden, as the link's host and the owner of its control, with the action buttons
// greyed and the fields at their first contents.
void TestForm1::opening()
{
    MainWindow w;
    Form1 &f = *w.form1;
    QVERIFY(!f.isVisible());
    QVERIFY(!f.mainWindowVisible());
    QCOMPARE(w.m.link.host(), static_cast<LinkHost *>(&f));
    QCOMPARE(w.m.link.control(), static_cast<SerialControl *>(w.line));
    QCOMPARE(w.line->parent(), &f);
    QCOMPARE(f.windowTitle(), texts::MainTitle);
    QVERIFY(!(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(f.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(f.minimumSize(), f.maximumSize());

    for (const char *name : {"Command2", "Command3", "Command4", "Command5"}) {
        auto *b = f.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b && !b->isEnabled(), name);
    }
    for (const char *name : {"Command1", "Command6"}) {
        auto *b = f.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b && b->isEnabled(), name);
    }
    QCOMPARE(control<QLineEdit>(f, "Text6")->text(), QStringLiteral("0"));
    QCOMPARE(f.addressSpinnerValue(), 0);
    QCOMPARE(control<QLineEdit>(f, "Text2")->text(), QStringLiteral("0"));
    QCOMPARE(control<QLineEdit>(f, "Text3")->text(), QStringLiteral("0"));
    QVERIFY(control<QLineEdit>(f, "Text4")->text().isEmpty() &&
            control<QLineEdit>(f, "Text5")->text().isEmpty());
    QVERIFY(!control<QLineEdit>(f, "Text1")->isEnabled());
    QCOMPARE(control<QLabel>(f, "Label2")->text(), texts::NoImage);
    QCOMPARE(control<QLabel>(f, "Label5")->text(), texts::ZeroBytes);
    QVERIFY(!control<QCheckBox>(f, "Check1")->isChecked());
    QVERIFY(!w.m.link.portOpen());
    QVERIFY(w.messages.isEmpty());
}

void TestForm1::captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << text;
    };
    row("bmpFrame", texts::BmpFrame);
    row("Command1", texts::ChooseFile);
    row("Label1", texts::AttributesHeading);
    row("Command6", texts::CompressData);
    row("Label6", texts::CompressedTo);
    row("Check1", texts::UseCompressed);
    row("imageFrame", texts::ImageFrame);
    row("addressFrame", texts::AddressFrame);
    row("portFrame", texts::PortCaption);
    row("Option1", texts::Ports[0]);
    row("Option2", texts::Ports[1]);
    row("Option3", texts::Ports[2]);
    row("Option4", texts::Ports[3]);
    row("eepromFrame", texts::EepromFrame);
    row("displayFrame", texts::DisplayFrame);
    row("Command2", texts::SendImage);
    row("Command3", texts::TransferImage);
    row("Command4", texts::ModifyRegisters);
    row("Command5", texts::CharacterSet);
    row("blockSizeFrame", texts::BlockSizeFrame);
    row("Label3", texts::BlockX);
    row("Label4", texts::BlockY);
}

// Every frame, button, option and label caption of the main window.
void TestForm1::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    MainWindow w;
    auto *control = w.form1->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(test::shownText(control), text);
}

// With the fonts this platform offers, no caption is cut off at its place and size.
void TestForm1::captionsFit()
{
    MainWindow w;
    w.form1->setPortCaption(texts::portAt(QStringLiteral("115200")));
    const auto children = w.form1->clientArea()->findChildren<QWidget *>();
    int checked = 0;
    for (QWidget *child : children) {
        const QFontMetrics fm(child->font());
        if (auto *frame = qobject_cast<QGroupBox *>(child)) {
            QVERIFY2(fm.horizontalAdvance(frame->title()) + 16 <= frame->width(),
                     qPrintable(frame->title()));
        } else if (auto *label = qobject_cast<QLabel *>(child)) {
            if (label->text().isEmpty())
                continue;
            const QRect needed =
                fm.boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, label->text());
            QVERIFY2(needed.width() <= label->width() &&
                         needed.height() - fm.leading() <= label->height(),
                     qPrintable(label->text()));
        } else if (auto *button = qobject_cast<QAbstractButton *>(child)) {
            // Command buttons wrap their caption; option and check boxes do not.
            const bool command = qobject_cast<QPushButton *>(button);
            const int room = captionRoom(button) - (command ? 6 : 0);
            const QRect needed = fm.boundingRect(QRect(0, 0, room, 1000),
                                                 command ? Qt::TextWordWrap : 0, button->text());
            QVERIFY2(needed.width() <= room && needed.height() - fm.leading() <= button->height(),
                     qPrintable(button->text()));
        } else {
            continue;
        }
        ++checked;
    }
    QCOMPARE(checked, 7 + 6 + 5 + 6); // frames, labels with text, option and check boxes, buttons
}

void TestForm1::placesUnderTheMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // twips, in the area under the menu or in the frame
    QTest::newRow("BMP filename") << "bmpFrame" << twipsRect(60, 60, 3432, 1992);
    QTest::newRow("Image") << "imageFrame" << twipsRect(3600, 60, 1335, 1275);
    QTest::newRow("Port") << "portFrame" << twipsRect(60, 2160, 4872, 672);
    QTest::newRow("Display Add") << "displayFrame" << twipsRect(60, 3900, 1395, 615);
    QTest::newRow("Send image to EEprom") << "Command2" << twipsRect(1920, 2880, 3012, 252);
    QTest::newRow("Character set") << "Command5" << twipsRect(1920, 3600, 3012, 252);
    QTest::newRow("Block Size") << "blockSizeFrame" << twipsRect(1920, 3900, 1875, 615);
    QTest::newRow("block height, in its frame") << "Text5" << twipsRect(1260, 240, 435, 285);
}

// The menu bar stands above the controls: the area under it keeps the client area's 5004 x 4644
// twips, every control keeps its place in it, and the window is taller by the menu.
void TestForm1::placesUnderTheMenu()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);

    MainWindow w;
    w.form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form1.get()));
    const QWidget *client = w.form1->clientArea();
    const QMenuBar *menu = w.form1->menuBar();
    QCOMPARE(client->size(), twipsSize(5004, 4644));
    QCOMPARE(menu->geometry().topLeft(), QPoint(0, 0));
    QVERIFY(menu->height() > 0);
    QCOMPARE(client->geometry().topLeft(), QPoint(0, menu->height()));
    QCOMPARE(w.form1->size(), QSize(client->width(), client->height() + menu->height()));
    QCOMPARE(w.form1->minimumSize(), w.form1->maximumSize());

    auto *c = w.form1->findChild<QWidget *>(name);
    QVERIFY(c);
    QCOMPARE(c->geometry(), place);
    if (c->parentWidget() == client)
        QCOMPARE(c->mapTo(w.form1.get(), QPoint(0, 0)),
                 place.topLeft() + QPoint(0, menu->height()));
}

// File, Module and Help, each item with its mnemonic, read by a screen reader by their names.
void TestForm1::menus()
{
    MainWindow w;
    const QMenuBar *bar = w.form1->menuBar();
    QStringList titles;
    QList<QStringList> items;
    for (QAction *a : bar->actions()) {
        titles << a->text();
        QStringList texts;
        for (QAction *item : a->menu()->actions()) {
            if (!item->isSeparator())
                texts << item->text();
        }
        items << texts;
    }
    // Each item's mnemonic is its first letter.
    const auto mnemonics = [](const QStringList &texts) {
        QStringList marked;
        for (const QString &text : texts)
            marked << u'&' + text;
        return marked;
    };
    QCOMPARE(titles, mnemonics({texts::FileMenu, texts::ModuleMenu, texts::HelpMenu}));
    QCOMPARE(items.at(0), mnemonics({texts::OpenBitmap, texts::ImportPicture, texts::Quit}));
    QCOMPARE(items.at(1), mnemonics({texts::ModifyRegisters, texts::CharacterSet}));
    QCOMPARE(items.at(2), mnemonics({texts::About}));

    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(const_cast<QMenuBar *>(bar));
    QVERIFY(a);
    QStringList read;
    for (int i = 0; i < a->childCount(); ++i)
        read << a->child(i)->text(QAccessible::Name);
    QCOMPARE(read, (QStringList{texts::FileMenu, texts::ModuleMenu, texts::HelpMenu}));

    // "Open bitmap..." does what "File..." does; "Quit" closes the window.
    QSignalSpy ends(w.form1.get(), &Form1::programEnds);
    control<QAction>(*w.form1, "openBitmapAction")->trigger();
    QWidget *chooser = w.form1->otherWindow(Form1::OtherWindow::Form2);
    QVERIFY(chooser && chooser->isVisible());
    QCOMPARE(chooser->windowTitle(), texts::File);
    control<QAction>(*w.form1, "quitAction")->trigger();
    QCOMPARE(ends.count(), 1);
    QVERIFY(!chooser->isVisible());
}

// "Modify Registers" and "Character set" in the Module menu are greyed and enabled with their
// buttons: by the search, and while an exchange runs.
void TestForm1::moduleItemsFollowTheirButtons()
{
    MainWindow w;
    QAction *registers = control<QAction>(*w.form1, "modifyRegistersAction");
    QAction *characters = control<QAction>(*w.form1, "characterSetAction");
    QVERIFY(!registers->isEnabled() && !characters->isEnabled());
    w.form1->enableModuleButtons();
    QVERIFY(registers->isEnabled() && characters->isEnabled());

    w.module->faults.delayMs = int(ReplyDelay.count());
    w.form1->enableImageButtons();
    control<QLineEdit>(*w.form1, "Text4")->setText(QStringLiteral("1"));
    control<QLineEdit>(*w.form1, "Text5")->setText(QStringLiteral("1"));
    bool during = true;
    QTimer::singleShot(BeforeTheReply, w.form1.get(),
                       [&] { during = registers->isEnabled() || characters->isEnabled(); });
    QTest::mouseClick(control<QPushButton>(*w.form1, "Command3"), Qt::LeftButton);
    QVERIFY(!during);
    QVERIFY(registers->isEnabled() && characters->isEnabled());

    // Each opens its window as its button does.
    characters->trigger();
    QVERIFY(w.form1->otherWindow(Form1::OtherWindow::Form5));
}

// "About" tells the version and where the manual is.
void TestForm1::about()
{
    MainWindow w;
    control<QAction>(*w.form1, "aboutAction")->trigger();
    QCOMPARE(w.messages.size(), 1);
    const QString text = w.messages.first();
    QVERIFY2(text.startsWith(QStringLiteral(
                 "TAVIK Image Download Utility, version " TAVIK_PROJECT_VERSION ".")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("README.md")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("man tavikctl")), qPrintable(text));
}

// "65536" fits in its box whole, also with the cursor after it as typing leaves it: a box too
// narrow scrolls and shows "5536".
void TestForm1::blockSizeBoxesShowFiveDigits()
{
    MainWindow w;
    const QString widest = QStringLiteral("65536");
    for (QLineEdit *box :
         {control<QLineEdit>(*w.form1, "Text4"), control<QLineEdit>(*w.form1, "Text5")}) {
        box->setText(widest);
        box->setCursorPosition(int(widest.size()));
        const QImage shown = box->grab().toImage();

        QImage alone(200, box->height(), QImage::Format_RGB32);
        alone.fill(Qt::white);
        QPainter painter(&alone);
        painter.setFont(box->font());
        painter.setPen(Qt::black);
        painter.drawText(alone.rect(), Qt::AlignCenter, widest);
        painter.end();

        QVERIFY2(inkWidth(shown, 2) >= inkWidth(alone, 0) - 1, qPrintable(box->objectName()));
    }
}

// The box shows the end of a long path; its tooltip holds the whole of it.
void TestForm1::fileNameBoxTellsTheWholePath()
{
    MainWindow w;
    const QString path = QStringLiteral("/home/someone/projects/panel/artwork/2026/logo-final.bmp");
    control<QLineEdit>(*w.form1, "Text1")->setText(path);
    QCOMPARE(control<QLineEdit>(*w.form1, "Text1")->toolTip(), path);
}

void TestForm1::spinner_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("ups");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("up from 0") << QString() << 1 << 0 << QStringLiteral(" 1") << 1;
    QTest::newRow("held up stops at 255") << QString() << 300 << 0 << QStringLiteral(" 255") << 255;
    QTest::newRow("down at 0 stays") << QString() << 0 << 1 << QStringLiteral("0") << 0;
    QTest::newRow("down from the top") << QString() << 256 << 1 << QStringLiteral(" 254") << 254;
    QTest::newRow("typed 12, then up")
        << QStringLiteral("12") << 1 << 0 << QStringLiteral(" 1") << 1;
    QTest::newRow("typed 12 alone") << QStringLiteral("12") << 0 << 0 << QStringLiteral("12") << 0;
}

// 255 at the top, 0 at the bottom; every change writes " N" into the address box, and typing
// into the box does not move it.
void TestForm1::spinner()
{
    QFETCH(QString, typed);
    QFETCH(int, ups);
    QFETCH(int, downs);
    QFETCH(QString, text);
    QFETCH(int, value);

    MainWindow w;
    Form1 &f = *w.form1;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    if (!typed.isEmpty()) {
        control<QLineEdit>(f, "Text6")->selectAll();
        QTest::keyClicks(control<QLineEdit>(f, "Text6"), typed);
        QCOMPARE(control<QLineEdit>(f, "Text6")->text(), typed);
        QCOMPARE(f.addressSpinnerValue(), 0);
    }
    for (int i = 0; i < ups; ++i)
        clickArrow(control<QScrollBar>(f, "VScroll1"), QStyle::SC_ScrollBarSubLine);
    for (int i = 0; i < downs; ++i)
        clickArrow(control<QScrollBar>(f, "VScroll1"), QStyle::SC_ScrollBarAddLine);
    QCOMPARE(control<QLineEdit>(f, "Text6")->text(), text);
    QCOMPARE(f.addressSpinnerValue(), value);
}

void TestForm1::addressBoxIsTheFrameAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("ups");
    QTest::addColumn<int>("address");

    QTest::newRow("typed &H07") << QStringLiteral("&H07") << 0 << 7;
    QTest::newRow("typed, then the spinner") << QStringLiteral("&H07") << 2 << 2;
    QTest::newRow("empty box") << QString() << 0 << 0;
}

// The link reads the address box of this window for every frame.
void TestForm1::addressBoxIsTheFrameAddress()
{
    QFETCH(QString, typed);
    QFETCH(int, ups);
    QFETCH(int, address);

    MainWindow w;
    Form1 &f = *w.form1;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    control<QLineEdit>(f, "Text6")->setText(typed);
    for (int i = 0; i < ups; ++i)
        clickArrow(control<QScrollBar>(f, "VScroll1"), QStyle::SC_ScrollBarSubLine);
    w.m.link.setReplyTimeouts(ShortWait, ShortWait);
    quint8 reply = 0;
    PortError error;
    QVERIFY(probe(w.m.link, &reply, &error));
    const QByteArray wire = w.line->wire();
    QCOMPARE(wire.left(3), QByteArray("\x03\x03\x02", 3));
    QCOMPARE(quint8(wire.at(3)), quint8(address));
}

void TestForm1::doports_data()
{
    QTest::addColumn<int>("commport");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<int>("selected"); // 0: none
    QTest::addColumn<int>("enabled");  // 0: none
    QTest::addColumn<int>("controlPort");

    for (int n = 1; n <= 4; ++n)
        QTest::addRow("COM%d", n) << n << false << n << n << n;
    QTest::newRow("no port chosen yet") << 0 << false << 0 << 0 << 1;
    // The options keep showing the port in use, greyed, and its number does not change.
    QTest::newRow("port open") << 3 << true << 1 << 0 << 1;
}

void TestForm1::doports()
{
    QFETCH(int, commport);
    QFETCH(bool, portOpen);
    QFETCH(int, selected);
    QFETCH(int, enabled);
    QFETCH(int, controlPort);

    MainWindow w; // doports ran at creation with COM1
    QVERIFY(w.option(1)->isChecked());
    if (portOpen)
        QVERIFY(w.m.link.setupport());
    w.m.link.commport = quint8(commport);
    w.form1->doports();
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(w.option(n)->isChecked(), n == selected);
        QCOMPARE(w.option(n)->isEnabled(), n == enabled);
    }
    QCOMPARE(w.line->portNumber(), controlPort);
    QVERIFY(w.messages.isEmpty());
}

// Each option names the device its COM port maps to, read afresh at every doports.
void TestForm1::optionTooltipsFollowTheMapping()
{
    const QByteArray saved2 = qgetenv("TAVIK_COM2");
    const QByteArray saved4 = qgetenv("TAVIK_COM4");
    const bool had2 = qEnvironmentVariableIsSet("TAVIK_COM2");
    const bool had4 = qEnvironmentVariableIsSet("TAVIK_COM4");
    qputenv("TAVIK_COM2", "/dev/tavik-first");
    qputenv("TAVIK_COM4", "");

    MainWindow w;
    QCOMPARE(w.option(2)->toolTip(), QStringLiteral("COM2 is /dev/tavik-first"));
    QCOMPARE(w.option(4)->toolTip(), QStringLiteral("No serial port is mapped to COM4"));
    qputenv("TAVIK_COM2", "/dev/tavik-plugged-later");
    w.form1->doports();
    QCOMPARE(w.option(2)->toolTip(), QStringLiteral("COM2 is /dev/tavik-plugged-later"));

    had2 ? qputenv("TAVIK_COM2", saved2) : qunsetenv("TAVIK_COM2");
    had4 ? qputenv("TAVIK_COM4", saved4) : qunsetenv("TAVIK_COM4");
}

// A click on the enabled option makes its port the one every later opening uses.
void TestForm1::optionClickChoosesThePort()
{
    MainWindow w(2);
    w.line->attachModule(2);
    Form1 &f = *w.form1;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    w.m.link.commport = 1;
    w.line->setPortNumber(1);
    QTest::mouseClick(w.option(2), Qt::LeftButton, {}, QPoint(4, w.option(2)->height() / 2));
    QCOMPARE(w.m.link.commport, quint8(2));
    QCOMPARE(w.line->portNumber(), 2);
    QVERIFY(w.m.link.setupport());
    QCOMPARE(w.line->portNumber(), 2);
}

void TestForm1::closing_data()
{
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QStringList>("closed");

    const QStringList all = {QStringLiteral("Form2"), QStringLiteral("Form3"),
                             QStringLiteral("Form4"), QStringLiteral("Form5"),
                             QStringLiteral("Form6"), QStringLiteral("Form7")};
    QStringList allClosed;
    for (const QString &name : all)
        allClosed << name + QStringLiteral(" (port open)");
    QTest::newRow("every window") << all << allClosed;
    QTest::newRow("slide show without registers")
        << QStringList{QStringLiteral("Form7"), QStringLiteral("Form5")}
        << QStringList{QStringLiteral("Form5 (port open)"), QStringLiteral("Form7 (port open)")};
    QTest::newRow("no other window") << QStringList() << QStringList();
}

// The other windows close first, in their fixed order, then the port, and the program ends.
void TestForm1::closing()
{
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, closed);

    MainWindow w;
    Form1 &f = *w.form1;
    QStringList log;
    std::vector<std::unique_ptr<RecordingWindow>> windows;
    for (const QString &name : loaded) {
        windows.push_back(std::make_unique<RecordingWindow>(name, &log, w.m.link));
        windows.back()->show();
        const int which = name.mid(4).toInt() - 2;
        f.setOtherWindow(Form1::OtherWindow(which), windows.back().get());
    }
    QSignalSpy ends(&f, &Form1::programEnds);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(w.m.link.setupport());

    QVERIFY(f.close());
    QCOMPARE(log, closed);
    for (const auto &window : windows)
        QVERIFY(!window->isVisible());
    QVERIFY(!w.m.link.portOpen());
    QCOMPARE(ends.count(), 1);
    QVERIFY(w.messages.isEmpty());
}

// Closed while an exchange waits for its reply: the wait ends at once, the port is closed and
// the exchange gets no reply, without a message.
void TestForm1::closingDuringAWaitEndsIt()
{
    MainWindow w;
    Form1 &f = *w.form1;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    w.module->faults.noReplyAt = 1;
    w.m.link.setReplyTimeouts(LongWait, LongWait);
    QSignalSpy ends(&f, &Form1::programEnds);
    QTimer::singleShot(DuringTheWait, &f, [&f] { f.close(); });

    QElapsedTimer clock;
    clock.start();
    quint8 reply = 0xFF;
    {
        ExchangeSession exchange(w.m.link);
        QVERIFY(exchange.lock());
        PortError error;
        QVERIFY(probe(exchange, &reply, &error));
    }
    QVERIFY2(clock.elapsed() < std::chrono::milliseconds(LongWait / 2).count(),
             "the wait ran to its time-out");
    QCOMPARE(reply, NOREPLY);
    QVERIFY(w.m.link.aborted());
    QVERIFY(!w.m.link.portOpen());
    QVERIFY(!f.isVisible());
    QCOMPARE(ends.count(), 1);
    QVERIFY(w.messages.isEmpty());
}

// An exchange started from any window while another waits for its reply is refused with a
// beep; once the first has ended, the next one runs.
void TestForm1::secondExchangeIsRefused()
{
    MainWindow w;
    Form1 &f = *w.form1;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    w.module->faults.delayMs = int(ReplyDelay.count());
    QSignalSpy refusals(&f, &Form1::exchangeRefused);
    bool secondStarted = false;
    QTimer::singleShot(BeforeTheReply, &f, [&] {
        ExchangeSession second(w.m.link);
        secondStarted = second.lock();
    });
    quint8 reply = 0;
    {
        ExchangeSession first(w.m.link);
        QVERIFY(first.lock());
        PortError error;
        QVERIFY(probe(first, &reply, &error));
    }
    QCOMPARE(reply, ACK);
    QVERIFY(!secondStarted);
    QCOMPARE(refusals.count(), 1);

    ExchangeSession next(w.m.link);
    QVERIFY(next.lock());
    QCOMPARE(refusals.count(), 1);
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
