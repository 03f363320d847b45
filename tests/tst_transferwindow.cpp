// "Send image to EEprom" and "Transfer image to display" from the main window, with the
// "Sending..." window, on the in-process simulated line.

#include "app/form1.h"
#include "app/module1.h"
#include "bmpfixture.h"
#include "image/compressor.h"
#include "image/form3.h"
#include "image/imagetransfer.h"
#include "texts.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The main window with all four action buttons on, as after a search and a load.
struct MainWindow : MainWindowFixture {
    MainWindow()
    {
        form1->enableImageButtons();
        form1->enableModuleButtons();
    }

    Form3 *sendingWindow() const
    {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (auto *f = qobject_cast<Form3 *>(w); f && f->isVisible())
                return f;
        }
        return nullptr;
    }
};

QByteArray picture(int n)
{
    QByteArray data(n, 0);
    for (int i = 0; i < n; ++i)
        data[i] = char((i * 7) % 251);
    return data;
}

} // namespace

class TestTransferWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uploadShowsSendingWindowAndLocksActions();
    void uploadFollowsTheTickAtTheClick_data();
    void uploadFollowsTheTickAtTheClick();
    void uploadFailureClosesEverything();
    void transferReadsTheBoxes();
    void focusReturnsToTheButton();
    void refusedBoxSendsNothing();
    void closingMainWindowDuringUpload();
};

void TestTransferWindow::uploadShowsSendingWindowAndLocksActions()
{
    MainWindow w;
    w.m.image.setBitmap(imageOf(picture(256), 16), QString());
    w.module->faults.delayMs = 30; // every reply a little late, so the upload can be watched
    control<QLineEdit>(*w.form1, "Text2")->setText(QStringLiteral("4096"));

    bool seen = false;
    QTimer::singleShot(60ms, [&] {
        Form3 *sending = w.sendingWindow();
        QVERIFY(sending);
        seen = true;
        QCOMPARE(sending->windowTitle(), texts::Sending);
        QCOMPARE(sending->ProgressBar1->minimum(), 0);
        QCOMPARE(sending->ProgressBar1->maximum(), 100); // 256 bytes: a bar in percent
        QVERIFY(!control<QPushButton>(*w.form1, "Command2")->isEnabled());
        QVERIFY(!control<QPushButton>(*w.form1, "Command3")->isEnabled());
        QVERIFY(!control<QPushButton>(*w.form1, "Command4")->isEnabled());
        QCOMPARE(w.form1->cursor().shape(), Qt::WaitCursor);
        // No close box, nor any other window button.
        const Qt::WindowFlags flags = sending->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    });
    QTest::mouseClick(control<QPushButton>(*w.form1, "Command2"), Qt::LeftButton);

    QVERIFY(seen);
    QVERIFY(w.messages.isEmpty());
    QVERIFY(!w.sendingWindow());
    QCOMPARE(w.module->memory(4096, 256), picture(256));
    QVERIFY(control<QPushButton>(*w.form1, "Command2")->isEnabled());
    QVERIFY(control<QPushButton>(*w.form1, "Command4")->isEnabled());
    QCOMPARE(w.form1->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!w.m.link.portOpen());
}

void TestTransferWindow::uploadFollowsTheTickAtTheClick_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("rows") << false;
    QTest::newRow("compressed stream") << true;
}

void TestTransferWindow::uploadFollowsTheTickAtTheClick()
{
    QFETCH(bool, ticked);
    MainWindow w;
    const QByteArray flat = QByteArray(100, 'A') + picture(28);
    w.m.image.setBitmap(imageOf(flat, 16), QString());
    compressimage(w.m.image);
    control<QCheckBox>(*w.form1, "Check1")->setChecked(ticked);
    QTest::mouseClick(control<QPushButton>(*w.form1, "Command2"), Qt::LeftButton);
    QVERIFY(w.messages.isEmpty());
    const QByteArray expected = ticked ? w.m.image.compdata().left(w.m.image.complen() + 1) : flat;
    QCOMPARE(w.module->memory(0, quint32(expected.size())), expected);
}

