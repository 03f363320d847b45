#include "app/form1.h"
#include "app/module1.h"
#include "bmpfixture.h"
#include "files.h"
#include "image/bmploader.h"
#include "image/compressor.h"
#include "image/form2.h"
#include "kit/twips.h"
#include "kit/widgetreporter.h"
#include "texts.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <sys/stat.h>

using namespace tavik;
using namespace tavik::test;

namespace {

// The pictures the tests choose from, in a folder of their own:
//   a.bmp    33 x 10, 1 bpp: RowBytes 5, Stride 8
//   b.bmp    24 x 6, 24 bpp: RowBytes 72, no depth text
//   rle.bmp  RLE8 coded, refused by the loader
//   short.bmp  ends halfway through its pixels, refused
//   bad.bmp  no picture at all
//   regs.hex a register file, which the other chooser puts into filepath
//   sub/c.bmp
struct Pictures {
    Pictures()
    {
        QVERIFY(writeBytes(path(QStringLiteral("a.bmp")), bitmap(33, 10, 1)));
        QVERIFY(writeBytes(path(QStringLiteral("b.bmp")), bitmap(24, 6, 24, 0, 5)));
        QVERIFY(writeBytes(path(QStringLiteral("rle.bmp")), bitmap(8, 8, 8, 1)));
        QVERIFY(writeBytes(path(QStringLiteral("short.bmp")), bitmap(16, 16, 8).chopped(100)));
        QVERIFY(writeBytes(path(QStringLiteral("bad.bmp")), QByteArray("no picture in here")));
        QVERIFY(writeBytes(path(QStringLiteral("regs.hex")), QByteArray(248, '0')));
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        QVERIFY(writeBytes(path(QStringLiteral("sub/c.bmp")), bitmap(8, 4, 8)));
    }

    // As the chooser builds it.
    QString path(const QString &name) const { return QDir::toNativeSeparators(dir.filePath(name)); }

    BmpImage image(const QString &name) const
    {
        LoadResult loaded = loadBmp(path(name));
        return loaded.ok() ? *loaded.image : BmpImage{};
    }

    QTemporaryDir dir;
};

// The main window on an in-process line, with every message box recorded.
struct MainWindow : MainWindowFixture {
    MainWindow() { form1->show(); }
    ~MainWindow() { delete chooser(); }

    Form2 *chooser() const
    {
        return qobject_cast<Form2 *>(form1->otherWindow(Form1::OtherWindow::Form2));
    }

