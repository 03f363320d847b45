// The import window on the in-process simulated line: what "Load", "Save BMP..." and "Put on
// display" give the module, the preview's colours, the display's size at opening, the refusals,
// the remembered depth, and a picture dropped on the main window.

#include "ctlrun.h"
#include "image/bmploader.h"
#include "image/form2.h"
#include "image/importwindow.h"
#include "kit/pictureview.h"
#include "link/protocol.h"
#include "regfixture.h"
#include "registers/form4.h"
#include "registers/registermap.h"
#include "registers/registerwindows.h"
#include "texts.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace tavik;
using namespace tavik::test;

namespace {

// A picture of colour patches over a grey ramp, so that every depth and dithering has work.
QImage testPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int ramp = x * 255 / std::max(1, size.width() - 1);
            const int patch = (x / 7 + y / 5) % 4;
            image.setPixel(x, y,
                           patch == 0   ? qRgb(ramp, ramp, ramp)
                           : patch == 1 ? qRgb(200, 40 + y * 3 % 200, ramp / 2)
                           : patch == 2 ? qRgb(30, ramp, 220)
                                        : qRgb(250, 250, 40));
        }
    }
    return image;
}

// Colour c of a look-up table unlike the module's first one: red falls, green rises, blue
// cycles; each register with 5 in its low four bits, which do not count.
std::array<quint8, ColourComponents> unusualColours()
{
    std::array<quint8, ColourComponents> colours{};
    for (int c = 0; c < ColourCount; ++c) {
        colours[size_t(3 * c)] = quint8((15 - c) << 4 | 5);
        colours[size_t(3 * c + 1)] = quint8(c << 4 | 5);
        colours[size_t(3 * c + 2)] = quint8((c % 4) * 5 << 4 | 5);
    }
    return colours;
}

QRgb unusualColour(int c)
{
    return qRgb((15 - c) * 17, c * 17, (c % 4) * 5 * 17);
}

void choose(QComboBox *box, int value)
{
    const int index = box->findData(value);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
}

// The main window on the line with the module, found or not, and a folder for the pictures.
struct Import : MainWindowFixture {
    explicit Import(bool found = true)
    {
        if (found)
            form1->enableModuleButtons();
    }

    // "Import picture..." from the File menu.
    ImportWindow *open() const
    {
        control<QAction>(*form1, "importAction")->trigger();
        return window();
    }
    ImportWindow *window() const
    {
        return qobject_cast<ImportWindow *>(form1->otherWindow(Form1::OtherWindow::Import));
    }
    Form4 *form4() const
    {
        return static_cast<RegisterWindows &>(form1->registerBoxes()).registerWindow();
    }
    // The module's look-up table registers hold unusualColours.
    void unusualModuleColours() const
    {
        for (int k = 0; k < ColourComponents; ++k)
            module->reg(ColourFirst + k) = unusualColours()[size_t(k)];
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString picture(const QString &name, const QSize &size) const
    {
        const QString file = path(name);
        if (!testPicture(size).save(file, "PNG"))
            qFatal("cannot save %s", qPrintable(file));
        return file;
    }
    QString box(const char *name) const { return control<QLineEdit>(*form1, name)->text(); }
    void setBox(const char *name, const QString &text) const
    {
        control<QLineEdit>(*form1, name)->setText(text);
    }
    // "Send image to EEprom" at address, and the bytes the module then holds there.
    QByteArray upload(quint32 address) const
    {
        setBox("Text2", QString::number(address));
        QTest::mouseClick(control<QPushButton>(*form1, "Command2"), Qt::LeftButton);
        const BmpImage &image = m.image.bmpdata();
        return module->memory(address, quint32(image.RowBytes * image.Height));
    }

    QTemporaryDir dir;
};

} // namespace

class TestImportWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadMatchesConvertAndFile_data();
    void loadMatchesConvertAndFile();
    void previewTakesTheColourBoxes();
    void putOnDisplay_data();
    void putOnDisplay();
    void refusalsSendNothing_data();
    void refusalsSendNothing();
    void displaySizeAtOpening_data();
    void displaySizeAtOpening();
    void depthIsRemembered();
    void saveFailureIsTold();
    void droppedPictureOpensIt();
};

