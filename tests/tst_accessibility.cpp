// What a screen reader is given of the windows: every control has a name, the boxes and scroll
// bars the text of the label that names them, and the spinners and swatches their values as the
// user sees them.

#include "image/form3.h"
#include "image/importwindow.h"
#include "regwindowfixture.h"
#include "startup/frmsplash.h"
#include "text/form5.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {

QAccessibleInterface *accessible(QWidget *control)
{
    return QAccessible::queryAccessibleInterface(control);
}

QString accessibleName(QWidget *control)
{
    QAccessibleInterface *a = accessible(control);
    return a ? a->text(QAccessible::Name) : QString();
}

// Whether a screen reader has nothing to read in the control but its children: a frame without a
// caption, or a label that shows neither text nor picture yet (an empty status line).
bool showsNothingOfItsOwn(const QWidget *w)
{
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title().isEmpty();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text().isEmpty() && l->pixmap().isNull();
    return w->metaObject() == &QFrame::staticMetaObject;
}

// The main window with every other window open: the register window (which has read the
// module), the slide-show window, the register-file chooser, the character window and the bitmap
// chooser; the import window with a picture; the "Sending..." window and the splash made as an
// upload and the start make them.
struct AllWindows : RegisterWindowFixture {
    AllWindows()
        : splash(m.link, [this]() -> SplashMainWindow & { return *form1; })
    {
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = folder.filePath(QStringLiteral("picture.png"));
        picture.save(path, "PNG");
        form1->importPicture(path);
        form1->show();
        modifyRegisters();
        QTest::mouseClick(form4()->Command1, Qt::LeftButton);
        QTest::mouseClick(form4()->Command2, Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(*form1, "Command5"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(*form1, "Command1"), Qt::LeftButton);
    }

    QMap<QString, QWidget *> windows() const
    {
        return {
            {QStringLiteral("Form1"), form1.get()},
            {QStringLiteral("Form2"), form1->otherWindow(Form1::OtherWindow::Form2)},
            {QStringLiteral("Form3"), const_cast<Form3 *>(&sending)},
            {QStringLiteral("Form4"), form4()},
            {QStringLiteral("Form5"), form1->otherWindow(Form1::OtherWindow::Form5)},
            {QStringLiteral("Form6"), form6()},
            {QStringLiteral("Form7"), form7()},
            {QStringLiteral("frmSplash"), const_cast<frmSplash *>(&splash)},
            {QStringLiteral("ImportWindow"), form1->otherWindow(Form1::OtherWindow::Import)},
        };
    }

    // A control of one of the windows by the window's name and its own.
    QWidget *find(const QString &window, const QString &name) const
    {
        QWidget *w = windows().value(window);
        return w ? w->findChild<QWidget *>(name) : nullptr;
    }

    QTemporaryDir folder;
    Form3 sending;
    frmSplash splash;
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyControlHasAName();
    void namesOfBoxesAndBars_data();
    void namesOfBoxesAndBars();
    void spinnerReadsAsSeen();
    void swatchReadsItsColour();
    void choiceIsReadWithItsLabel();
};

// Every control of every window (those with a form name of their own; the platform's parts inside
// the lists are named by the platform) has a name, and the controls that take the focus have
// names of their own: no two of the same kind share one in a window.
void TestAccessibility::everyControlHasAName()
{
    AllWindows w;
    const QMap<QString, QWidget *> windows = w.windows();
    for (auto window = windows.cbegin(); window != windows.cend(); ++window) {
        QVERIFY2(window.value(), qPrintable(window.key() + QStringLiteral(" is not open")));
        QMap<QPair<int, QString>, QString> focusable; // role and name: the control that has them
        int controls = 0;
        for (QWidget *c : window.value()->findChildren<QWidget *>()) {
            if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")) ||
                showsNothingOfItsOwn(c))
                continue;
            ++controls;
            const QString where = window.key() + QLatin1Char('.') + c->objectName();
            QAccessibleInterface *a = accessible(c);
            QVERIFY2(a, qPrintable(where));
            const QString name = a->text(QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(where + QStringLiteral(" has no name")));
            if (!(c->focusPolicy() & Qt::TabFocus))
                continue;
            const QPair<int, QString> key(int(a->role()), name);
            QVERIFY2(!focusable.contains(key),
                     qPrintable(QStringLiteral("%1 and %2 are both read as \"%3\"")
                                    .arg(focusable.value(key), where, name)));
            focusable.insert(key, where);
        }
        QVERIFY2(controls > 0, qPrintable(window.key()));
    }
}

