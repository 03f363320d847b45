// The register file: the ".hex" name rule, saving and loading the boxes, and the refusals that
// leave the boxes and the old file as they were.

#include "filesizelimit.h"
#include "linkfixture.h"
#include "regfixture.h"
#include "registers/plainregisterboxes.h"
#include "registers/registerfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace tavik;
using namespace tavik::test;

namespace {

// A valid register file: every entry "00" except those given.
QByteArray registerFile(const QList<std::pair<int, const char *>> &entries = {})
{
    QByteArray bytes(RegisterFileSize, '0');
    for (const auto &[index, entry] : entries)
        bytes.replace(2 * index, 2, entry);
    return bytes;
}

PlainRegisterBoxes boxesHolding(const QString &text)
{
    PlainRegisterBoxes boxes;
    boxes.texts.fill(text);
    return boxes;
}

} // namespace

class TestRegFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void fileNames_data();
    void fileNames();
    void entries_data();
    void entries();
    void loadFillsEveryBoxInOrder();
    void loadOfF0ColoursSetsBarsTo240();
    void refusedLoads_data();
    void refusedLoads();
    void saveKeepsBytesBeyondTheEntries();
    void saveRefusesBadBox();
    void failedSaveLeavesOldFile_data();
    void failedSaveLeavesOldFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingReporter m_reporter;
};

void TestRegFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_reporter = RecordingReporter{};
}

void TestRegFile::fileNames_data()
{
    QTest::addColumn<QString>("nameBox");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain name") << "set1"
                                << "set1.hex";
    QTest::newRow("already .hex") << "set1.hex"
                                  << "set1.hex";
    QTest::newRow("upper-case extension") << "set1.HEX"
                                          << "set1.HEX.hex";
    QTest::newRow("empty") << ""
                           << ".hex";
    QTest::newRow("only the extension") << ".hex"
                                        << ".hex";
    QTest::newRow("other extension") << "set1.txt"
                                     << "set1.txt.hex";
}

void TestRegFile::fileNames()
{
    QFETCH(QString, nameBox);
    QFETCH(QString, fileName);
    QCOMPARE(hexFileName(nameBox), fileName);
}

void TestRegFile::entries_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("loaded");

    QTest::newRow("0") << "0" << QByteArray("00") << "0";
    QTest::newRow("5") << "5" << QByteArray("05") << "5";
    QTest::newRow("A0") << "A0" << QByteArray("A0") << "A0";
    QTest::newRow("FF") << "FF" << QByteArray("FF") << "FF";
    QTest::newRow("lower case kept") << "ff" << QByteArray("ff") << "ff";
    QTest::newRow("leading zero dropped") << "0C" << QByteArray("0C") << "C";
    QTest::newRow("extra leading zeros") << "00A0" << QByteArray("A0") << "A0";
}

void TestRegFile::entries()
{
    QFETCH(QString, box);
    QFETCH(QByteArray, entry);
    QFETCH(QString, loaded);

    // The text in a controller, a colour, a set-up and a slide-show box.
    const QList<int> indices = {7, 40, 75, 123};
    PlainRegisterBoxes boxes = boxesHolding(QStringLiteral("1"));
    for (int i : indices)
        boxes.setText(i, box);
    const QString file = path(QStringLiteral("set1.hex"));
    QVERIFY(saveregfile(file, boxes, m_reporter));
    QVERIFY(m_reporter.messages.isEmpty());
    const QByteArray bytes = fileBytes(file);
    QCOMPARE(bytes.size(), RegisterFileSize);
    for (int i = 0; i < RegisterCount; ++i)
        QCOMPARE(bytes.mid(2 * i, 2), indices.contains(i) ? entry : QByteArray("01"));

    PlainRegisterBoxes back;
    QVERIFY(loadregfile(file, back, m_reporter));
    for (int i = 0; i < RegisterCount; ++i)
        QCOMPARE(back.texts[size_t(i)], indices.contains(i) ? loaded : QStringLiteral("1"));
}

void TestRegFile::loadFillsEveryBoxInOrder()
{
    QByteArray bytes;
    for (int i = 0; i < RegisterCount; ++i)
        bytes += QByteArray::number(i, 16).rightJustified(2, '0');
    const QString file = path(QStringLiteral("order.hex"));
    QVERIFY(writeBytes(file, bytes + "tail after the entries"));
    PlainRegisterBoxes boxes;
    QVERIFY(loadregfile(file, boxes, m_reporter));
    for (int i = 0; i < RegisterCount; ++i) {
        if (i >= ColourFirst && i < ColourFirst + ColourComponents)
            continue; // their bars rewrite them
        QCOMPARE(boxes.texts[size_t(i)], QString::number(i, 16));
    }
    QCOMPARE(boxes.slideShowRaises, 1);
    QVERIFY(m_reporter.messages.isEmpty());
}

