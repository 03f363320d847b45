#include "app/form1.h"
#include "app/module1.h"
#include "kit/widgetreporter.h"
#include "link/protocol.h"
#include "link/qtserialcontrol.h"
#include "registers/registermap.h"
#include "sim/simserialcontrol.h"
#include "simprocess.h"
#include "startup/devicesearch.h"
#include "startup/frmsplash.h"
#include "texts.h"
#include "windowfixture.h"

#include <QFrame>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tavik;
namespace texts = tavik::test::texts;
using tavik::test::control;
using namespace std::chrono_literals;

namespace {

// Reply waits: the long one would show if the main window were shown during the search.
constexpr auto VisibleWait = 5s;
constexpr auto HiddenWait = 20ms;
// Into the first search on an empty port, which takes ten hidden waits.
constexpr auto DuringSearch = 30ms;

// What a simulated port carries in a case.
enum class Wiring { Absent, Empty, Module, NakModule };

// The program as it starts: the splash window over a Module1 whose first use of the serial
// control creates the hidden main window, on an in-process simulated line. Status lines and
// message boxes are recorded.
struct Program {
    Program()
    {
        setMessageBoxFunction([this](QWidget *, const QString &text) { messages.append(text); });
        m.link.setReplyTimeouts(VisibleWait, HiddenWait);
        m.link.setControlProvider([this]() -> SerialControl * {
            form1 = new Form1(m, line);
            return line;
        });
        splash = std::make_unique<frmSplash>(m.link, [this]() -> SplashMainWindow & {
            m.link.control();
            return *form1;
        });
        QObject::connect(splash.get(), &frmSplash::statusChanged,
                         [this](const QString &text) { statuses.append(text); });
    }
    ~Program()
    {
        splash.reset();
        if (form1)
            delete form1; // with the line it owns
        else
            delete line;
        setMessageBoxFunction({});
    }

    // Wires port n. A module's baud-rate code is 0..4 for 9600, 19200, 38400, 57600, 115200.
    void wire(int n, Wiring wiring, int baudCode = 1)
    {
        switch (wiring) {
        case Wiring::Absent:
            line->setAbsent(n);
            break;
        case Wiring::Empty:
            line->setEmpty(n);
            break;
        case Wiring::Module:
        case Wiring::NakModule: {
            sim::ModuleModel &module = line->attachModule(n);
            module.registers[BaudCodeIndex] = quint8(baudCode);
            if (wiring == Wiring::NakModule)
                module.faults.nakAt = 1;
            break;
        }
        }
    }

    void key(Qt::Key k)
    {
        statuses.clear();
        QTest::keyClick(splash.get(), k);
    }

    QRadioButton *option(int n) const
    {
        return form1->findChild<QRadioButton *>(QStringLiteral("Option%1").arg(n));
    }
    bool moduleButtonsEnabled() const
    {
        return control<QPushButton>(*form1, "Command4")->isEnabled() &&
               control<QPushButton>(*form1, "Command5")->isEnabled();
    }

    Module1 m;
    sim::SimSerialControl *line = new sim::SimSerialControl;
    Form1 *form1 = nullptr;
    std::unique_ptr<frmSplash> splash;
    QStringList statuses;
    QStringList messages;
};

// The status lines of the first n tries: each rate twice, in the search's order.
QStringList tries(int n)
{
    const QStringList rates = {QStringLiteral("19200"), QStringLiteral("115200"),
                               QStringLiteral("9600"), QStringLiteral("38400"),
                               QStringLiteral("57600")};
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << texts::trying(rates.at(i / 2));
    return lines;
}

QStringList notFound()
{
    return tries(10) << texts::NotDetected;
}

QStringList foundAt(int tryCount, const QString &rate)
{
    return tries(tryCount) << texts::foundOn(rate);
}

} // namespace

class TestSplash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedLines();
    void firstSearch_data();
    void firstSearch();
    void keys_data();
    void keys();
    void missingPort();
    void laterFailureKeepsButtons();
    void keyDuringSearchIsIgnored();
    void clickTargets_data();
    void clickTargets();
    void clickDuringSearchWaitsForItsEnd();
    void keysThatGoOn_data();
    void keysThatGoOn();
    void textsFit();
    void searchOverPseudoTerminal();
};

// The lines that no search changes, and the empty status line before the first search.
void TestSplash::fixedLines()
{
    Program p;
    QCOMPARE(p.splash->Label4->text(), texts::SplashHeading);
    QCOMPARE(p.splash->Label6->text(), texts::SplashKeys);
    QCOMPARE(p.splash->Label5->text(), texts::SplashIssue);
    QCOMPARE(p.splash->Label1->text(), texts::WaitSearching);
    QVERIFY(p.splash->Label2->text().isEmpty());
}