    // "File...", then the chooser moved to dir.
    Form2 *openChooser(const QString &dir = QString())
    {
        QTest::mouseClick(control<QPushButton>(*form1, "Command1"), Qt::LeftButton);
        Form2 *f = chooser();
        if (f && !dir.isEmpty())
            f->setPath(dir);
        return f;
    }
};

void clickFile(Form2 *f, const QString &name)
{
    const QList<QListWidgetItem *> items = f->File1->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    f->File1->scrollToItem(items.first());
    QTest::mouseClick(f->File1->viewport(), Qt::LeftButton, {},
                      f->File1->visualItemRect(items.first()).center());
}

void openDirectory(Form2 *f, const QString &name)
{
    const QList<QTreeWidgetItem *> items =
        f->Dir1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(items.size(), 1);
    f->Dir1->scrollToItem(items.first());
    const QPoint at = f->Dir1->visualItemRect(items.first()).center();
    QTest::mouseClick(f->Dir1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f->Dir1->viewport(), Qt::LeftButton, {}, at);
}

QStringList entries(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

bool hasPicture(const QLabel *box)
{
    return !box->pixmap().isNull();
}

// Chooses a file in dir through the chooser and confirms it.
void load(MainWindow &w, const Pictures &p, const QString &name)
{
    Form2 *f = w.openChooser(p.dir.path());
    QVERIFY(f);
    clickFile(f, name);
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QTRY_VERIFY(!w.chooser());
}

void compareImages(const BmpImage &actual, const BmpImage &expected)
{
    QCOMPARE(actual.Width, expected.Width);
    QCOMPARE(actual.Height, expected.Height);
    QCOMPARE(actual.Stride, expected.Stride);
    QCOMPARE(actual.RowBytes, expected.RowBytes);
    QCOMPARE(actual.BitsPerPixel, expected.BitsPerPixel);
    QCOMPARE(actual.Pixels, expected.Pixels);
}

// Everything a load or a compression can change.
struct MainState {
    explicit MainState(const MainWindow &w)
        : image(w.m.image.bmpdata())
        , compdata(w.m.image.compdata())
        , complen(w.m.image.complen())
        , name(control<QLineEdit>(*w.form1, "Text1")->text())
        , picture(control<QLabel>(*w.form1, "Image1")->pixmap().cacheKey())
        , attributes(control<QLabel>(*w.form1, "Label2")->text())
        , blockX(control<QLineEdit>(*w.form1, "Text4")->text())
        , blockY(control<QLineEdit>(*w.form1, "Text5")->text())
        , sizeLine(control<QLabel>(*w.form1, "Label5")->text())
        , ticked(control<QCheckBox>(*w.form1, "Check1")->isChecked())
        , imageButtons(control<QPushButton>(*w.form1, "Command2")->isEnabled() &&
                       control<QPushButton>(*w.form1, "Command3")->isEnabled())
    {
    }

    BmpImage image;
    QByteArray compdata;
    qint32 complen;
    QString name;
    qint64 picture;
    QString attributes;
    QString blockX;
    QString blockY;
    QString sizeLine;
    bool ticked;
    bool imageButtons;
};

void compareStates(const MainState &actual, const MainState &expected)
{
    compareImages(actual.image, expected.image);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(actual.compdata, expected.compdata);
    QCOMPARE(actual.complen, expected.complen);
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.picture, expected.picture);
    QCOMPARE(actual.attributes, expected.attributes);
    QCOMPARE(actual.blockX, expected.blockX);
    QCOMPARE(actual.blockY, expected.blockY);
    QCOMPARE(actual.sizeLine, expected.sizeLine);
    QCOMPARE(actual.ticked, expected.ticked);
    QCOMPARE(actual.imageButtons, expected.imageButtons);
}

// Notes when a window is closed.
class CloseLog : public QObject {
public:
    explicit CloseLog(std::function<void()> closed)
        : m_closed(std::move(closed))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            m_closed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_closed;
};

} // namespace

class TestForm2 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening();
    void listsShowTheDirectory();
    void clickingAFile();
    void pathRule_data();
    void pathRule();
    void okInOrder();
    void cancelKeepsTheMainWindow_data();
    void cancelKeepsTheMainWindow();
    void directoryChangeKeepsTheClickedFile();
    void okRefused_data();
    void okRefused();
    void secondFileReplacesEveryField_data();
    void secondFileReplacesEveryField();
    void compressionBeforeAnyImage_data();
    void compressionBeforeAnyImage();
    void everyClickCompresses_data();
    void everyClickCompresses();
    void drives();
    void twoBitPreview();
};