void TestImportWindow::loadMatchesConvertAndFile_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("dither");
    QTest::addColumn<bool>("registerWindow"); // its colour boxes loaded, with unusual colours
    QTest::newRow("1 bit") << 1 << false << false;
    QTest::newRow("2 bits, error diffusion") << 2 << true << false;
    QTest::newRow("4 bits, the module's first colours") << 4 << false << false;
    QTest::newRow("4 bits, error diffusion, the register window's colours") << 4 << true << true;
    QTest::newRow("8 bits, error diffusion") << 8 << true << false;
}

// A picture loaded through the import window, fitted to the display, becomes the bitmap that the
// same picture converted by tavikctl convert and chosen with "File..." becomes: the same upload,
// attribute line and block size; "Save BMP..." writes the very file tavikctl writes.
void TestImportWindow::loadMatchesConvertAndFile()
{
    QFETCH(int, depth);
    QFETCH(bool, dither);
    QFETCH(bool, registerWindow);

    Import w;
    const QString png = w.picture(QStringLiteral("photo.png"), QSize(45, 30));
    QStringList options{QStringLiteral("--depth"), QString::number(depth), QStringLiteral("--fit"),
                        QStringLiteral("320x240")};
    if (dither)
        options << QStringLiteral("--dither");
    if (registerWindow) {
        w.unusualModuleColours();
        QTest::mouseClick(control<QPushButton>(*w.form1, "Command4"), Qt::LeftButton);
        QVERIFY(w.form4());
        const QString hex = w.path(QStringLiteral("unusual.hex"));
        QVERIFY(writeBytes(hex, colourRegisterFile(unusualColours())));
        options << QStringLiteral("--palette") << hex;
    }
    const Run run = runProgram(QStringLiteral(TAVIK_CTL_BIN),
                               QStringList{QStringLiteral("convert"), png, QStringLiteral("-o"),
                                           w.path(QStringLiteral("converted.bmp"))} +
                                   options);
    QVERIFY2(run.status == 0, qPrintable(run.err));

    ImportWindow *import = w.open();
    QVERIFY(import && import->isVisible());
    QVERIFY(import->openPicture(png));
    choose(import->depthBox, depth);
    choose(import->sizeModeBox, int(SizeMode::Fit));
    choose(import->ditheringBox, int(dither ? Dithering::Diffuse : Dithering::None));
    QTest::mouseClick(import->loadButton, Qt::LeftButton);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(u'\n')));
    QCOMPARE(w.box("Text1"), QDir::toNativeSeparators(png));
    const QString attributes = control<QLabel>(*w.form1, "Label2")->text();
    const QString blockX = w.box("Text4");
    const QString blockY = w.box("Text5");
    QVERIFY(!control<QLabel>(*w.form1, "Image1")->pixmap().isNull());
    const QByteArray imported = w.upload(0);
    QVERIFY(import->saveBmpTo(w.path(QStringLiteral("saved.bmp"))));
    QCOMPARE(fileBytes(w.path(QStringLiteral("saved.bmp"))),
             fileBytes(w.path(QStringLiteral("converted.bmp"))));

    QTest::mouseClick(control<QPushButton>(*w.form1, "Command1"), Qt::LeftButton);
    auto *chooser = qobject_cast<Form2 *>(w.form1->otherWindow(Form1::OtherWindow::Form2));
    QVERIFY(chooser);
    QVERIFY(chooser->setPath(w.dir.path()));
    chooser->fileClicked(QStringLiteral("converted.bmp"));
    QTest::mouseClick(chooser->Command1, Qt::LeftButton);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(u'\n')));
    QCOMPARE(control<QLabel>(*w.form1, "Label2")->text(), attributes);
    QCOMPARE(w.box("Text4"), blockX);
    QCOMPARE(w.box("Text5"), blockY);
    QCOMPARE(w.upload(0x10000), imported);
    QVERIFY(!imported.isEmpty());
}