void TestTransferWindow::uploadFailureClosesEverything()
{
    MainWindow w;
    w.m.image.setBitmap(imageOf(picture(200), 8), QString());
    w.module->faults.nakAt = 3; // the second DC4
    QTest::mouseClick(control<QPushButton>(*w.form1, "Command2"), Qt::LeftButton);
    QCOMPARE(w.messages, QStringList{texts::NoDc4});
    QVERIFY(!w.sendingWindow());
    QVERIFY(!w.m.link.portOpen());
    QCOMPARE(w.form1->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(control<QPushButton>(*w.form1, "Command2")->isEnabled());
}

void TestTransferWindow::transferReadsTheBoxes()
{
    MainWindow w;
    control<QLineEdit>(*w.form1, "Text2")->setText(QStringLiteral("&H400"));
    control<QLineEdit>(*w.form1, "Text3")->setText(QStringLiteral("70000"));
    control<QLineEdit>(*w.form1, "Text4")->setText(QStringLiteral("16"));
    control<QLineEdit>(*w.form1, "Text5")->setText(QStringLiteral("64"));
    control<QCheckBox>(*w.form1, "Check1")->setChecked(true);
    QTest::mouseClick(control<QPushButton>(*w.form1, "Command3"), Qt::LeftButton);
    QVERIFY(w.messages.isEmpty());
    const QByteArray expected =
        QByteArray::fromHex("0303020012701101 0303 020013000400 0303 02001c0f003f00 0303");
    QCOMPARE(w.line->wire(), expected);
    QCOMPARE(w.module->blocks().size(), 1);
    QVERIFY(w.module->blocks().first().packed);
}

// Disabling the button that has the focus hands it to the next control, the block width box;
// after the exchange it is back on the button, so the next key does not overwrite the width.
void TestTransferWindow::focusReturnsToTheButton()
{
    MainWindow w;
    w.m.image.setBitmap(imageOf(picture(256), 16), QString());
    control<QLineEdit>(*w.form1, "Text4")->setText(QStringLiteral("16"));
    control<QLineEdit>(*w.form1, "Text5")->setText(QStringLiteral("16"));
    w.form1->show();
    QApplication::setActiveWindow(w.form1.get());
    QVERIFY(QTest::qWaitForWindowActive(w.form1.get()));
    for (QPushButton *button :
         {control<QPushButton>(*w.form1, "Command2"), control<QPushButton>(*w.form1, "Command3")}) {
        button->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w.form1->focusWidget(), button);
    }
    QVERIFY(w.messages.isEmpty());
}

void TestTransferWindow::refusedBoxSendsNothing()
{
    MainWindow w;
    control<QLineEdit>(*w.form1, "Text6")->setText(QStringLiteral("256"));
    control<QLineEdit>(*w.form1, "Text4")->setText(QStringLiteral("16"));
    control<QLineEdit>(*w.form1, "Text5")->setText(QStringLiteral("64"));
    QTest::mouseClick(control<QPushButton>(*w.form1, "Command3"), Qt::LeftButton);
    QCOMPARE(w.messages,
             QStringList{QStringLiteral(
                 "The \"Address\" box must hold a whole number from 0 to 255; it holds \"256\".")});
    QVERIFY(w.line->wire().isEmpty());
    QVERIFY(control<QPushButton>(*w.form1, "Command3")->isEnabled());
}

void TestTransferWindow::closingMainWindowDuringUpload()
{
    MainWindow w;
    w.m.image.setBitmap(imageOf(picture(512), 16), QString());
    w.module->faults.noReplyAt = 2; // the stream waits for a DC4 that never comes
    w.m.link.setReplyTimeouts(20s, 20s);
    w.form1->show();
    QTimer::singleShot(50ms, [&] { w.form1->close(); });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(control<QPushButton>(*w.form1, "Command2"), Qt::LeftButton);
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(w.messages.isEmpty()); // the exchange ends without a word
    QVERIFY(!w.sendingWindow());
    QVERIFY(!w.m.link.portOpen());
}

QTEST_MAIN(TestTransferWindow)
#include "tst_transferwindow.moc"