// "File..." opens the chooser on the process's current directory, empty, and brings the open one
// forward; closed, it is gone, and the next one starts afresh. Closing the main window closes it.
void TestForm2::opening()
{
    Pictures p;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(p.dir.path()));
    MainWindow w;

    Form2 *f = w.openChooser();
    QVERIFY(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(f->windowTitle(), texts::File);
    QCOMPARE(f->previewFrame->title(), texts::Preview);
    QCOMPARE(f->Command1->text(), texts::Ok);
    QCOMPARE(f->Command2->text(), texts::Cancel);
    QCOMPARE(f->size(), twipsSize(4332, 3096));
    QCOMPARE(f->minimumSize(), f->maximumSize());
    QVERIFY(!(f->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(f->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!f->parentWidget());
    QCOMPARE(f->path(), QDir::cleanPath(p.dir.path()));
    QCOMPARE(entries(f->File1), (QStringList{"a.bmp", "b.bmp", "bad.bmp", "rle.bmp", "short.bmp"}));
    QVERIFY(f->Text1->text().isEmpty());
    QVERIFY(!hasPicture(f->Image1));

    clickFile(f, QStringLiteral("a.bmp"));
    QCOMPARE(f->Text1->text(), QStringLiteral("a.bmp"));
    QCOMPARE(w.openChooser(), f); // brought forward, unchanged
    QCOMPARE(f->Text1->text(), QStringLiteral("a.bmp"));
    QVERIFY(f->isVisible());

    QVERIFY(QDir::setCurrent(p.dir.filePath(QStringLiteral("sub"))));
    f->close();
    QTRY_VERIFY(!w.chooser());
    Form2 *again = w.openChooser();
    QVERIFY(again);
    QCOMPARE(again->path(), QDir::cleanPath(p.dir.filePath(QStringLiteral("sub"))));
    QCOMPARE(entries(again->File1), QStringList{QStringLiteral("c.bmp")});
    QVERIFY(again->Text1->text().isEmpty());
    QVERIFY(!hasPicture(again->Image1));

    QVERIFY(QDir::setCurrent(saved));
    QPointer<Form2> open = again;
    w.form1->close();
    QVERIFY(!open || !open->isVisible());
    QVERIFY(w.messages.isEmpty());
}

// The file list holds the directory's "*.bmp" files in any case of the letters, and nothing else;
// the directory list its ancestors, each inside the one before, and its subdirectories.
void TestForm2::listsShowTheDirectory()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    for (const char *name : {"a.bmp", "B.BMP", "c.Bmp", "d.txt", "e.bmp.txt", "fbmp"})
        QVERIFY(writeBytes(dir.filePath(QLatin1String(name)), bitmap(4, 4, 8)));
    for (const char *name : {"zeta", "pics.bmp", "Alpha"})
        QVERIFY(dir.mkdir(QLatin1String(name)));
    // Links: only the one that leads to a directory is a directory.
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("zeta")), dir.filePath(QStringLiteral("dirlink"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("d.txt")),
                        dir.filePath(QStringLiteral("filelink"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("devlink"))));
    // Nor is a FIFO or a device named like a bitmap a file to offer: opening one for the preview
    // would wait for a writer.
    QCOMPARE(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.bmp"))).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("null.bmp"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")),
                        dir.filePath(QStringLiteral("deadlink"))));

    MainWindow w;
    Form2 *f = w.openChooser(tmp.path());
    QVERIFY(f);
    QCOMPARE(entries(f->File1), (QStringList{"a.bmp", "B.BMP", "c.Bmp"}));

    QStringList chain;
    const QTreeWidgetItem *item = f->Dir1->topLevelItem(0);
    QCOMPARE(f->Dir1->topLevelItemCount(), 1);
    QCOMPARE(item->text(0), QDir::toNativeSeparators(QDir::rootPath()));
    while (item->childCount() == 1 && item != f->Dir1->currentItem()) {
        item = item->child(0);
        chain << item->text(0);
    }
    QCOMPARE(item, f->Dir1->currentItem());
    QCOMPARE(QDir::rootPath() + chain.join(QLatin1Char('/')), QDir::cleanPath(tmp.path()));
    QStringList subdirectories;
    for (int i = 0; i < item->childCount(); ++i)
        subdirectories << item->child(i)->text(0);
    QCOMPARE(subdirectories, (QStringList{"Alpha", "dirlink", "pics.bmp", "zeta"}));

    // An ancestor opens as well as a subdirectory does.
    openDirectory(f, QStringLiteral("pics.bmp"));
    QCOMPARE(f->path(), QDir::cleanPath(dir.filePath(QStringLiteral("pics.bmp"))));
    QVERIFY(f->File1->count() == 0);
    openDirectory(f, dir.dirName());
    QCOMPARE(f->path(), QDir::cleanPath(tmp.path()));
    QCOMPARE(f->File1->count(), 3);
}