// At 4 bits the preview shows the colours of the register window's colour boxes while that
// window is loaded, and the module's first colours before: opening the import window does not
// load it. A colour moved in the register window shows in the next conversion.
void TestImportWindow::previewTakesTheColourBoxes()
{
    Import w;
    w.unusualModuleColours();
    ImportWindow *import = w.open();
    QVERIFY(import);
    QVERIFY(import->openPicture(w.picture(QStringLiteral("p.png"), QSize(64, 8))));
    choose(import->depthBox, 4);
    import->converted();
    QVERIFY(!w.form4());
    QCOMPARE(w.frames(CMD_READREGS), 1); // registers 3, 4 and 5 only
    QCOMPARE(import->preview->picture().colorTable().at(1), qRgb(0, 0, 0xAA));
    QCOMPARE(import->preview->picture().colorTable().at(14), qRgb(0xFF, 0xFF, 0x55));
    QCOMPARE(import->coloursNote->text(),
             QStringLiteral("Colours: the module's colours at start (the register window is not "
                            "open; its colour look-up table is used once it is)."));

    QTest::mouseClick(control<QPushButton>(*w.form1, "Command4"), Qt::LeftButton);
    QVERIFY(w.form4());
    const QImage &shown = import->converted().indexed;
    QCOMPARE(import->preview->picture().cacheKey(), shown.cacheKey());
    for (int c = 0; c < ColourCount; ++c)
        QCOMPARE(shown.colorTable().at(c), unusualColour(c));
    QCOMPARE(import->coloursNote->text(),
             QStringLiteral("Colours: the colour look-up table of the register window."));

    // Colour 0's red to F0 in the register window.
    w.form4()->HScroll1[0]->setValue(0xF0);
    QCOMPARE(import->converted().indexed.colorTable().at(0), qRgb(0xFF, 0, 0));
    QVERIFY(w.messages.isEmpty());
}

void TestImportWindow::putOnDisplay_data()
{
    QTest::addColumn<QList<int>>("registers"); // 3, 4 and 5
    QTest::addColumn<QSize>("display");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("blockWidth");
    // A 40 x 20 picture as it is: at 4 bits 20 bytes a row on a 160-byte display row.
    QTest::newRow("320 x 240, 4 bits")
        << QList<int>{0x27, 0xEF, 0} << QSize(320, 240) << 4 << QPoint(16, 10) << 1608 << 20;
    QTest::newRow("640 x 480, 1 bit")
        << QList<int>{79, 0xDF, 1} << QSize(640, 480) << 1 << QPoint(24, 100) << 8003 << 5;
    QTest::newRow("320 x 240, 2 bits, the first row")
        << QList<int>{0x27, 0xEF, 0} << QSize(320, 240) << 2 << QPoint(4, 0) << 1 << 10;
    QTest::newRow("320 x 240, 8 bits, the last rows")
        << QList<int>{0x27, 0xEF, 0} << QSize(320, 240) << 8 << QPoint(280, 220) << 70680 << 40;
}

// "Put on display" stores the picture at "EEprom Add" and copies it to the point: the display's
// size read from the module at opening, the display address and block computed from it and
// written into the main window's boxes, the picture on the display pixel for pixel.
void TestImportWindow::putOnDisplay()
{
    QFETCH(QList<int>, registers);
    QFETCH(QSize, display);
    QFETCH(int, depth);
    QFETCH(QPoint, at);
    QFETCH(int, address);
    QFETCH(int, blockWidth);

    Import w;
    w.module->reg(HorizontalSizeIndex) = quint8(registers[0]);
    w.module->reg(VerticalSizeLowIndex) = quint8(registers[1]);
    w.module->reg(VerticalSizeHighIndex) = quint8(registers[2]);
    QVERIFY(w.module->setDepth(depth));
    w.setBox("Text2", QStringLiteral("4096"));
    ImportWindow *import = w.open();
    QVERIFY(import);
    QCOMPARE(QSize(import->displayWidth->value(), import->displayHeight->value()), display);
    QCOMPARE(import->displayNote->text(), QStringLiteral("Read from the module."));
    QVERIFY(import->openPicture(w.picture(QStringLiteral("p.png"), QSize(40, 20))));
    choose(import->depthBox, depth);
    choose(import->sizeModeBox, int(SizeMode::AsItIs));
    import->xBox->setValue(at.x());
    import->yBox->setValue(at.y());
    QCOMPARE(import->putButton->text().remove(u'&'),
             QStringLiteral("Put on display at %1, %2").arg(at.x()).arg(at.y()));
    const ConvertedPicture picture = import->converted();
    QTest::mouseClick(import->putButton, Qt::LeftButton);

    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(u'\n')));
    QCOMPARE(w.box("Text3"), QString::number(address));
    QCOMPARE(w.box("Text4"), QString::number(blockWidth));
    QCOMPARE(w.box("Text5"), QStringLiteral("20"));
    QCOMPARE(w.box("Text1"), QDir::toNativeSeparators(w.path(QStringLiteral("p.png"))));
    QCOMPARE(w.module->memory(4096, quint32(blockWidth * 20)), flatten(picture.image));
    QCOMPARE(w.module->blocks().size(), 1);
    const sim::BlockRecord block = w.module->blocks().first();
    QCOMPARE(block.display, quint32(address));
    QCOMPARE(block.memory, 4096u);
    QCOMPARE(block.width, quint32(blockWidth));
    QCOMPARE(block.height, 20u);
    QVERIFY(!block.packed);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            QCOMPARE(int(w.module->pixelAt(at.x() + x, at.y() + y)),
                     picture.indexed.pixelIndex(x, y));
}

