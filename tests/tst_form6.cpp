// The register-file chooser: building filepath, "Load", "Save" with its overwrite question, and
// "Cancel", on the boxes of the register windows.

#include "files.h"
#include "registers/registerfile.h"
#include "registers/registermap.h"
#include "regwindowfixture.h"
#include "texts.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tavik;
using namespace tavik::test;

namespace {

// A register file with every colour at "F0" and the other entries their index's low byte.
QByteArray allF0Colours()
{
    QByteArray bytes;
    for (int i = 0; i < RegisterCount; ++i) {
        const bool colour = i >= ColourFirst && i < ColourFirst + ColourComponents;
        bytes +=
            colour ? QByteArray("F0") : QByteArray::number(i, 16).toUpper().rightJustified(2, '0');
    }
    return bytes;
}

// The register window shown (it has read the module) and its "File" chooser open on dir.
struct Chooser : RegisterWindowFixture {
    explicit Chooser(const QString &dir)
    {
        modifyRegisters();
        QTest::mouseClick(form4()->Command2, Qt::LeftButton);
        if (form6() && !dir.isEmpty())
            form6()->setPath(dir);
    }

    void clickFile(const QString &name) const
    {
        QListWidget *list = form6()->File1;
        const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.first()).center());
    }

    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < form6()->File1->count(); ++i)
            names << form6()->File1->item(i)->text();
        return names;
    }
};

} // namespace

class TestForm6 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening();
    void filepathFromClicksAndTyping();
    void save_data();
    void save();
    void loadFromTheList();
    void refusedLoadKeepsChooserOpen();
    void loadAfterRegisterWindowClosed();
    void cancelBringsSlideShowForward();
};

// "File" opens the chooser empty on the process's current directory, listing only "*.hex"
// files; a second "File" brings the same chooser forward.
void TestForm6::opening()
{
    QTemporaryDir tmp;
    for (const char *name : {"a.hex", "B.HEX", "c.bmp", "d.hex.txt"})
        QVERIFY(writeBytes(QDir(tmp.path()).filePath(QLatin1String(name)), "x"));
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    Chooser w{QString()};
    QVERIFY(QDir::setCurrent(saved));
    Form6 *f = w.form6();
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->path(), QDir::cleanPath(tmp.path()));
    QCOMPARE(w.listed(), (QStringList{"a.hex", "B.HEX"}));
    QVERIFY(f->Text1->text().isEmpty());
    QCOMPARE(f->Command1->text(), texts::Load);
    QCOMPARE(f->Command2->text(), texts::Cancel);
    QCOMPARE(f->Command3->text(), texts::Save);
    QTest::mouseClick(w.form4()->Command2, Qt::LeftButton);
    QCOMPARE(w.form6(), f);
}

// A click in the list and every edit of the name box build filepath in the directory shown;
// moving to another directory leaves filepath as it was.
void TestForm6::filepathFromClicksAndTyping()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("set1.hex")), allF0Colours()));
    QVERIFY(dir.mkdir(QStringLiteral("sub")));
    Chooser w(tmp.path());
    Form6 *f = w.form6();

    w.clickFile(QStringLiteral("set1.hex"));
    QCOMPARE(f->Text1->text(), QStringLiteral("set1.hex"));
    QCOMPARE(w.m.image.filepath(),
             QDir::toNativeSeparators(dir.filePath(QStringLiteral("set1.hex"))));

    f->Text1->clear();
    QTest::keyClicks(f->Text1, QStringLiteral("mine"));
    QCOMPARE(w.m.image.filepath(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("mine"))));

    QVERIFY(f->setPath(dir.filePath(QStringLiteral("sub"))));
    QCOMPARE(w.m.image.filepath(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("mine"))));
    QVERIFY(w.messages.isEmpty());
}

void TestForm6::save_data()
{
    QTest::addColumn<QString>("existing"); // the file there before, 300 bytes long
    QTest::addColumn<bool>("madeLater");   // made after the chooser read the list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("saved"); // the name box afterwards, and the file written
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    const QString set1 = QStringLiteral("set1.hex");
    QTest::newRow("listed, Yes") << set1 << false << "set1" << true << set1 << true << true;
    QTest::newRow("listed, No") << set1 << false << "set1" << false << set1 << true << false;
    QTest::newRow("listed, typed whole") << set1 << false << set1 << true << set1 << true << true;
    QTest::newRow("other case") << set1 << false << "SET1.hex" << false << "SET1.hex" << false
                                << true;
    QTest::newRow("upper-case extension")
        << set1 << false << "set1.HEX" << false << "set1.HEX.hex" << false << true;
    QTest::newRow("new name") << set1 << false << "set2" << false << "set2.hex" << false << true;
    // The list hides dot-files: an empty name box saves ".hex", which the list never shows.
    QTest::newRow("empty name, hidden file there, Yes")
        << ".hex" << false << "" << true << ".hex" << true << true;
    QTest::newRow("empty name, hidden file there, No")
        << ".hex" << false << "" << false << ".hex" << true << false;
    QTest::newRow("empty name, nothing there")
        << set1 << false << "" << false << ".hex" << false << true;
    QTest::newRow("made after the list, No")
        << "set3.hex" << true << "set3" << false << "set3.hex" << true << false;
}