// A click builds filepath, shows the name and the picture; a file the picture loader cannot
// read leaves the preview empty, not showing the picture before.
void TestForm2::clickingAFile()
{
    Pictures p;
    MainWindow w;
    Form2 *f = w.openChooser(p.dir.path());
    QVERIFY(f);

    clickFile(f, QStringLiteral("a.bmp"));
    QCOMPARE(w.m.image.filepath(), p.path(QStringLiteral("a.bmp")));
    QCOMPARE(f->Text1->text(), QStringLiteral("a.bmp"));
    QVERIFY(hasPicture(f->Image1));
    QCOMPARE(f->Image1->pixmap().size(), QSize(33, 10));
    QVERIFY(f->Image1->hasScaledContents());

    clickFile(f, QStringLiteral("bad.bmp"));
    QCOMPARE(w.m.image.filepath(), p.path(QStringLiteral("bad.bmp")));
    QCOMPARE(f->Text1->text(), QStringLiteral("bad.bmp"));
    QVERIFY(!hasPicture(f->Image1));

    // The arrow keys move the choice as clicks do.
    QTest::keyClick(f->File1, Qt::Key_Up);
    QCOMPARE(w.m.image.filepath(), p.path(QStringLiteral("b.bmp")));
    QCOMPARE(f->Image1->pixmap().size(), QSize(24, 6));

    // The other chooser has built filepath since: clicking the chosen file again takes it back.
    w.m.image.filepath() = p.path(QStringLiteral("regs.hex"));
    clickFile(f, QStringLiteral("b.bmp"));
    QCOMPARE(w.m.image.filepath(), p.path(QStringLiteral("b.bmp")));

    // Nothing of this touches the main window.
    QVERIFY(control<QLineEdit>(*w.form1, "Text1")->text().isEmpty());
    QCOMPARE(w.m.image.bmpdata().Height, 0);
    QVERIFY(w.messages.isEmpty());
}

void TestForm2::pathRule_data()
{
    QTest::addColumn<QString>("directory"); // TMP: a temporary folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("name.bmp")
                          << QStringLiteral("/name.bmp");
    QTest::newRow("folder") << QStringLiteral("TMP") << QStringLiteral("A.BMP")
                            << QStringLiteral("TMP/A.BMP");
    QTest::newRow("folder given with a separator at its end")
        << QStringLiteral("TMP/") << QStringLiteral("a.bmp") << QStringLiteral("TMP/a.bmp");
    QTest::newRow("subfolder") << QStringLiteral("TMP/sub") << QStringLiteral("c.bmp")
                               << QStringLiteral("TMP/sub/c.bmp");
}

// One separator between the directory and the name, at a root as well.
void TestForm2::pathRule()
{
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, path);
    Pictures p;
    const QString tmp = QDir::cleanPath(p.dir.path());
    directory.replace(QStringLiteral("TMP"), tmp);
    path = QDir::toNativeSeparators(path.replace(QStringLiteral("TMP"), tmp));

    MainWindow w;
    Form2 *f = w.openChooser();
    QVERIFY(f);
    QVERIFY(f->setPath(directory));
    f->fileClicked(name);
    QCOMPARE(w.m.image.filepath(), path);
    QCOMPARE(f->Text1->text(), name);
    QCOMPARE(chooserPath(f->path(), name), path);
}

