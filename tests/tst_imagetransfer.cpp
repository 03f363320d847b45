// Storing an image in the module's memory and copying a stored block to its display, on the
// in-process simulated line.

#include "bmpfixture.h"
#include "image/bmploader.h"
#include "image/compressor.h"
#include "image/imagetransfer.h"
#include "linkfixture.h"
#include "texts.h"

#include <QTest>

using namespace tavik;
using namespace tavik::test;

namespace {

QByteArray pattern(int n)
{
    QByteArray data(n, 0);
    for (int i = 0; i < n; ++i)
        data[i] = char(0x40 + i % 7); // never 3
    return data;
}

// The data byte numbers (from 1) after which the host took a reply inside the write frame.
QList<int> repliesTakenAfter(const LinkFixture &f, qsizetype dataStart, qsizetype dataEnd)
{
    QList<int> taken;
    for (qsizetype clear : f.line.inputClears()) {
        if (clear <= dataStart || clear > dataEnd)
            continue;
        const QByteArray sent = f.wire().mid(dataStart, clear - dataStart);
        int count = 0;
        for (qsizetype j = 0; j < sent.size(); ++j, ++count) {
            if (sent.at(j) == 3)
                ++j;
        }
        taken.append(count);
    }
    return taken;
}

} // namespace

class TestImageTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transferFrames_data();
    void transferFrames();
    void transferRefusesBadBoxes_data();
    void transferRefusesBadBoxes();
    void transferFailures_data();
    void transferFailures();
    void uploadPacing_data();
    void uploadPacing();
    void uploadCompressedSendsTrailingZero();
    void uploadProgressOfSmallImage();
    void uploadProgressOfLargeImage();
    void uploadFailures_data();
    void uploadFailures();
    void uploadRefusals_data();
    void uploadRefusals();
    void uploadThenShowLandsOnDisplay_data();
    void uploadThenShowLandsOnDisplay();
};

void TestImageTransfer::transferFrames_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("memory");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QByteArray>("expected");

    // A 128 x 64 picture at 1 bpp fills the boxes with X = 16, Y = 64.
    QTest::newRow("128x64 plain") << "0"
                                  << "0"
                                  << "16"
                                  << "64" << false
                                  << hex("03 03 02 00 12 00 00 00 03 03  02 00 13 00 00 00 03 03  "
                                         "02 00 14 0f 00 3f 00 03 03");
    QTest::newRow("128x64 packed") << "0"
                                   << "0"
                                   << "16"
                                   << "64" << true
                                   << hex("03 03 02 00 12 00 00 00 03 03  02 00 13 00 00 00 03 03  "
                                          "02 00 1c 0f 00 3f 00 03 03");
    QTest::newRow("X 256") << "0"
                           << "0"
                           << "256"
                           << "1" << false
                           << hex("03 03 02 00 12 00 00 00 03 03  02 00 13 00 00 00 03 03  "
                                  "02 00 14 ff 00 00 00 03 03");
    QTest::newRow("X 257") << "0"
                           << "0"
                           << "257"
                           << "1" << false
                           << hex("03 03 02 00 12 00 00 00 03 03  02 00 13 00 00 00 03 03  "
                                  "02 00 14 00 01 00 00 03 03");
    QTest::newRow("X 65536") << "0"
                             << "0"
                             << "65536"
                             << "1" << false
                             << hex("03 03 02 00 12 00 00 00 03 03  02 00 13 00 00 00 03 03  "
                                    "02 00 14 ff ff 00 00 03 03");
    QTest::newRow("display 70000, memory &H400")
        << "70000"
        << "&H400"
        << "4"
        << "3" << false
        << hex("03 03 02 00 12 70 11 01 03 03  02 00 13 00 04 00 03 03  "
               "02 00 14 03 00 00 02 00 03 03");
    // 1 is taken off before rounding: 2.5 - 1 = 1.5 rounds to 2.
    QTest::newRow("size rounded after the one comes off")
        << "0"
        << "0"
        << "2.5"
        << "3.5" << false
        << hex("03 03 02 00 12 00 00 00 03 03  02 00 13 00 00 00 03 03  "
               "02 00 14 02 00 02 00 03 03");
}