void TestSplash::firstSearch_data()
{
    QTest::addColumn<Wiring>("wiring");
    QTest::addColumn<int>("baudCode");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("rate"); // the rate the search ends on, used from then on

    QTest::newRow("nothing on COM1") << Wiring::Empty << 0 << notFound() << QStringLiteral("57600");
    QTest::newRow("module at 19200, first try")
        << Wiring::Module << 1 << foundAt(1, QStringLiteral("19200")) << QStringLiteral("19200");
    QTest::newRow("module at 115200, third try")
        << Wiring::Module << 4 << foundAt(3, QStringLiteral("115200")) << QStringLiteral("115200");
    QTest::newRow("module at 9600, fifth try")
        << Wiring::Module << 0 << foundAt(5, QStringLiteral("9600")) << QStringLiteral("9600");
    QTest::newRow("module at 38400, seventh try")
        << Wiring::Module << 2 << foundAt(7, QStringLiteral("38400")) << QStringLiteral("38400");
    QTest::newRow("module at 57600, ninth try")
        << Wiring::Module << 3 << foundAt(9, QStringLiteral("57600")) << QStringLiteral("57600");
    QTest::newRow("NAK counts as found")
        << Wiring::NakModule << 1 << foundAt(1, QStringLiteral("19200")) << QStringLiteral("19200");
}

// The first start on COM1: the status lines in order, the outcome carried to the hidden main
// window, and every later exchange at the rate the search ended on.
void TestSplash::firstSearch()
{
    QFETCH(Wiring, wiring);
    QFETCH(int, baudCode);
    QFETCH(QStringList, statuses);
    QFETCH(QString, rate);
    const bool found = wiring != Wiring::Empty;

    Program p;
    p.wire(1, wiring, baudCode);
    QCOMPARE(p.m.link.commport, quint8(0));
    p.splash->load();

    QVERIFY(p.splash->isVisible());
    QCOMPARE(p.statuses, statuses);
    QCOMPARE(p.splash->Label2->text(), statuses.last());
    QCOMPARE(p.splash->Label1->text(), texts::WaitAfterSearch);
    QVERIFY(p.messages.isEmpty());
    QCOMPARE(p.m.link.commport, quint8(1));
    QCOMPARE(p.m.link.baudrate, rate.toInt());
    QVERIFY(!p.m.link.portOpen());

    QVERIFY(p.form1);
    QVERIFY(!p.form1->isVisible());
    QCOMPARE(control<QGroupBox>(*p.form1, "portFrame")->title(), texts::portAt(rate));
    QCOMPARE(p.moduleButtonsEnabled(), found);
    QVERIFY(p.option(1)->isChecked() && p.option(1)->isEnabled());

    // A later exchange opens the port at that rate.
    quint8 reply = 0;
    PortError error;
    QVERIFY(probe(p.m.link, &reply, &error));
    QCOMPARE(p.line->baudRate(), rate.toInt());
    QCOMPARE(reply, found ? ACK : NOREPLY);
}

void TestSplash::keys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("statuses");

    QTest::newRow("3 searches COM3") << Qt::Key_3 << 3 << foundAt(1, QStringLiteral("19200"));
    QTest::newRow("Enter searches COM1 again") << Qt::Key_Return << 1 << notFound();
    QTest::newRow("5 searches COM1 again") << Qt::Key_5 << 1 << notFound();
    QTest::newRow("Escape searches COM1 again") << Qt::Key_Escape << 1 << notFound();
    QTest::newRow("Shift is no character") << Qt::Key_Shift << 1 << QStringList();
}

// After a failed first search on COM1: a port key chooses the port and searches there, any other
// character key searches the same port again.
void TestSplash::keys()
{
    QFETCH(Qt::Key, key);
    QFETCH(int, port);
    QFETCH(QStringList, statuses);

    Program p;
    p.wire(1, Wiring::Empty);
    p.wire(3, Wiring::Module);
    p.splash->load();
    QCOMPARE(p.statuses, notFound());
    const int openings = p.line->openCount();

    p.key(key);
    QCOMPARE(p.statuses, statuses);
    QCOMPARE(p.line->openCount(), openings + int(statuses.filter(texts::Trying).size()));
    QCOMPARE(p.m.link.commport, quint8(port));
    QCOMPARE(p.line->portNumber(), port);
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(p.option(n)->isChecked(), n == port);
        QCOMPARE(p.option(n)->isEnabled(), n == port);
    }
    QCOMPARE(p.moduleButtonsEnabled(), port == 3);
    QVERIFY(p.messages.isEmpty());
}