// "OK" fills the main window in its order: the name, the picture, the attributes and block size
// with the buttons, the box unticked without compressing, "0 Bytes", and the chooser closes. What
// was typed into the name box plays no part.
void TestForm2::okInOrder()
{
    Pictures p;
    MainWindow w;
    Form1 &f1 = *w.form1;
    load(w, p, QStringLiteral("b.bmp"));
    QTest::mouseClick(control<QCheckBox>(f1, "Check1"), Qt::LeftButton);
    QVERIFY(control<QCheckBox>(f1, "Check1")->isChecked());
    const QString oldLine = control<QLabel>(f1, "Label5")->text();
    QCOMPARE(oldLine, QStringLiteral(" %1").arg(w.m.image.complen()) + texts::Bytes);
    const MainState before(w);

    Form2 *f = w.openChooser(p.dir.path());
    QVERIFY(f);
    clickFile(f, QStringLiteral("a.bmp"));
    QTest::keyClicks(f->Text1, QStringLiteral("other"));

    QStringList log;
    const auto picture = [&] {
        return control<QLabel>(f1, "Image1")->pixmap().cacheKey() == before.picture
                   ? QStringLiteral("old picture")
                   : QStringLiteral("new picture");
    };
    const auto attributes = [&] {
        return control<QLabel>(f1, "Label2")->text() == before.attributes
                   ? QStringLiteral("old attributes")
                   : QStringLiteral("new attributes");
    };
    connect(control<QLineEdit>(f1, "Text1"), &QLineEdit::textChanged, f,
            [&] { log << QStringLiteral("name, %1, %2").arg(picture(), attributes()); });
    connect(control<QLineEdit>(f1, "Text4"), &QLineEdit::textChanged, f,
            [&] { log << QStringLiteral("block X, %1, %2").arg(picture(), attributes()); });
    connect(control<QLineEdit>(f1, "Text5"), &QLineEdit::textChanged, f,
            [&] { log << QStringLiteral("block Y"); });
    connect(control<QCheckBox>(f1, "Check1"), &QCheckBox::toggled, f, [&](bool on) {
        log << QStringLiteral("ticked %1, buttons %2, line \"%3\"")
                   .arg(int(on))
                   .arg(int(control<QPushButton>(f1, "Command2")->isEnabled() &&
                            control<QPushButton>(f1, "Command3")->isEnabled()))
                   .arg(control<QLabel>(f1, "Label5")->text());
    });
    CloseLog closing([&] {
        log << QStringLiteral("closed, line \"%1\"").arg(control<QLabel>(f1, "Label5")->text());
    });
    f->installEventFilter(&closing);

    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QCOMPARE(log, (QStringList{
                      QStringLiteral("name, old picture, old attributes"),
                      QStringLiteral("block X, new picture, new attributes"),
                      QStringLiteral("block Y"),
                      QStringLiteral("ticked 0, buttons 1, line \"%1\"").arg(oldLine),
                      QStringLiteral("closed, line \"%1\"").arg(texts::ZeroBytes),
                  }));
    QTRY_VERIFY(!w.chooser());

    const QString path = p.path(QStringLiteral("a.bmp"));
    QCOMPARE(control<QLineEdit>(f1, "Text1")->text(), path);
    QCOMPARE(control<QLabel>(f1, "Image1")->pixmap().size(), QSize(33, 10));
    QVERIFY(control<QLabel>(f1, "Image1")->hasScaledContents());
    QCOMPARE(control<QLabel>(f1, "Label2")->text(),
             QStringLiteral("33x10, %1  80%2").arg(texts::Depth1, texts::Bytes));
    QCOMPARE(control<QLineEdit>(f1, "Text4")->text(), QStringLiteral("5"));
    QCOMPARE(control<QLineEdit>(f1, "Text5")->text(), QStringLiteral("10"));
    QVERIFY(control<QPushButton>(f1, "Command2")->isEnabled() &&
            control<QPushButton>(f1, "Command3")->isEnabled());
    QVERIFY(!control<QCheckBox>(f1, "Check1")->isChecked());
    QCOMPARE(control<QLabel>(f1, "Label5")->text(), texts::ZeroBytes);
    compareImages(w.m.image.bmpdata(), p.image(QStringLiteral("a.bmp")));
    // Unticking by the program did not compress: the stream is still the one of the last click.
    QCOMPARE(w.m.image.compdata(), before.compdata);
    QCOMPARE(w.m.image.complen(), before.complen);
    QVERIFY(w.messages.isEmpty());
}

void TestForm2::cancelKeepsTheMainWindow_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box") << true;
}