void TestImportWindow::refusalsSendNothing_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("eeprom");
    QTest::addColumn<QString>("message");
    QTest::newRow("x inside a byte")
        << QPoint(3, 0) << QStringLiteral("0")
        << QStringLiteral("The picture cannot start at x 3: at 4 bits per pixel x must fall on a "
                          "byte, a multiple of 2. The nearest are 2 and 4.");
    QTest::newRow("past the last column")
        << QPoint(300, 0) << QStringLiteral("0")
        << QStringLiteral("A 40 x 20 picture does not fit the 320 x 240 display from (300, 0): it "
                          "would reach column 339, beyond the last column 319.");
    QTest::newRow("past the module's memory")
        << QPoint(0, 0) << QStringLiteral("16777000")
        << QStringLiteral("The image does not fit in the module's memory: 400 bytes from address "
                          "16777000 would end at 16777399, beyond the last address 16777215.");
    QTest::newRow("EEprom Add out of range")
        << QPoint(0, 0) << QStringLiteral("-5")
        << QStringLiteral("The \"EEprom Add\" box must hold a whole number from 0 to 16777215; it "
                          "holds \"-5\".");
}

// A refusal is told before anything is sent or changed on the main window.
void TestImportWindow::refusalsSendNothing()
{
    QFETCH(QPoint, at);
    QFETCH(QString, eeprom);
    QFETCH(QString, message);

    Import w;
    ImportWindow *import = w.open();
    QVERIFY(import);
    QVERIFY(import->openPicture(w.picture(QStringLiteral("p.png"), QSize(40, 20))));
    choose(import->depthBox, 4);
    choose(import->sizeModeBox, int(SizeMode::AsItIs));
    import->xBox->setValue(at.x());
    import->yBox->setValue(at.y());
    w.setBox("Text2", eeprom);
    const QByteArray before = w.line->wire();
    QTest::mouseClick(import->putButton, Qt::LeftButton);
    QCOMPARE(w.messages, QStringList{message});
    QCOMPARE(w.messageParents, QList<QWidget *>{import});
    QCOMPARE(w.line->wire(), before);
    QCOMPARE(w.m.image.bmpdata().Height, 0);
    QCOMPARE(control<QLabel>(*w.form1, "Label2")->text(), texts::NoImage);
    QCOMPARE(w.box("Text3"), QStringLiteral("0"));
    QVERIFY(w.box("Text4").isEmpty());
}

void TestImportWindow::displaySizeAtOpening_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("noReplyAt");
    QTest::addColumn<bool>("tried"); // a read of the registers went out
    QTest::addColumn<QString>("note");
    QTest::newRow("module not found")
        << false << 0 << false
        << QStringLiteral("The module was not found, so a display of 320 x 240 pixels is assumed. "
                          "Type the size of yours if it differs.");
    QTest::newRow("the read fails")
        << true << 1 << true
        << QStringLiteral("The display's size could not be read from the module (Communication "
                          "error !), so 320 x 240 pixels is assumed. Type the size of yours if it "
                          "differs.");
}

