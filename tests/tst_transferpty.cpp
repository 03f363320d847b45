// Upload and display transfer end to end: QSerialPort on a pseudo-terminal with tavik-sim, and
// tavikctl on the same line.

#include "bmpfixture.h"
#include "ctlrun.h"
#include "files.h"
#include "image/compressor.h"
#include "image/imagedocument.h"
#include "image/imagetransfer.h"
#include "link/link.h"
#include "link/qtserialcontrol.h"
#include "linkfixture.h"
#include "simprocess.h"
#include "texts.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The 40 x 30 picture at 1 bpp of bitmap() as a file in dir; empty when it cannot be written.
QString writePicture(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("picture.bmp"));
    return writeBytes(path, bitmap(40, 30, 1)) ? path : QString();
}

} // namespace

class TestTransferPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uploadAndShow_data();
    void uploadAndShow();
    void tavikctlUploadAndShow();
    void tavikctlFailure();
    void tavikctlProgressInALog();
    void tavikctlLineDrops_data();
    void tavikctlLineDrops();
};

void TestTransferPty::uploadAndShow_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::newRow("plain") << false;
    QTest::newRow("compressed") << true;
}

void TestTransferPty::uploadAndShow()
{
    QFETCH(bool, compressed);
    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());

    PtyLink link(sim.device());
    Link &m = link.m;
    ImageDocument image;
    // 200 rows of 16 bytes: several DC4 groups, all on the display.
    QByteArray pixels;
    for (int i = 0; i < 200 * 16; ++i)
        pixels.append(char(i % 97 < 40 ? 3 : i % 251));
    image.setBitmap(imageOf(pixels, 16), QString());
    compressimage(image);
    const QByteArray flat = pixels;

    RecordingReporter reporter;
    const ImageBoxes boxes{QStringLiteral("70000"), QStringLiteral("512"), QStringLiteral("16"),
                           QStringLiteral("200"), compressed};
    QCOMPARE(sendimage(m, image, boxes, reporter), Outcome::Done);
    QCOMPARE(transferimage(m, boxes, reporter), Outcome::Done);
    QVERIFY(reporter.messages.isEmpty());

    const QJsonObject state = sim.stop();
    const QByteArray stored = compressed ? image.compdata().left(image.complen() + 1) : flat;
    const QJsonArray memory = state.value(QStringLiteral("memory")).toArray();
    QCOMPARE(memory.size(), 1);
    QCOMPARE(memory.first().toObject().value(QStringLiteral("address")).toInt(), 70000);
    QCOMPARE(hexOf(memory.first().toObject()), stored);
    const QJsonArray blocks = state.value(QStringLiteral("blocks")).toArray();
    QCOMPARE(blocks.size(), 1);
    const QJsonObject block = blocks.first().toObject();
    QCOMPARE(block.value(QStringLiteral("display")).toInt(), 512);
    QCOMPARE(block.value(QStringLiteral("packed")).toBool(), compressed);
    QCOMPARE(hexOf(block), flat);
}

void TestTransferPty::tavikctlUploadAndShow()
{
    QTemporaryDir dir;
    const QString path = writePicture(dir);
    QVERIFY(!path.isEmpty());
    const QByteArray flat = bitmapFlat(40, 30, 1);

    SimProcess sim({QStringLiteral("--baud-code"), QStringLiteral("4")});
    QVERIFY(!sim.device().isEmpty());
    // No --baud: each command finds the module at 115200 first.
    const Run upload =
        tavikctlOn(sim.device(), {QStringLiteral("upload"), path, QStringLiteral("--mem"),
                                  QStringLiteral("&H100"), QStringLiteral("--compressed")});
    QCOMPARE(upload.status, 0);
    const Run show = tavikctlOn(
        sim.device(), {QStringLiteral("show"), QStringLiteral("--mem"), QStringLiteral("256"),
                       QStringLiteral("--width"), QStringLiteral("5"), QStringLiteral("--height"),
                       QStringLiteral("30"), QStringLiteral("--compressed")});
    QCOMPARE(show.status, 0);

    const QJsonObject state = sim.stop();
    const QJsonArray blocks = state.value(QStringLiteral("blocks")).toArray();
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(hexOf(blocks.first().toObject()), flat);
}