// Cancel and the close box close the chooser and change nothing but filepath, which the click
// set.
void TestForm2::cancelKeepsTheMainWindow()
{
    QFETCH(bool, closeBox);
    Pictures p;
    MainWindow w;
    const MainState before(w);
    Form2 *f = w.openChooser(p.dir.path());
    QVERIFY(f);
    clickFile(f, QStringLiteral("a.bmp"));

    if (closeBox)
        f->close();
    else
        QTest::mouseClick(f->Command2, Qt::LeftButton);
    QTRY_VERIFY(!w.chooser());
    compareStates(MainState(w), before);
    QCOMPARE(control<QLabel>(*w.form1, "Label2")->text(), texts::NoImage);
    QCOMPARE(w.m.image.filepath(), p.path(QStringLiteral("a.bmp")));
    QVERIFY(w.messages.isEmpty());
}

// A file clicked, then another directory opened: the preview is cleared, filepath and the name
// stay, and "OK" loads the file clicked first.
void TestForm2::directoryChangeKeepsTheClickedFile()
{
    Pictures p;
    MainWindow w;
    Form2 *f = w.openChooser(p.dir.path());
    QVERIFY(f);
    clickFile(f, QStringLiteral("a.bmp"));
    QVERIFY(hasPicture(f->Image1));

    openDirectory(f, QStringLiteral("sub"));
    QCOMPARE(f->path(), QDir::cleanPath(p.dir.filePath(QStringLiteral("sub"))));
    QCOMPARE(entries(f->File1), QStringList{QStringLiteral("c.bmp")});
    QVERIFY(!hasPicture(f->Image1));
    QCOMPARE(f->Text1->text(), QStringLiteral("a.bmp"));
    QCOMPARE(w.m.image.filepath(), p.path(QStringLiteral("a.bmp")));

    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QTRY_VERIFY(!w.chooser());
    QCOMPARE(control<QLineEdit>(*w.form1, "Text1")->text(), p.path(QStringLiteral("a.bmp")));
    compareImages(w.m.image.bmpdata(), p.image(QStringLiteral("a.bmp")));
    QVERIFY(w.messages.isEmpty());
}

void TestForm2::okRefused_data()
{
    QTest::addColumn<QString>("file");    // empty: nothing chosen
    QTest::addColumn<bool>("click");      // clicked in the list, or built by the other chooser
    QTest::addColumn<bool>("loaderSays"); // the message is the loader's refusal

    QTest::newRow("nothing chosen") << QString() << false << false;
    QTest::newRow("register file") << QStringLiteral("regs.hex") << false << false;
    QTest::newRow("RLE8 coded") << QStringLiteral("rle.bmp") << true << true;
    QTest::newRow("truncated") << QStringLiteral("short.bmp") << true << true;
    QTest::newRow("no bitmap inside") << QStringLiteral("bad.bmp") << true << true;
    QTest::newRow("file gone") << QStringLiteral("gone.bmp") << false << true;
}

// "OK" that cannot load: one message, the chooser stays open and usable, and the image, its
// compression and every field of the main window stay exactly as they were.
void TestForm2::okRefused()
{
    QFETCH(QString, file);
    QFETCH(bool, click);
    QFETCH(bool, loaderSays);
    Pictures p;
    MainWindow w;
    load(w, p, QStringLiteral("b.bmp"));
    QTest::mouseClick(control<QCheckBox>(*w.form1, "Check1"), Qt::LeftButton);
    QVERIFY(w.m.image.complen() > 0);
    const MainState before(w);

    Form2 *f = w.openChooser(p.dir.path());
    QVERIFY(f);
    if (click)
        clickFile(f, file);
    else
        w.m.image.filepath() = file.isEmpty() ? QString() : p.path(file);
    const QString path = w.m.image.filepath();

    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QCOMPARE(w.messages.size(), 1);
    // Over the chooser: over the main window, the window manager would raise that above it.
    QCOMPARE(w.messageParents.first(), f);
    if (loaderSays)
        QCOMPARE(w.messages.first(), loadBmp(path).error);
    else if (!path.isEmpty())
        QVERIFY2(w.messages.first().contains(path), qPrintable(w.messages.first()));
    QCOMPARE(w.chooser(), f);
    QVERIFY(f->isVisible());
    compareStates(MainState(w), before);

    // Still usable: another file loads.
    clickFile(f, QStringLiteral("a.bmp"));
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QTRY_VERIFY(!w.chooser());
    compareImages(w.m.image.bmpdata(), p.image(QStringLiteral("a.bmp")));
}