void TestImageTransfer::transferFrames()
{
    QFETCH(QString, display);
    QFETCH(QString, memory);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(bool, compressed);
    QFETCH(QByteArray, expected);

    LinkFixture f;
    const ImageBoxes boxes{memory, display, x, y, compressed};
    QCOMPARE(transferimage(f.m, boxes, f.reporter), Outcome::Done);
    QCOMPARE(f.wire(), expected);
    QVERIFY(f.reporter.messages.isEmpty());
    QVERIFY(!f.m.portOpen());
}

void TestImageTransfer::transferRefusesBadBoxes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<ImageBoxes>("boxes");
    QTest::addColumn<QString>("box");

    const ImageBoxes good{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("16"),
                          QStringLiteral("64"), false};
    auto with = [&](auto change) {
        ImageBoxes b = good;
        change(b);
        return b;
    };
    QTest::newRow("address 256") << "256" << good << "\"Address\"";
    QTest::newRow("display -1") << "0" << with([](ImageBoxes &b) { b.displayAdd = "-1"; })
                                << "\"Display Add\"";
    QTest::newRow("display 16777216")
        << "0" << with([](ImageBoxes &b) { b.displayAdd = "16777216"; }) << "\"Display Add\"";
    QTest::newRow("memory &H1000000")
        << "0" << with([](ImageBoxes &b) { b.eepromAdd = "&H1000000"; }) << "\"EEprom Add\"";
    QTest::newRow("X 0") << "0" << with([](ImageBoxes &b) { b.blockX = "0"; })
                         << "\"Block Size X\"";
    QTest::newRow("X empty") << "0" << with([](ImageBoxes &b) { b.blockX = ""; })
                             << "\"Block Size X\"";
    QTest::newRow("Y 65537") << "0" << with([](ImageBoxes &b) { b.blockY = "65537"; })
                             << "\"Block Size Y\"";
}

void TestImageTransfer::transferRefusesBadBoxes()
{
    QFETCH(QString, address);
    QFETCH(ImageBoxes, boxes);
    QFETCH(QString, box);

    LinkFixture f;
    f.host.address = address;
    QCOMPARE(transferimage(f.m, boxes, f.reporter), Outcome::NotStarted);
    QCOMPARE(f.reporter.messages.size(), 1);
    QVERIFY2(f.reporter.messages.first().contains(box), qPrintable(f.reporter.messages.first()));
    QCOMPARE(f.line.openCount(), 0);
    QVERIFY(f.wire().isEmpty());
}

void TestImageTransfer::transferFailures_data()
{
    QTest::addColumn<int>("faultAt"); // the reply that goes wrong
    QTest::addColumn<bool>("nak");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("wireEnd");

    QTest::newRow("NAK to display address") << 1 << true << texts::NoAck << hex("00 00 00 03 03");
    QTest::newRow("no ACK to memory address")
        << 2 << false << texts::NoAck << hex("13 00 00 00 03 03");
    QTest::newRow("NAK to memory address") << 2 << true << texts::NoAck << hex("13 00 00 00 03 03");
    QTest::newRow("no DC4 after the size: no end pair")
        << 3 << false << texts::NoDc4Transfer << hex("14 0f 00 3f 00");
    QTest::newRow("no final ACK") << 4 << false << texts::NoAck << hex("3f 00 03 03");
}

void TestImageTransfer::transferFailures()
{
    QFETCH(int, faultAt);
    QFETCH(bool, nak);
    QFETCH(QString, message);
    QFETCH(QByteArray, wireEnd);

    LinkFixture f;
    if (nak)
        f.module->faults.nakAt = faultAt;
    else
        f.module->faults.noReplyAt = faultAt;
    const ImageBoxes boxes{"0", "0", "16", "64", false};
    QCOMPARE(transferimage(f.m, boxes, f.reporter), Outcome::Failed);
    QCOMPARE(f.reporter.messages, QStringList{message});
    QVERIFY2(f.wire().endsWith(wireEnd), f.wire().toHex(' ').constData());
    QVERIFY(!f.m.portOpen());
}