// "Save" appends ".hex" unless the name ends in exactly that, asks "File already exists do you
// want to over write?" before writing over any file of that name, listed or not (and only then),
// writes nothing on No, refreshes the list after writing, and stays open.
void TestForm6::save()
{
    QFETCH(QString, existing);
    QFETCH(bool, madeLater);
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(QString, saved);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QByteArray old(300, 'o');
    if (!madeLater)
        QVERIFY(writeBytes(dir.filePath(existing), old));
    Chooser w(tmp.path());
    if (madeLater)
        QVERIFY(writeBytes(dir.filePath(existing), old));
    w.answer = answer;
    Form6 *f = w.form6();
    f->Text1->setText(typed);

    QTest::mouseClick(f->Command3, Qt::LeftButton);
    QCOMPARE(f->Text1->text(), saved);
    QCOMPARE(w.questions, asked ? QStringList{texts::OverwriteQuestion} : QStringList());
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
    const QString path = dir.filePath(saved);
    QCOMPARE(w.m.image.filepath(), QDir::toNativeSeparators(path));
    if (written) {
        QByteArray entries;
        for (int i = 0; i < RegisterCount; ++i)
            entries += w.windows().text(i).toLatin1().rightJustified(2, '0');
        const QByteArray bytes = fileBytes(path);
        QCOMPARE(bytes.left(RegisterFileSize), entries);
        // An existing longer file keeps its bytes beyond the entries.
        if (saved == existing)
            QCOMPARE(bytes.mid(RegisterFileSize), old.mid(RegisterFileSize));
        if (!saved.startsWith(QLatin1Char('.')))
            QVERIFY(w.listed().contains(saved));
    }
    if (saved != existing || !written)
        QCOMPARE(fileBytes(dir.filePath(existing)), old);
    QCOMPARE(w.form6(), f);
    QVERIFY(f->isVisible());
}

// "Load" of the file clicked fills every box, sets all 48 colour bars (240 for "F0" colours),
// closes the chooser and leaves the slide-show window loaded.
void TestForm6::loadFromTheList()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(QDir(tmp.path()).filePath(QStringLiteral("set1.hex")), allF0Colours()));
    Chooser w(tmp.path());
    QPointer<Form6> f = w.form6();
    // Bars away from 240, so each has to move.
    for (QScrollBar *bar : w.form4()->HScroll1)
        bar->setValue(16);

    w.clickFile(QStringLiteral("set1.hex"));
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
    for (int k = 0; k < ColourComponents; ++k) {
        QCOMPARE(w.form4()->HScroll1[size_t(k)]->value(), 240);
        QCOMPARE(w.form4()->Text2[size_t(k)]->text(), QStringLiteral("F0"));
    }
    QCOMPARE(w.form4()->Shape1[15]->colour(), QColor(240, 240, 240));
    QCOMPARE(w.form4()->Text1[10]->text(), QStringLiteral("A"));
    QCOMPARE(w.form7()->Text1[123 - SlideShowFirst]->text(), QStringLiteral("7B"));
    QVERIFY(!w.form6());
    w.settle();
    QVERIFY(!f);
}

// A file the loader refuses is reported over the chooser, which stays open; no box changes.
void TestForm6::refusedLoadKeepsChooserOpen()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(QDir(tmp.path()).filePath(QStringLiteral("short.hex")),
                       allF0Colours().left(100)));
    Chooser w(tmp.path());
    Form6 *f = w.form6();
    const QString before = w.form4()->Text2[0]->text();
    w.clickFile(QStringLiteral("short.hex"));
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QCOMPARE(w.messages.size(), 1);
    QVERIFY2(w.messages.first().contains(QStringLiteral("short.hex")),
             qPrintable(w.messages.first()));
    QCOMPARE(w.form6(), f);
    QVERIFY(f->isVisible());
    QCOMPARE(w.form4()->Text2[0]->text(), before);
}

// With the register window closed and the chooser still open, "Load" loads the register window
// again, hidden, which reads the module first; the file's entries then stand in the boxes.
void TestForm6::loadAfterRegisterWindowClosed()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(QDir(tmp.path()).filePath(QStringLiteral("set1.hex")), allF0Colours()));
    Chooser w(tmp.path());
    Form6 *f = w.form6();
    w.form4()->close();
    QVERIFY(!w.form4());
    QCOMPARE(w.frames(CMD_READREGS), 4);

    w.clickFile(QStringLiteral("set1.hex"));
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('\n'))));
    QCOMPARE(w.frames(CMD_READREGS), 8);
    QVERIFY(w.form4());
    QVERIFY(!w.form4()->isVisible());
    QCOMPARE(w.form4()->Text2[47]->text(), QStringLiteral("F0"));
    QCOMPARE(w.form4()->Text3[8]->text(), QStringLiteral("50"));
}

// "Cancel" closes the chooser and brings the shown slide-show window forward.
void TestForm6::cancelBringsSlideShowForward()
{
    QTemporaryDir tmp;
    Chooser w(tmp.path());
    QTest::mouseClick(w.form4()->Command1, Qt::LeftButton);
    RaiseLog log(w.form7());
    QPointer<Form6> f = w.form6();
    QTest::mouseClick(f->Command2, Qt::LeftButton);
    QVERIFY(!w.form6());
    QVERIFY(log.raises > 0);
    w.settle();
    QVERIFY(!f);
}

QTEST_MAIN(TestForm6)
#include "tst_form6.moc"