// A port that cannot be opened: the message, the status line left at the failed try, the other
// texts unchanged; another port's key then searches there.
void TestSplash::missingPort()
{
    Program p;
    p.wire(1, Wiring::Absent);
    p.splash->load();
    QCOMPARE(p.messages, QStringList{texts::SearchError});
    QCOMPARE(p.statuses, tries(1));
    QCOMPARE(p.splash->Label2->text(), texts::trying(QStringLiteral("19200")));
    QCOMPARE(p.splash->Label1->text(), texts::WaitSearching);
    QCOMPARE(control<QGroupBox>(*p.form1, "portFrame")->title(), texts::PortCaption);
    QVERIFY(!p.moduleButtonsEnabled());

    p.messages.clear();
    p.wire(2, Wiring::Module, 0);
    p.key(Qt::Key_2);
    QCOMPARE(p.statuses, foundAt(5, QStringLiteral("9600")));
    QCOMPARE(control<QGroupBox>(*p.form1, "portFrame")->title(),
             texts::portAt(QStringLiteral("9600")));
    QVERIFY(p.moduleButtonsEnabled());
    QVERIFY(p.messages.isEmpty());
}

// "Modify Registers" and "Character set" stay enabled once a search has found the module.
void TestSplash::laterFailureKeepsButtons()
{
    Program p;
    p.wire(1, Wiring::Module);
    p.wire(4, Wiring::Empty);
    p.splash->load();
    QVERIFY(p.moduleButtonsEnabled());

    p.key(Qt::Key_4);
    QCOMPARE(p.statuses, notFound());
    QVERIFY(p.moduleButtonsEnabled());
    QCOMPARE(control<QGroupBox>(*p.form1, "portFrame")->title(),
             texts::portAt(QStringLiteral("57600")));
}

// A key that arrives while a search waits for a reply starts nothing, now or later.
void TestSplash::keyDuringSearchIsIgnored()
{
    Program p;
    p.wire(1, Wiring::Empty);
    p.wire(3, Wiring::Module);
    bool pressedWhileSearching = false;
    QTimer::singleShot(DuringSearch, p.splash.get(), [&p, &pressedWhileSearching] {
        pressedWhileSearching = p.splash->searching();
        QTest::keyClick(p.splash.get(), Qt::Key_3);
    });
    p.splash->load();
    QVERIFY(pressedWhileSearching);
    QTest::qWait(100);
    QCOMPARE(p.statuses, notFound());
    QCOMPARE(p.m.link.commport, quint8(1));
    QCOMPARE(p.line->portNumber(), 1);
    QVERIFY(p.option(1)->isChecked());
}

void TestSplash::clickTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at"); // in the target; (-1, -1): its centre
    QTest::addColumn<bool>("leaves");

    const QPoint centre(-1, -1);
    QTest::newRow("upper frame, left of the texts")
        << QStringLiteral("upperFrame") << QPoint(20, 150) << true;
    QTest::newRow("upper frame, between the lines")
        << QStringLiteral("upperFrame") << QPoint(236, 160) << true;
    QTest::newRow("logo") << QStringLiteral("imgLogo") << centre << false;
    QTest::newRow("web address") << QStringLiteral("Label3") << centre << false;
    QTest::newRow("status line") << QStringLiteral("Label2") << centre << false;
    QTest::newRow("issue") << QStringLiteral("Label5") << centre << false;
    QTest::newRow("lower frame") << QStringLiteral("lowerFrame") << QPoint(10, 10) << false;
    QTest::newRow("disclaimer") << QStringLiteral("Label7") << centre << false;
}

// Only the upper frame's own surface leaves the splash for the main window.
void TestSplash::clickTargets()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(bool, leaves);

    Program p;
    p.wire(1, Wiring::Module);
    p.splash->load();
    QVERIFY(QTest::qWaitForWindowExposed(p.splash.get()));
    auto *widget = p.splash->findChild<QWidget *>(target);
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.x() < 0 ? widget->rect().center() : at);

    QCOMPARE(p.splash->isVisible(), !leaves);
    QCOMPARE(p.form1->isVisible(), leaves);
    QCOMPARE(p.form1->mainWindowVisible(), leaves);
    QVERIFY(!p.m.link.aborted());
}