void TestForm2::secondFileReplacesEveryField_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("attributes"); // the second file's
    QTest::newRow("to a smaller image")
        << QStringLiteral("b.bmp") << QStringLiteral("a.bmp")
        << QStringLiteral("33x10, %1  80%2").arg(texts::Depth1, texts::Bytes);
    QTest::newRow("to a larger image") << QStringLiteral("a.bmp") << QStringLiteral("b.bmp")
                                       << QStringLiteral("24x6,   432") + texts::Bytes;
}

void TestForm2::secondFileReplacesEveryField()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, attributes);
    Pictures p;
    MainWindow w;
    load(w, p, first);
    load(w, p, second);

    const BmpImage expected = p.image(second);
    compareImages(w.m.image.bmpdata(), expected);
    Form1 &f1 = *w.form1;
    QCOMPARE(control<QLineEdit>(f1, "Text1")->text(), p.path(second));
    QCOMPARE(control<QLabel>(f1, "Image1")->pixmap().size(),
             QSize(expected.Width, expected.Height));
    QCOMPARE(control<QLabel>(f1, "Label2")->text(), attributes);
    QCOMPARE(control<QLineEdit>(f1, "Text4")->text(), QString::number(expected.RowBytes));
    QCOMPARE(control<QLineEdit>(f1, "Text5")->text(), QString::number(expected.Height));
    QVERIFY(w.messages.isEmpty());
}

void TestForm2::compressionBeforeAnyImage_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("Compress Data") << QStringList{QStringLiteral("Command6")} << false;
    QTest::newRow("tick") << QStringList{QStringLiteral("Check1")} << true;
    QTest::newRow("tick, untick") << QStringList{QStringLiteral("Check1"), QStringLiteral("Check1")}
                                  << false;
}

// Before any image the clicks change nothing but the box itself: the line stays "0 Bytes".
void TestForm2::compressionBeforeAnyImage()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, ticked);
    MainWindow w;
    for (const QString &name : clicks)
        QTest::mouseClick(w.form1->findChild<QAbstractButton *>(name), Qt::LeftButton);
    QCOMPARE(control<QLabel>(*w.form1, "Label5")->text(), texts::ZeroBytes);
    QCOMPARE(control<QCheckBox>(*w.form1, "Check1")->isChecked(), ticked);
    QCOMPARE(w.m.image.complen(), 0);
    QVERIFY(w.m.image.compdata().isEmpty());
    QVERIFY(w.messages.isEmpty());
}

void TestForm2::everyClickCompresses_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("tickedBefore");
    QTest::newRow("Compress Data") << QStringLiteral("Command6") << false;
    QTest::newRow("tick") << QStringLiteral("Check1") << false;
    QTest::newRow("untick") << QStringLiteral("Check1") << true;
}

// Each click compresses the image held at that moment and shows the stream's size.
void TestForm2::everyClickCompresses()
{
    QFETCH(QString, button);
    QFETCH(bool, tickedBefore);
    Pictures p;
    MainWindow w;
    load(w, p, QStringLiteral("a.bmp"));
    if (tickedBefore)
        QTest::mouseClick(control<QCheckBox>(*w.form1, "Check1"), Qt::LeftButton);
    QCOMPARE(control<QCheckBox>(*w.form1, "Check1")->isChecked(), tickedBefore);

    // Another image in bmpdata since the last compression.
    w.m.image.setBitmap(p.image(QStringLiteral("b.bmp")), QString());
    QTest::mouseClick(w.form1->findChild<QAbstractButton *>(button), Qt::LeftButton);
    const QByteArray stream = compressStream(flatten(w.m.image.bmpdata()));
    QCOMPARE(qsizetype(w.m.image.complen()), stream.size());
    QCOMPARE(w.m.image.compdata().left(w.m.image.complen()), stream);
    QCOMPARE(control<QLabel>(*w.form1, "Label5")->text(),
             QStringLiteral(" %1").arg(stream.size()) + texts::Bytes);
    QVERIFY(w.messages.isEmpty());
}