void TestImageTransfer::uploadPacing_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("positionOfThree");
    QTest::addColumn<QList<int>>("dc4After");

    QTest::newRow("64") << 64 << -1 << QList<int>{64};
    QTest::newRow("65") << 65 << -1 << QList<int>{65};
    QTest::newRow("128") << 128 << -1 << QList<int>{65, 128};
    QTest::newRow("129") << 129 << -1 << QList<int>{65, 129};
    QTest::newRow("a 3 counts once") << 128 << 5 << QList<int>{65, 128};
}

void TestImageTransfer::uploadPacing()
{
    QFETCH(int, n);
    QFETCH(int, positionOfThree);
    QFETCH(QList<int>, dc4After);

    LinkFixture f;
    QByteArray flat = pattern(n);
    if (positionOfThree >= 0)
        flat[positionOfThree] = 3;
    f.image.setBitmap(imageOf(flat, 1), QString());
    const ImageBoxes boxes{"70000", "0", "", "", false};
    QCOMPARE(senduncompressed(f.m, f.image, boxes, f.reporter), Outcome::Done);
    QVERIFY(f.reporter.messages.isEmpty());

    const QByteArray head = hex("03 03 02 00 13 70 11 01 03 03  02 00 11");
    QVERIFY(f.wire().startsWith(head));
    QVERIFY(f.wire().endsWith(hex("03 03")));
    QCOMPARE(repliesTakenAfter(f, head.size(), f.wire().size() - 2), dc4After);
    QCOMPARE(f.module->memory(70000, quint32(n)), flat);
    QVERIFY(!f.m.portOpen());
}

void TestImageTransfer::uploadCompressedSendsTrailingZero()
{
    LinkFixture f;
    // Flattened 00 00 00 05 07 07 07 07 01 02 03 compresses to 12 bytes.
    f.image.setBitmap(imageOf(hex("00 00 00 05 07 07 07 07 01 02 03"), 11), QString());
    QVERIFY(!compressimage(f.image).isEmpty());
    QCOMPARE(f.image.complen(), 12);
    const ImageBoxes boxes{"0", "0", "", "", true};
    QCOMPARE(sendimage(f.m, f.image, boxes, f.reporter), Outcome::Done);
    const QByteArray stream = hex("03 00 00 01 05 04 07 00 03 01 02 03");
    // 13 data bytes, the last the 0 after the stream; each 3 travels as 3 0.
    QVERIFY(
        f.wire().endsWith(hex("02 00 11  03 00 00 00 01 05 04 07 00 03 00 01 02 03 00 00  03 03")));
    QCOMPARE(f.module->memory(0, 13), stream + QByteArray(1, '\0'));
    QCOMPARE(f.reporter.maxima, QList<int>{12});
    QCOMPARE(f.reporter.values.size(), 13);
    QCOMPARE(f.reporter.values.last(), 12);
}

void TestImageTransfer::uploadProgressOfSmallImage()
{
    LinkFixture f;
    f.image.setBitmap(imageOf(pattern(64), 8), QString()); // RowBytes 8, Height 8
    QCOMPARE(senduncompressed(f.m, f.image, {"0", "0", "", "", false}, f.reporter), Outcome::Done);
    QCOMPARE(f.reporter.maxima, QList<int>{64});
    QCOMPARE(f.reporter.values.last(), 63);
    QCOMPARE(f.reporter.lastSent, 64);
    QCOMPARE(f.reporter.shown, 1);
    QCOMPARE(f.reporter.closed, 1);
    QCOMPARE(f.reporter.busyChanges, (QList<bool>{true, false}));
}

void TestImageTransfer::uploadProgressOfLargeImage()
{
    LinkFixture f;
    f.image.setBitmap(imageOf(pattern(1000), 100), QString());
    QCOMPARE(senduncompressed(f.m, f.image, {"0", "0", "", "", false}, f.reporter), Outcome::Done);
    QCOMPARE(f.reporter.maxima, QList<int>{100});
    // Steps of 1000 div 100 + 1 = 11 bytes: the bar ends at 90, short of its maximum.
    QCOMPARE(f.reporter.values.last(), 90);
    QCOMPARE(*std::max_element(f.reporter.values.begin(), f.reporter.values.end()), 90);
}