void TestTransferPty::tavikctlFailure()
{
    SimProcess sim({QStringLiteral("--nak-at"), QStringLiteral("2")});
    QVERIFY(!sim.device().isEmpty());
    const Run show = tavikctlOn(sim.device(), {QStringLiteral("--baud"), QStringLiteral("19200"),
                                               QStringLiteral("show"), QStringLiteral("--width"),
                                               QStringLiteral("4"), QStringLiteral("--height"),
                                               QStringLiteral("3")});
    QCOMPARE(show.status, 1);
    QCOMPARE(show.err.trimmed(), QStringLiteral("tavikctl: ") + texts::NoAck);

    const Run refused = tavikctlOn(sim.device(), {QStringLiteral("--baud"), QStringLiteral("19200"),
                                                  QStringLiteral("show"), QStringLiteral("--width"),
                                                  QStringLiteral("0"), QStringLiteral("--height"),
                                                  QStringLiteral("3")});
    QCOMPARE(refused.status, 2);
}

// upload --progress with standard error going to a log, not a terminal: plain lines, the last
// of them at the end of the data, never a line redrawn in place.
void TestTransferPty::tavikctlProgressInALog()
{
    QTemporaryDir dir;
    const QString path = writePicture(dir);
    QVERIFY(!path.isEmpty());
    const qint64 size = bitmapFlat(40, 30, 1).size();

    SimProcess sim;
    QVERIFY(!sim.device().isEmpty());
    const Run upload =
        tavikctlOn(sim.device(), {QStringLiteral("--baud"), QStringLiteral("19200"),
                                  QStringLiteral("upload"), path, QStringLiteral("--mem"),
                                  QStringLiteral("0x10"), QStringLiteral("--progress")});
    QCOMPARE(upload.status, 0);
    const QString &log = upload.err;
    QVERIFY2(!log.contains(u'\r'), qPrintable(log));
    const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), "no progress at all");
    static const QRegularExpression form(
        QStringLiteral("^tavikctl: sent (\\d+) of (\\d+) bytes, (\\d+)%, \\d+ B/s$"));
    for (const QString &line : lines)
        QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
    const QRegularExpressionMatch last = form.match(lines.last());
    QCOMPARE(last.captured(1).toLongLong(), size);
    QCOMPARE(last.captured(2).toLongLong(), size);
    QCOMPARE(last.captured(3), QStringLiteral("100"));

    // --mem 0x10 is address 16, which the leading-number rule read as 0.
    const QJsonArray memory = sim.stop().value(QStringLiteral("memory")).toArray();
    QCOMPARE(memory.size(), 1);
    QCOMPARE(memory.first().toObject().value(QStringLiteral("address")).toInt(), 16);
}

void TestTransferPty::tavikctlLineDrops_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("hangupAfter");
    QTest::addColumn<QString>("message");

    // The upload's frames: the address frame with its lead pair (10 bytes), then STX, address,
    // 17, the data with a fill byte after every 3, and the end pair.
    const QByteArray flat = bitmapFlat(40, 30, 1);
    const int dataEnd = 10 + 3 + int(flat.size() + flat.count('\x03'));
    QTest::newRow("upload, address frame") << "upload" << 5 << texts::NoAck;
    QTest::newRow("upload, data") << "upload" << 40 << texts::NoDc4;
    QTest::newRow("upload, end pair") << "upload" << dataEnd + 1 << texts::NoAck2;
    // The transfer's frames: display address (10 bytes), memory address (8), then the copy.
    QTest::newRow("show, display address") << "show" << 3 << texts::NoAck;
    QTest::newRow("show, memory address") << "show" << 14 << texts::NoAck;
    QTest::newRow("show, copy") << "show" << 21 << texts::NoDc4Transfer;
}

// The line drops mid-exchange: the step's message alone on standard error, nothing from the
// serial port's internals.
void TestTransferPty::tavikctlLineDrops()
{
    QFETCH(QString, command);
    QFETCH(int, hangupAfter);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString path = writePicture(dir);
    QVERIFY(!path.isEmpty());

    SimProcess sim({QStringLiteral("--hangup-after"), QString::number(hangupAfter)});
    QVERIFY(!sim.device().isEmpty());
    const QStringList arguments =
        command == QLatin1String("upload")
            ? QStringList{command, path}
            : QStringList{command, QStringLiteral("--width"), QStringLiteral("4"),
                          QStringLiteral("--height"), QStringLiteral("3")};
    const Run ctl = tavikctlOn(
        sim.device(), QStringList{QStringLiteral("--baud"), QStringLiteral("19200")} + arguments);
    QCOMPARE(ctl.status, 1);
    QCOMPARE(ctl.err, QStringLiteral("tavikctl: ") + message + u'\n');
}

QTEST_GUILESS_MAIN(TestTransferPty)
#include "tst_transferpty.moc"