// The drive list starts with the root and leaves out pseudo filesystems. A drive chosen moves
// the directory list to its root and clears the preview, keeping filepath; a drive that is not
// ready is reported and changes nothing.
void TestForm2::drives()
{
    const QStringList listed = chooserDrives();
    QVERIFY(!listed.isEmpty());
    QCOMPARE(listed.first(), QDir::rootPath());
    for (const char *pseudo : {"/proc", "/sys", "/dev", "/dev/shm", "/sys/fs/cgroup"})
        QVERIFY2(!listed.contains(QLatin1String(pseudo)), pseudo);
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());

    Pictures p;
    MainWindow w;
    Form2 *f = w.openChooser(p.dir.path());
    QVERIFY(f);
    QCOMPARE(f->Drive1->count(), listed.size());
    // The drive of the folder: the deepest listed root above it.
    QString drive;
    for (const QString &root : listed) {
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (f->path().startsWith(prefix) && root.size() > drive.size())
            drive = root;
    }
    QCOMPARE(f->Drive1->currentData().toString(), drive);
    clickFile(f, QStringLiteral("a.bmp"));

    // A volume mounted at sub, and one that was unplugged.
    const QString mounted = QDir::cleanPath(p.dir.filePath(QStringLiteral("sub")));
    const QString unplugged = QDir::cleanPath(p.dir.filePath(QStringLiteral("gone")));
    f->Drive1->addItem(mounted, mounted);
    f->Drive1->addItem(unplugged, unplugged);
    f->Drive1->setFocus();
    f->Drive1->setCurrentIndex(listed.size() - 1);
    QTest::keyClick(f->Drive1, Qt::Key_Down); // to the volume at sub
    QCOMPARE(f->path(), mounted);
    QCOMPARE(entries(f->File1), QStringList{QStringLiteral("c.bmp")});
    QVERIFY(!hasPicture(f->Image1));
    QCOMPARE(w.m.image.filepath(), p.path(QStringLiteral("a.bmp")));
    QCOMPARE(f->Drive1->currentData().toString(), mounted);
    QVERIFY(w.messages.isEmpty());

    QTest::keyClick(f->Drive1, Qt::Key_End);
    QCOMPARE(w.messages.size(), 1);
    QVERIFY2(w.messages.first().contains(unplugged), qPrintable(w.messages.first()));
    QCOMPARE(f->path(), mounted);
    QCOMPARE(f->Drive1->currentData().toString(), mounted);
    QVERIFY(f->isVisible());

    // Opening a directory outside the volume shows the drive it lies on.
    openDirectory(f, QDir(p.dir.path()).dirName());
    QCOMPARE(f->Drive1->currentData().toString(), drive);
}

// The platform's reader cannot show a bitmap of 2 bits per pixel: the chooser's preview and the
// main window's picture draw its pixels as the loader reads them, in the module's four greys.
void TestForm2::twoBitPreview()
{
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("two.bmp")), bitmap(6, 2, 2)));
    const QByteArray pixels = bitmapPixels(6, 2, 2); // 4 bytes a row, the bottom row first
    const auto grey = [&](int x, int y) {
        const auto byte = quint8(pixels.at((1 - y) * 4 + x / 4));
        const int value = (byte >> (6 - 2 * (x % 4))) & 3;
        return qRgb(value * 85, value * 85, value * 85);
    };
    MainWindow w;
    Form2 *f = w.openChooser(dir.path());
    QVERIFY(f);
    f->fileClicked(QStringLiteral("two.bmp"));
    QLabel *mainPicture = control<QLabel>(*w.form1, "Image1");
    for (const QLabel *box : {static_cast<QLabel *>(f->Image1), mainPicture}) {
        if (box == mainPicture) {
            QTest::mouseClick(f->Command1, Qt::LeftButton);
            QVERIFY(w.messages.isEmpty());
        }
        const QImage shown = box->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(6, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
                QCOMPARE(shown.pixel(x, y), grey(x, y));
    }
}

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