void TestImageTransfer::uploadFailures_data()
{
    QTest::addColumn<int>("faultAt");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("dataBytesSent");

    // 200 data bytes: replies are the address ACK, DC4 after bytes 65, 129, 193, then ACK.
    QTest::newRow("address frame") << 1 << texts::NoAck << 0;
    QTest::newRow("first DC4") << 2 << texts::NoDc4 << 65;
    QTest::newRow("third DC4") << 4 << texts::NoDc4 << 193;
    QTest::newRow("closing ACK") << 5 << texts::NoAck2 << 200;
}

void TestImageTransfer::uploadFailures()
{
    QFETCH(int, faultAt);
    QFETCH(QString, message);
    QFETCH(int, dataBytesSent);

    LinkFixture f;
    f.module->faults.nakAt = faultAt;
    f.image.setBitmap(imageOf(pattern(200), 4), QString());
    QCOMPARE(senduncompressed(f.m, f.image, {"0", "0", "", "", false}, f.reporter),
             Outcome::Failed);
    QCOMPARE(f.reporter.messages, QStringList{message});
    const qsizetype head = hex("03 03 02 00 13 00 00 00 03 03").size();
    const QByteArray rest = f.wire().mid(head);
    const int sent = rest.isEmpty() ? 0 : int(rest.size()) - 3 - (message == texts::NoAck2 ? 2 : 0);
    QCOMPARE(sent, dataBytesSent);
    if (message == texts::NoDc4)
        QVERIFY(!f.wire().endsWith(hex("03 03")));
    QVERIFY(!f.m.portOpen());
    QCOMPARE(f.reporter.closed, 1);
    QCOMPARE(f.reporter.busyChanges, (QList<bool>{true, false}));
}

void TestImageTransfer::uploadRefusals_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("eeprom");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("address box 300") << "300"
                                     << "0" << 16 << "\"Address\"";
    QTest::newRow("EEprom Add negative") << "0"
                                         << "-1" << 16 << "\"EEprom Add\"";
    QTest::newRow("EEprom Add past 24 bits") << "0"
                                             << "16777216" << 16 << "\"EEprom Add\"";
    QTest::newRow("last byte past the end") << "0"
                                            << "16777200" << 32 << "16777231";
    QTest::newRow("no image") << "0"
                              << "0" << 0 << "no image";
}

void TestImageTransfer::uploadRefusals()
{
    QFETCH(QString, address);
    QFETCH(QString, eeprom);
    QFETCH(int, pixels);
    QFETCH(QString, mentions);

    LinkFixture f;
    f.host.address = address;
    if (pixels > 0)
        f.image.setBitmap(imageOf(pattern(pixels), 4), QString());
    QCOMPARE(senduncompressed(f.m, f.image, {eeprom, "0", "", "", false}, f.reporter),
             Outcome::NotStarted);
    QCOMPARE(f.reporter.messages.size(), 1);
    QVERIFY2(f.reporter.messages.first().contains(mentions),
             qPrintable(f.reporter.messages.first()));
    QCOMPARE(f.line.openCount(), 0);
    QCOMPARE(f.reporter.shown, 0);
}

void TestImageTransfer::uploadThenShowLandsOnDisplay_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::newRow("plain") << false;
    QTest::newRow("packed") << true;
}

void TestImageTransfer::uploadThenShowLandsOnDisplay()
{
    QFETCH(bool, compressed);
    LinkFixture f;
    QByteArray flat = pattern(16 * 12);
    flat.replace(20, 40, QByteArray(40, '\x03')); // a long run of escaped bytes
    f.image.setBitmap(imageOf(flat, 16), QString());
    compressimage(f.image);
    const ImageBoxes boxes{"4096", "512", "16", "12", compressed};
    QCOMPARE(sendimage(f.m, f.image, boxes, f.reporter), Outcome::Done);
    QCOMPARE(transferimage(f.m, boxes, f.reporter), Outcome::Done);
    QVERIFY(f.reporter.messages.isEmpty());
    QCOMPARE(f.module->blocks().size(), 1);
    QCOMPARE(f.module->blocks().first().packed, compressed);
    QCOMPARE(f.module->displayBlock(512, 16, 12), flat);
}

QTEST_GUILESS_MAIN(TestImageTransfer)
#include "tst_imagetransfer.moc"