// Where the module was not found, or its registers cannot be read, the window assumes 320 x 240
// and says so in itself, without a message box; the size typed then counts.
void TestImportWindow::displaySizeAtOpening()
{
    QFETCH(bool, found);
    QFETCH(int, noReplyAt);
    QFETCH(bool, tried);
    QFETCH(QString, note);

    Import w(found);
    w.module->reg(HorizontalSizeIndex) = 79;
    w.module->faults.noReplyAt = noReplyAt;
    ImportWindow *import = w.open();
    QVERIFY(import && import->isVisible());
    QCOMPARE(!w.line->wire().isEmpty(), tried);
    QVERIFY(w.messages.isEmpty());
    QCOMPARE(import->displayNote->text(), note);
    QCOMPARE(import->display().width, 320);
    QCOMPARE(import->display().height, 240);
    QCOMPARE(QSize(import->targetWidth->value(), import->targetHeight->value()), QSize(320, 240));

    // A 640-pixel display typed: the target follows, the picture is fitted to it.
    import->displayWidth->setValue(640);
    QCOMPARE(import->display().width, 640);
    QVERIFY(import->openPicture(w.picture(QStringLiteral("p.png"), QSize(40, 20))));
    QCOMPARE(import->converted().indexed.size(), QSize(480, 240));
}

// The depth chosen last is what the next window starts with; it is kept in the settings folder
// the tests use, never the user's.
void TestImportWindow::depthIsRemembered()
{
    {
        Import w;
        ImportWindow *import = w.open();
        QVERIFY(import);
        choose(import->depthBox, 2);
        import->depthBox->setFocus();
        QTest::keyClick(import->depthBox, Qt::Key_Down); // 4 bits
        QTest::keyClick(import->depthBox, Qt::Key_Down); // 8 bits
        QCOMPARE(import->depthBox->currentData().toInt(), 8);
    }
    const QString file = testSettingsFolder() + QStringLiteral("/tavik/tavik.conf");
    QVERIFY2(QFile::exists(file), qPrintable(file));
    Import w;
    ImportWindow *import = w.open();
    QVERIFY(import);
    QCOMPARE(import->depthBox->currentData().toInt(), 8);
    QCOMPARE(import->xBox->singleStep(), 1);
    choose(import->depthBox, 1);
    QCOMPARE(import->xBox->singleStep(), 8);
}

// "Save BMP..." onto a directory writes nothing and says why.
void TestImportWindow::saveFailureIsTold()
{
    Import w;
    ImportWindow *import = w.open();
    QVERIFY(import);
    QVERIFY(import->openPicture(w.picture(QStringLiteral("p.png"), QSize(10, 10))));
    QVERIFY(QDir(w.dir.path()).mkdir(QStringLiteral("folder.bmp")));
    QVERIFY(!import->saveBmpTo(w.path(QStringLiteral("folder.bmp"))));
    QCOMPARE(w.messages, QStringList{QStringLiteral("Cannot save \"%1\": it is a directory, not a "
                                                    "file.")
                                         .arg(w.path(QStringLiteral("folder.bmp")))});
}

// A picture dropped on the main window opens the import window with that picture; a second drop
// brings the same window forward with the new picture.
void TestImportWindow::droppedPictureOpensIt()
{
    Import w;
    w.form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form1.get()));
    QWidget *target = control<QLineEdit>(*w.form1, "Text2");
    const QPoint at = target->mapTo(w.form1.get(), target->rect().center());
    const auto drop = [&](const QString &path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.form1.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.form1.get(), &dropped);
        QVERIFY(dropped.isAccepted());
    };
    const QString first = w.picture(QStringLiteral("first.png"), QSize(12, 7));
    drop(first);
    ImportWindow *import = w.window();
    QVERIFY(import && import->isVisible());
    QCOMPARE(import->picturePath(), first);
    QCOMPARE(import->original->picture().size(), QSize(12, 7));
    QCOMPARE(import->pictureBox->text(), QDir::toNativeSeparators(first));
    QCOMPARE(import->pictureSize->text(), QStringLiteral("The picture is 12 x 7 pixels."));

    const QString second = w.picture(QStringLiteral("second.png"), QSize(9, 4));
    drop(second);
    QCOMPARE(w.window(), import);
    QCOMPARE(import->picturePath(), second);
    QCOMPARE(control<QLineEdit>(*w.form1, "Text2")->text(), QStringLiteral("0"));
    QVERIFY(w.messages.isEmpty());
}

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
