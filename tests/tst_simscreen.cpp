// tavik-sim's display end to end: pictures uploaded and transferred, and text written, over the
// pseudo-terminal by the core's exchanges, then read back pixel for pixel from --snapshot.

#include "bmpfixture.h"
#include "files.h"
#include "image/bmploader.h"
#include "image/compressor.h"
#include "image/imagedocument.h"
#include "image/imagetransfer.h"
#include "link/link.h"
#include "linkfixture.h"
#include "screenfixture.h"
#include "simprocess.h"
#include "text/textexchange.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace tavik;
using namespace tavik::test;

namespace {

constexpr int PictureWidth = 40; // pixels
constexpr int PictureHeight = 30;
constexpr int Left = 24; // where the picture goes on the 320 x 240 display
constexpr int Top = 20;
constexpr int SnapshotWaitMs = 5000;

// The colour of entry c of the look-up table in the registers the simulator reported: the level
// in each component's high four bits, 0..15 scaled to 0..255.
QRgb tableColour(const QJsonArray &registers, int c)
{
    const auto level = [&](int k) {
        return (registers[24 + 3 * c + k].toInt() >> 4) * 17;
    };
    return qRgb(level(0), level(1), level(2));
}

// The picture of bitmapFlat at its place on an otherwise black display, as the module should
// show it at a depth equal to the picture's.
QImage expectedScreen(int bits, const QJsonArray &registers)
{
    QImage screen = blackScreen();
    const QByteArray flat = bitmapFlat(PictureWidth, PictureHeight, bits);
    const int rowBytes = (PictureWidth * bits + 7) / 8;
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const int bit = x * bits;
            const int value =
                quint8(flat[y * rowBytes + bit / 8]) >> (8 - bits - bit % 8) & ((1 << bits) - 1);
            const QRgb colour = bits == 1 ? (value ? qRgb(255, 255, 255) : qRgb(0, 0, 0))
                                          : tableColour(registers, value);
            screen.setPixel(Left + x, Top + y, colour);
        }
    }
    return screen;
}

} // namespace

class TestSimScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pictureAppears_data();
    void pictureAppears();
    void textInItsCellThenCleared();
    void refusedOptions_data();
    void refusedOptions();
};

void TestSimScreen::pictureAppears_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("view");

    QTest::newRow("1 bit, plain") << 1 << false << false;
    QTest::newRow("1 bit, compressed") << 1 << true << false;
    QTest::newRow("4 bits, plain") << 4 << false << false;
    QTest::newRow("4 bits, compressed, with the window") << 4 << true << true;
}

void TestSimScreen::pictureAppears()
{
    QFETCH(int, bits);
    QFETCH(bool, compressed);
    QFETCH(bool, view);

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("picture.bmp"));
    const QString snapshot = dir.filePath(QStringLiteral("screen.png"));
    QVERIFY(writeBytes(picture, bitmap(PictureWidth, PictureHeight, bits)));

    QStringList options{QStringLiteral("--depth"), QString::number(bits),
                        QStringLiteral("--snapshot"), snapshot};
    if (view)
        options << QStringLiteral("--view"); // on the offscreen platform the tests run on
    SimProcess sim(options);
    QVERIFY(!sim.device().isEmpty());
    PtyLink link(sim.device());
    Link &m = link.m;
    ImageDocument image;
    LoadResult loaded = loadBmp(picture);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    image.setBitmap(*loaded.image, QString());
    compressimage(image);

    const int displayRow = 320 * bits / 8;
    const int address = Top * displayRow + Left * bits / 8;
    const ImageBoxes boxes{QStringLiteral("1000"), QString::number(address),
                           QString::number(image.bmpdata().RowBytes),
                           QString::number(PictureHeight), compressed};
    RecordingReporter reporter;
    QCOMPARE(sendimage(m, image, boxes, reporter), Outcome::Done);
    QCOMPARE(transferimage(m, boxes, reporter), Outcome::Done);
    QVERIFY(reporter.messages.isEmpty());

    const QJsonObject state = sim.stop();
    const QImage shown(snapshot);
    QVERIFY(!shown.isNull());
    const QString difference = firstDifference(
        shown, expectedScreen(bits, state.value(QStringLiteral("registers")).toArray()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    if (view) {
        const QJsonObject window = state.value(QStringLiteral("view")).toObject();
        QVERIFY(window.value(QStringLiteral("frames")).toInt() > 0);
    }
}

void TestSimScreen::textInItsCellThenCleared()
{
    QTemporaryDir dir;
    const QString snapshot = dir.filePath(QStringLiteral("screen.png"));
    SimProcess sim({QStringLiteral("--snapshot"), snapshot});
    QVERIFY(!sim.device().isEmpty());
    PtyLink link(sim.device());
    RecordingReporter reporter;
    QCOMPARE(setattribute(link.m, TextAttribute{1, 14, 1}, reporter), Outcome::Done);
    QCOMPARE(setposition(link.m, 3, 4, reporter), Outcome::Done);
    QCOMPARE(sendtext(link.m, QStringLiteral("H\u00E9"), reporter), Outcome::Done);

    // SIGUSR1: the display as it stands, the simulator running on.
    ::kill(pid_t(sim.pid()), SIGUSR1);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(snapshot), SnapshotWaitMs);
    // 8x16 characters in colours 14 and 1 of the default table: yellow on blue.
    const QRgb yellow = qRgb(255, 255, 85);
    const QRgb blue = qRgb(0, 0, 170);
    QImage expected = blackScreen();
    drawGlyph(expected, 'H', 3 * 8, 4 * 8, true, yellow, blue);
    drawGlyph(expected, 0xE9, 4 * 8, 4 * 8, true, yellow, blue);
    QString difference = firstDifference(QImage(snapshot), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QVERIFY(QFile::remove(snapshot));
    QCOMPARE(cleardisplay(link.m, reporter), Outcome::Done);
    QVERIFY(reporter.messages.isEmpty());
    sim.stop();
    difference = firstDifference(QImage(snapshot), blackScreen());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestSimScreen::refusedOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("depth 3") << QStringList{QStringLiteral("--depth"), QStringLiteral("3")}
                             << "--depth wants 1, 2, 4 or 8";
    QTest::newRow("scale 0") << QStringList{QStringLiteral("--scale"), QStringLiteral("0")}
                             << "--scale wants a number from 1 to 16";
    // Told so, rather than the toolkit's abort.
    QTest::newRow("view without a display server")
        << QStringList{QStringLiteral("--view")} << "--view needs a display server";
}

void TestSimScreen::refusedOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(TAVIK_SIM_BIN), arguments);
    QVERIFY(sim.waitForFinished(SnapshotWaitMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(sim.readAllStandardOutput().isEmpty()); // no device was opened
}

QTEST_GUILESS_MAIN(TestSimScreen)
#include "tst_simscreen.moc"