void TestRegFile::loadOfF0ColoursSetsBarsTo240()
{
    QList<std::pair<int, const char *>> entries;
    for (int k = 0; k < ColourComponents; ++k)
        entries.append({ColourFirst + k, "F0"});
    // Above the bar's end: the bar stops at 240 and the box keeps its text.
    entries.append({ColourFirst + 4, "FF"});
    const QString file = path(QStringLiteral("f0.hex"));
    QVERIFY(writeBytes(file, registerFile(entries)));

    PlainRegisterBoxes boxes;
    QVERIFY(loadregfile(file, boxes, m_reporter));
    for (int k = 0; k < ColourComponents; ++k)
        QCOMPARE(boxes.bars[size_t(k)], 240);
    QCOMPARE(boxes.texts[ColourFirst + 3], QStringLiteral("F0"));
    QCOMPARE(boxes.texts[ColourFirst + 4], QStringLiteral("FF"));
}

void TestRegFile::refusedLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("no such file") << "missing.hex" << QByteArray() << "no such file";
    QTest::newRow("directory") << "dir.hex" << QByteArray() << "directory";
    QTest::newRow("pipe") << "pipe.hex" << QByteArray() << "pipe";
    QTest::newRow("empty file") << "empty.hex" << QByteArray("") << "register 0 ";
    QTest::newRow("one byte short") << "short.hex" << registerFile().left(RegisterFileSize - 1)
                                    << "register 123 (Image 10 block height, high byte)";
    QTest::newRow("letter that is no digit")
        << "bad.hex" << registerFile({{30, "G0"}}) << "register 30 (Colour 02 Red) is \"G0\"";
    QTest::newRow("blank instead of a zero")
        << "blank.hex" << registerFile({{5, " 5"}, {9, "ZZ"}}) << "register 5 (Reg 06 Vertical";
    QTest::newRow("line end")
        << "crlf.hex" << registerFile({{123, "\r\n"}})
        << "register 123 (Image 10 block height, high byte) is the bytes 0D 0A";
}

void TestRegFile::refusedLoads()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, mentions);

    const QString file = path(name);
    if (name == QLatin1String("dir.hex"))
        QVERIFY(QDir().mkdir(file));
    else if (name == QLatin1String("pipe.hex"))
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (!contents.isNull())
        QVERIFY(writeBytes(file, contents));

    PlainRegisterBoxes boxes = boxesHolding(QStringLiteral("x"));
    const PlainRegisterBoxes before = boxes;
    QVERIFY(!loadregfile(file, boxes, m_reporter));
    QCOMPARE(m_reporter.messages.size(), 1);
    const QString message = m_reporter.messages.first();
    QVERIFY2(message.contains(file) && message.contains(mentions), qPrintable(message));
    QCOMPARE(boxes.texts, before.texts);
    QCOMPARE(boxes.bars, before.bars);
    QCOMPARE(boxes.slideShowRaises, 0);
}

void TestRegFile::saveKeepsBytesBeyondTheEntries()
{
    const QString file = path(QStringLiteral("long.hex"));
    const QByteArray tail = "notes kept after the register entries\n";
    QVERIFY(writeBytes(file, QByteArray(RegisterFileSize, 'z') + tail));
    PlainRegisterBoxes boxes = boxesHolding(QStringLiteral("A"));
    QVERIFY(saveregfile(file, boxes, m_reporter));
    QCOMPARE(fileBytes(file), QByteArray(RegisterFileSize / 2, 0).replace('\0', "0A") + tail);
}

void TestRegFile::saveRefusesBadBox()
{
    const QString file = path(QStringLiteral("old.hex"));
    const QByteArray old = registerFile({{0, "AB"}});
    QVERIFY(writeBytes(file, old));
    PlainRegisterBoxes boxes = boxesHolding(QStringLiteral("1"));
    boxes.setText(77, QStringLiteral("1FF"));
    QVERIFY(!saveregfile(file, boxes, m_reporter));
    QCOMPARE(m_reporter.messages.size(), 1);
    QVERIFY2(m_reporter.messages.first().contains(QStringLiteral("register 77")) &&
                 m_reporter.messages.first().endsWith(QStringLiteral("Nothing was saved.")),
             qPrintable(m_reporter.messages.first()));
    QCOMPARE(fileBytes(file), old);
}

void TestRegFile::failedSaveLeavesOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the disk refuses the data") << "old.hex";
    QTest::newRow("the path is a directory") << "dir.hex";
    QTest::newRow("the folder is a file") << "old.hex/set1.hex";
}

void TestRegFile::failedSaveLeavesOldFile()
{
    QFETCH(QString, name);
    const QString old = path(QStringLiteral("old.hex"));
    const QByteArray oldBytes = registerFile({{0, "AB"}}) + "tail";
    QVERIFY(writeBytes(old, oldBytes));
    QVERIFY(QDir().mkdir(path(QStringLiteral("dir.hex"))));

    PlainRegisterBoxes boxes = boxesHolding(QStringLiteral("5"));
    const QString file = path(name);
    bool saved = true;
    if (name == QLatin1String("old.hex")) {
        const FileSizeLimit limit(100);
        saved = saveregfile(file, boxes, m_reporter);
    } else {
        saved = saveregfile(file, boxes, m_reporter);
    }
    QVERIFY(!saved);
    QCOMPARE(m_reporter.messages.size(), 1);
    QVERIFY2(m_reporter.messages.first().contains(file), qPrintable(m_reporter.messages.first()));
    QCOMPARE(fileBytes(old), oldBytes);
    // Nothing left behind: no temporary file, no new file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("dir.hex"), QStringLiteral("old.hex")}));
}

QTEST_GUILESS_MAIN(TestRegFile)
#include "tst_regfile.moc"