// A click during a search shows the main window once the search has run its course (with the
// short waits of a hidden main window); the splash goes.
void TestSplash::clickDuringSearchWaitsForItsEnd()
{
    Program p;
    p.wire(1, Wiring::Empty);
    bool mainShownEarly = true;
    QTimer::singleShot(DuringSearch, p.splash.get(), [&p, &mainShownEarly] {
        QTest::mouseClick(p.splash->upperFrame, Qt::LeftButton, {}, QPoint(20, 150));
        mainShownEarly = p.form1->isVisible() || !p.splash->isVisible();
    });
    p.splash->load();
    QVERIFY(!mainShownEarly);
    QCOMPARE(p.statuses, notFound());
    QCOMPARE(control<QGroupBox>(*p.form1, "portFrame")->title(),
             texts::portAt(QStringLiteral("57600")));
    QVERIFY(p.form1->isVisible());
    QVERIFY(!p.splash->isVisible());
    QVERIFY(!p.m.link.aborted());
}

void TestSplash::keysThatGoOn_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("searches"); // after the first

    QTest::newRow("Right") << int(Qt::Key_Right) << true << 0;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << true << 0;
    QTest::newRow("Left types nothing and does nothing") << int(Qt::Key_Left) << false << 0;
    QTest::newRow("Enter searches again") << int(Qt::Key_Return) << false << 1;
}

// Every character key searches again; Right and Page Down, which type nothing, go on to the main
// window from the keyboard, as the click on the upper frame does.
void TestSplash::keysThatGoOn()
{
    QFETCH(int, key);
    QFETCH(bool, leaves);
    QFETCH(int, searches);

    Program p;
    p.wire(1, Wiring::Module);
    p.splash->load();
    QVERIFY(QTest::qWaitForWindowExposed(p.splash.get()));
    const qsizetype before = p.statuses.size();
    QTest::keyClick(p.splash.get(), Qt::Key(key));

    QCOMPARE(p.splash->isVisible(), !leaves);
    QCOMPARE(p.form1->isVisible(), leaves);
    QCOMPARE(p.statuses.size(), before + searches * foundAt(1, QStringLiteral("19200")).size());
    QVERIFY(!p.m.link.aborted());
}

// With the fonts this platform offers, every text fits its label, the longest status included.
void TestSplash::textsFit()
{
    Program p;
    p.splash->setStatus(texts::foundOn(QStringLiteral("115200")));
    const QStringList waitLines = {texts::WaitSearching, texts::WaitAfterSearch};
    for (const QString &waitLine : waitLines) {
        p.splash->setWaitLine(waitLine);
        for (QLabel *label : p.splash->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            const QFontMetrics fm(label->font());
            const QRect needed =
                fm.boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, label->text());
            // The leading below the last line may fall outside the label.
            QVERIFY2(needed.width() <= label->width() &&
                         needed.height() - fm.leading() <= label->height(),
                     qPrintable(label->text()));
        }
    }
}

// The program's own path: QSerialPort on a pseudo-terminal with tavik-sim at the other end, the
// module at 38400 baud.
void TestSplash::searchOverPseudoTerminal()
{
    test::SimProcess sim({QStringLiteral("--baud-code"), QStringLiteral("2")});
    QVERIFY(!sim.device().isEmpty());
    qputenv("TAVIK_COM1", sim.device().toLocal8Bit());

    Module1 m;
    m.link.setReplyTimeouts(2s, 200ms);
    Form1 *form1 = nullptr;
    m.link.setControlProvider([&]() -> SerialControl * {
        form1 = new Form1(m, new QtSerialControl);
        return form1->serialControl();
    });
    QStringList statuses;
    frmSplash splash(m.link, [&]() -> SplashMainWindow & {
        m.link.control();
        return *form1;
    });
    connect(&splash, &frmSplash::statusChanged,
            [&](const QString &text) { statuses.append(text); });
    splash.load();
    qunsetenv("TAVIK_COM1");

    QCOMPARE(statuses, foundAt(7, QStringLiteral("38400")));
    QCOMPARE(control<QGroupBox>(*form1, "portFrame")->title(),
             texts::portAt(QStringLiteral("38400")));
    QVERIFY(control<QPushButton>(*form1, "Command4")->isEnabled());
    QVERIFY(!m.link.portOpen());
    delete form1;

    // Six tries at the wrong speeds heard nothing; the seventh set the display address.
    const QJsonArray frames = sim.stop().value(QStringLiteral("frames")).toArray();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().toObject().value(QStringLiteral("command")).toInt(), int(CMD_DISPADDR));
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