void TestAccessibility::namesOfBoxesAndBars_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("file name box") << "Form1"
                                   << "Text1"
                                   << "BMP filename";
    QTest::newRow("address spinner") << "Form1"
                                     << "VScroll1"
                                     << "Address";
    QTest::newRow("block width") << "Form1"
                                 << "Text4"
                                 << "X:";
    QTest::newRow("bitmap chooser's name box") << "Form2"
                                               << "Text1"
                                               << "File name";
    QTest::newRow("directory list") << "Form2"
                                    << "Dir1"
                                    << "Directories";
    QTest::newRow("progress bar") << "Form3"
                                  << "ProgressBar1"
                                  << "Sending...";
    QTest::newRow("controller box") << "Form4"
                                    << "Text1_3"
                                    << "Reg 04 Horizontal size (Pixel width/8)-1";
    QTest::newRow("last controller box") << "Form4"
                                         << "Text1_23"
                                         << "Reg 28 Swivel mode line byte count";
    QTest::newRow("colour box") << "Form4"
                                << "Text2_16"
                                << "Colour 05 Green";
    QTest::newRow("colour bar") << "Form4"
                                << "HScroll1_16"
                                << "Colour 05 Green";
    QTest::newRow("swatch") << "Form4"
                            << "Shape1_5"
                            << "Colour 05";
    QTest::newRow("set-up pair") << "Form4"
                                 << "Text3_1"
                                 << "Power up block width, high byte";
    QTest::newRow("foreground box") << "Form5"
                                    << "Text1"
                                    << "Forground Colour";
    QTest::newRow("foreground spinner") << "Form5"
                                        << "VScroll1"
                                        << "Forground Colour";
    QTest::newRow("X spinner") << "Form5"
                               << "VScroll3"
                               << "X  Characters";
    QTest::newRow("text area") << "Form5"
                               << "Text5"
                               << "Text to send";
    QTest::newRow("file list") << "Form6"
                               << "File1"
                               << "Files";
    QTest::newRow("slide time") << "Form7"
                                << "Text1_0"
                                << "Time between slides";
    QTest::newRow("image 2 width") << "Form7"
                                   << "Text1_8"
                                   << "Image 2 block width, high byte";
    QTest::newRow("menu bar") << "Form1"
                              << "menuBar"
                              << "Menu bar";
    QTest::newRow("module menu") << "Form1"
                                 << "moduleMenu"
                                 << "Module";
    QTest::newRow("picture file") << "ImportWindow"
                                  << "pictureBox"
                                  << "Picture file";
    QTest::newRow("target height") << "ImportWindow"
                                   << "targetHeight"
                                   << "Target height";
    QTest::newRow("preview") << "ImportWindow"
                             << "preview"
                             << "Preview at the module's colours";
    QTest::newRow("put on display") << "ImportWindow"
                                    << "putButton"
                                    << "Put on display at 0, 0";
    QTest::newRow("logo") << "frmSplash"
                          << "imgLogo"
                          << "TAVIK logo";
}

// A box, a scroll bar, a list or a picture is read by the label beside it, the caption of its
// frame, or what it holds.
void TestAccessibility::namesOfBoxesAndBars()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    AllWindows w;
    QWidget *c = w.find(window, control);
    QVERIFY(c);
    QCOMPARE(accessibleName(c), name);
}

// A spinner is read as a spin button whose value is the one the user sees (the box beside it shows
// it after a blank), 0 at the bottom and its maximum at the top; a value set through the reader
// moves the spinner.
void TestAccessibility::spinnerReadsAsSeen()
{
    AllWindows w;
    auto *x =
        qobject_cast<QScrollBar *>(w.find(QStringLiteral("Form5"), QStringLiteral("VScroll3")));
    QVERIFY(x);
    for (int i = 0; i < 3; ++i)
        x->triggerAction(QAbstractSlider::SliderSingleStepSub); // the up arrow
    QAccessibleInterface *a = accessible(x);
    QCOMPARE(a->role(), QAccessible::SpinBox);
    QCOMPARE(a->text(QAccessible::Value), QStringLiteral("3"));
    QAccessibleValueInterface *value = a->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 3);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 80);
    QCOMPARE(value->minimumStepSize().toInt(), 1);
    value->setCurrentValue(7);
    QCOMPARE(
        qobject_cast<QLineEdit *>(w.find(QStringLiteral("Form5"), QStringLiteral("Text3")))->text(),
        QStringLiteral(" 7"));
}

// A swatch is described by the colour it shows.
void TestAccessibility::swatchReadsItsColour()
{
    AllWindows w;
    QWidget *swatch = w.find(QStringLiteral("Form4"), QStringLiteral("Shape1_14"));
    QVERIFY(swatch);
    QCOMPARE(accessible(swatch)->text(QAccessible::Description),
             QStringLiteral("red 240, green 240, blue 80"));
    w.form4()->HScroll1[42]->setValue(0);
    QCOMPARE(accessible(swatch)->text(QAccessible::Description),
             QStringLiteral("red 0, green 240, blue 80"));
}

// A choice of the import window is read as the choice it shows, labelled by the label beside it
// and its frame (on this platform a screen reader takes a combo box's label from that relation).
void TestAccessibility::choiceIsReadWithItsLabel()
{
    AllWindows w;
    QWidget *depth = w.find(QStringLiteral("ImportWindow"), QStringLiteral("depthBox"));
    QVERIFY(depth);
    QAccessibleInterface *a = accessible(depth);
    QCOMPARE(a->text(QAccessible::Value), QStringLiteral("4 bits (16 colours)"));
    QStringList labels;
    for (const auto &[other, relation] : a->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    QCOMPARE(labels, (QStringList{QStringLiteral("Depth:"), QStringLiteral("Conversion")}));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
