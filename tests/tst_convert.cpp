// tavikctl convert: any picture into a bitmap the loader takes, with the module's colours.

#include "common/imagewarnings.h"
#include "ctlrun.h"
#include "files.h"
#include "image/bmploader.h"
#include "image/convert.h"
#include "picturefixture.h"
#include "regfixture.h"
#include "screenfixture.h"
#include "simprocess.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>

using namespace tavik;
using namespace tavik::test;

namespace {

// The pixel value at (x, y), the top row 0, of a loaded bitmap: rows bottom first, the leftmost
// pixel in the high bits.
int valueAt(const BmpImage &image, int x, int y)
{
    const int depth = image.BitsPerPixel;
    const qsizetype row = qsizetype(image.Stride) * (image.Height - 1 - y);
    const int bit = x * depth;
    const auto byte = quint8(image.Pixels.at(row + bit / 8));
    return (byte >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
}

// The colour table a BMP file with a 40-byte info header holds.
QList<QRgb> fileColours(const QByteArray &file)
{
    const quint32 count = qFromLittleEndian<quint32>(file.constData() + 46);
    QList<QRgb> colours;
    for (quint32 i = 0; i < count; ++i) {
        const char *entry = file.constData() + 54 + 4 * i;
        colours.append(qRgb(quint8(entry[2]), quint8(entry[1]), quint8(entry[0])));
    }
    return colours;
}

// Sixteen greys on the levels 0..15, but for a red at 5 and a green at 10; every register has C
// in its low four bits, which do not count.
std::array<quint8, ColourComponents> customColours()
{
    std::array<quint8, ColourComponents> colours{};
    for (int c = 0; c < ColourCount; ++c) {
        const bool red = c == 5;
        const bool green = c == 10;
        const int level = red || green ? 0 : c;
        colours[size_t(3 * c)] = quint8((red ? 15 : level) << 4 | 0xC);
        colours[size_t(3 * c + 1)] = quint8((green ? 15 : level) << 4 | 0xC);
        colours[size_t(3 * c + 2)] = quint8(level << 4 | 0xC);
    }
    return colours;
}

// The mean colour of a bitmap's pixels, as its colour table shows them.
std::array<double, 3> meanColour(const BmpImage &image, const QList<QRgb> &colours)
{
    std::array<double, 3> sum{};
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const QRgb c = colours.at(valueAt(image, x, y));
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
        }
    }
    const double count = double(image.Width) * image.Height;
    return {sum[0] / count, sum[1] / count, sum[2] / count};
}

} // namespace

class TestConvert : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void nearestColours_data();
    void nearestColours();
    void ditherKeepsTheMeanColour_data();
    void ditherKeepsTheMeanColour();
    void fitKeepsTheAspect_data();
    void fitKeepsTheAspect();
    void refusals_data();
    void refusals();
    void bitmapOnStandardOutput_data();
    void bitmapOnStandardOutput();
    void knownIncorrectSrgbProfileIsQuiet();
    void otherImageWarningsStay();
    void simulatorShowsTheSamePixels_data();
    void simulatorShowsTheSamePixels();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void save(const QImage &image, const QString &name) const
    {
        QVERIFY(image.save(path(name), "PNG"));
    }
    // tavikctl convert NAME.png -o NAME.bmp with the options; the written file loaded.
    std::optional<BmpImage> convert(const QString &name, const QStringList &options,
                                    QString *printed = nullptr) const
    {
        return convertedBitmap(path(name + ".png"), path(name + ".bmp"), options, printed);
    }

    QTemporaryDir m_dir;
};

void TestConvert::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeBytes(path(QStringLiteral("text.png")), "not a picture at all\n"));
    QVERIFY(writeBytes(path(QStringLiteral("short.hex")), QByteArray(100, '0')));
    QVERIFY(writeBytes(path(QStringLiteral("custom.hex")), colourRegisterFile(customColours())));
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.png"))));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.png"))).constData(), 0600), 0);
    save(QImage(4100, 1, QImage::Format_RGB32), QStringLiteral("wide.png"));
}

void TestConvert::roundTrip_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("dither");
    QTest::addColumn<QString>("attributes"); // the line printed for the 13 x 3 picture
    const std::tuple<int, QString, int> depths[] = {{1, texts::Depth1, 12},
                                                    {2, texts::Depth2, 12},
                                                    {4, texts::Depth4, 24},
                                                    {8, texts::Depth8, 48}};
    for (const auto &[depth, depthText, bytes] : depths) {
        const QString line =
            QStringLiteral("13x3, %1  %2").arg(depthText, QString::number(bytes)) + texts::Bytes;
        QTest::addRow("%d bits", depth) << depth << false << line;
        QTest::addRow("%d bits, dithered", depth) << depth << true << line;
    }
}

// A picture in the depth's own colours comes back value for value, whether dithered or not (an
// exact colour leaves no error to spread), through 13-pixel rows that end inside a byte and need
// padding. The file's colour table holds the depth's colours, so a viewer shows what the module
// shows; the platform's reader takes 1, 4 and 8 bits but not 2.
void TestConvert::roundTrip()
{
    QFETCH(int, depth);
    QFETCH(bool, dither);
    QFETCH(QString, attributes);

    const QList<QRgb> colours = depthColours(depth, defaultColourTable());
    const auto value = [&](int x, int y) {
        return (x * 19 + y * 101) % int(colours.size());
    };
    const QSize size(13, 3);
    save(picture(size, [&](int x, int y) { return colours.at(value(x, y)); }),
         QStringLiteral("round.png"));

    QString printed;
    const QStringList options = {QStringLiteral("--depth"), QString::number(depth)};
    const std::optional<BmpImage> image =
        convert(QStringLiteral("round"),
                dither ? options + QStringList{QStringLiteral("--dither")} : options, &printed);
    QVERIFY(image);
    QCOMPARE(int(image->BitsPerPixel), depth);
    QCOMPARE(int(image->Width), size.width());
    QCOMPARE(image->Height, size.height());
    QCOMPARE(printed, attributes + QLatin1Char('\n'));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(valueAt(*image, x, y), value(x, y));

    QFile file(path(QStringLiteral("round.bmp")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(fileColours(file.readAll()), colours);
    if (depth == 2)
        return;
    const QImage shown(path(QStringLiteral("round.bmp")));
    QCOMPARE(shown.size(), size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(shown.pixel(x, y), colours.at(value(x, y)));
}

void TestConvert::nearestColours_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<QRgb>>("quarters");
    QTest::addColumn<QList<int>>("values");

    const QStringList four = {QStringLiteral("--depth"), QStringLiteral("4")};
    QTest::newRow("4 bits, the simulator's table")
        << four
        << QList<QRgb>{qRgb(0xF0, 0xF8, 0xFA), qRgb(0x10, 0x05, 0x0A), qRgb(0x05, 0xA0, 0xB0),
                       qRgb(0xA0, 0x50, 0x08)}
        << QList<int>{15, 0, 3, 6};
    // Level 3 is 51 and level 4 68, whatever the low four bits: 60 is nearer 68.
    QTest::newRow("4 bits, a register file's table")
        << four + QStringList{QStringLiteral("--palette"), QStringLiteral("custom.hex")}
        << QList<QRgb>{qRgb(0xE8, 0x10, 0x08), qRgb(0x3C, 0x3C, 0x3C), qRgb(0x08, 0xE0, 0x10),
                       qRgb(0xFF, 0xFF, 0xFF)}
        << QList<int>{5, 4, 10, 15};
    // Each component on its own level: 128 lies nearer 146 than 109, and nearer 170 than 85.
    QTest::newRow("8 bits, 3-3-2")
        << QStringList{QStringLiteral("--depth"), QStringLiteral("8")}
        << QList<QRgb>{qRgb(250, 5, 5), qRgb(5, 5, 250), qRgb(0, 255, 0), qRgb(128, 128, 128)}
        << QList<int>{0xE0, 0x03, 0x1C, (4 << 5) | (4 << 2) | 2};
    // By brightness: pure red is as bright as a grey of 130, so light grey, not the black its
    // colour distance to the greys would give; blue is as bright as 70.
    QTest::newRow("2 bits, greys")
        << QStringList{QStringLiteral("--depth"), QStringLiteral("2")}
        << QList<QRgb>{qRgb(255, 0, 0), qRgb(250, 250, 250), qRgb(20, 20, 20), qRgb(0, 0, 255)}
        << QList<int>{2, 3, 0, 1};
    QTest::newRow("1 bit") << QStringList{QStringLiteral("--depth"), QStringLiteral("1")}
                           << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(100, 100, 100),
                                          qRgb(0, 255, 0)}
                           << QList<int>{1, 0, 0, 1};
}

// A picture of four colours in its quarters: each quarter takes the table entry nearest its
// colour.
void TestConvert::nearestColours()
{
    QFETCH(QStringList, options);
    QFETCH(QList<QRgb>, quarters);
    QFETCH(QList<int>, values);

    const QSize size(8, 6);
    const auto quarter = [&](int x, int y) {
        return (y < size.height() / 2 ? 0 : 2) + (x < size.width() / 2 ? 0 : 1);
    };
    save(picture(size, [&](int x, int y) { return quarters.at(quarter(x, y)); }),
         QStringLiteral("four.png"));
    for (QString &option : options) {
        if (option.endsWith(QLatin1String(".hex")))
            option = path(option);
    }
    const std::optional<BmpImage> image = convert(QStringLiteral("four"), options);
    QVERIFY(image);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(valueAt(*image, x, y), values.at(quarter(x, y)));
}

void TestConvert::ditherKeepsTheMeanColour_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("1 bit") << 1 << qRgb(100, 100, 100);
    QTest::newRow("2 bits") << 2 << qRgb(128, 128, 128);
    QTest::newRow("4 bits") << 4 << qRgb(0x80, 0x80, 0x80);
    QTest::newRow("8 bits") << 8 << qRgb(0x80, 0x40, 0x60);
}

// A flat colour the table does not hold: the nearest entry alone misses it, the dithered pixels
// together come close to it.
void TestConvert::ditherKeepsTheMeanColour()
{
    QFETCH(int, depth);
    QFETCH(QRgb, colour);
    constexpr double Close = 4;

    save(picture(QSize(64, 64), [&](int, int) { return colour; }), QStringLiteral("flat.png"));
    const QList<QRgb> colours = depthColours(depth, defaultColourTable());
    const QStringList options = {QStringLiteral("--depth"), QString::number(depth)};
    const int wanted[3] = {qRed(colour), qGreen(colour), qBlue(colour)};

    const std::optional<BmpImage> plain = convert(QStringLiteral("flat"), options);
    QVERIFY(plain);
    const std::array<double, 3> plainMean = meanColour(*plain, colours);
    bool missed = false;
    for (size_t k = 0; k < 3; ++k)
        missed = missed || qAbs(plainMean[k] - wanted[k]) > Close;
    QVERIFY(missed);

    const std::optional<BmpImage> dithered =
        convert(QStringLiteral("flat"), options + QStringList{QStringLiteral("--dither")});
    QVERIFY(dithered);
    const std::array<double, 3> mean = meanColour(*dithered, colours);
    for (size_t k = 0; k < 3; ++k)
        QVERIFY2(qAbs(mean[k] - wanted[k]) <= Close,
                 qPrintable(
                     QStringLiteral("component %1: %2 for %3").arg(k).arg(mean[k]).arg(wanted[k])));
}

void TestConvert::fitKeepsTheAspect_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QSize>("result");
    QTest::newRow("wide, down") << QSize(400, 300) << "100x100" << QSize(100, 75);
    QTest::newRow("tall, down") << QSize(300, 400) << "100x100" << QSize(75, 100);
    QTest::newRow("small, up") << QSize(40, 30) << "400x400" << QSize(400, 300);
    QTest::newRow("a line keeps a row") << QSize(1000, 2) << "10x10" << QSize(10, 1);
}

void TestConvert::fitKeepsTheAspect()
{
    QFETCH(QSize, size);
    QFETCH(QString, fit);
    QFETCH(QSize, result);

    save(picture(size, [](int x, int y) { return qRgb(x % 256, y % 256, 128); }),
         QStringLiteral("big.png"));
    const std::optional<BmpImage> image =
        convert(QStringLiteral("big"),
                {QStringLiteral("--depth"), QStringLiteral("4"), QStringLiteral("--fit"), fit});
    QVERIFY(image);
    QCOMPARE(QSize(image->Width, image->Height), result);
}

void TestConvert::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("mentions");

    const auto args = [](const char *picture, QStringList options) {
        return QStringList{QStringLiteral("convert"), QLatin1String(picture), QStringLiteral("-o"),
                           QStringLiteral("out.bmp")} +
               options;
    };
    const QStringList four = {QStringLiteral("--depth"), QStringLiteral("4")};
    QTest::newRow("no such file") << args("none.png", four) << QStringList{"none.png"};
    QTest::newRow("not a picture") << args("text.png", four) << QStringList{"text.png"};
    QTest::newRow("a directory") << args("folder.png", four)
                                 << QStringList{"folder.png", "directory"};
    // Refused before it is opened: opening would wait for a writer.
    QTest::newRow("a FIFO") << args("fifo.png", four) << QStringList{"fifo.png", "pipe"};
    QTest::newRow("depth 3") << args("wide.png", {QStringLiteral("--depth"), QStringLiteral("3")})
                             << QStringList{"--depth", "\"3\""};
    QTest::newRow("no depth") << args("wide.png", {}) << QStringList{"usage"};
    QTest::newRow("fit without a size")
        << args("wide.png", four + QStringList{QStringLiteral("--fit"), QStringLiteral("0x10")})
        << QStringList{"--fit", "\"0x10\""};
    QTest::newRow("palette at 1 bit")
        << args("wide.png", {QStringLiteral("--depth"), QStringLiteral("1"),
                             QStringLiteral("--palette"), QStringLiteral("custom.hex")})
        << QStringList{"--palette"};
    QTest::newRow("short register file")
        << args("wide.png",
                four + QStringList{QStringLiteral("--palette"), QStringLiteral("short.hex")})
        << QStringList{"short.hex"};
    QTest::newRow("too wide for its depth")
        << args("wide.png", {QStringLiteral("--depth"), QStringLiteral("8")})
        << QStringList{"wide.png", "--fit"};
    QTest::newRow("no output") << QStringList{QStringLiteral("convert"), QStringLiteral("wide.png"),
                                              QStringLiteral("--depth"), QStringLiteral("4")}
                               << QStringList{"usage"};
}

// Refused with status 2 and a message that names the file or the option; nothing is written.
void TestConvert::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, mentions);

    for (QString &a : arguments) {
        if (a.contains(QLatin1Char('.')))
            a = path(a);
    }
    const Run run = runProgram(QStringLiteral(TAVIK_CTL_BIN), arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    for (const QString &mention : mentions)
        QVERIFY2(run.err.contains(mention), qPrintable(run.err));
    QVERIFY(!QFile::exists(path(QStringLiteral("out.bmp"))));
}

void TestConvert::bitmapOnStandardOutput_data()
{
    standardOutputRows();
}

// The bitmap alone on standard output, as it would be written to a file (never to a file named
// "-"); the attribute line on standard error.
void TestConvert::bitmapOnStandardOutput()
{
    QFETCH(QString, output);
    save(picture(QSize(13, 3), [](int x, int y) { return qRgb(x * 19, y * 80, 128); }),
         QStringLiteral("piped.png"));
    const QStringList options = {QStringLiteral("--depth"), QStringLiteral("4")};
    QString printed;
    QVERIFY(convert(QStringLiteral("piped"), options, &printed));
    QFile file(path(QStringLiteral("piped.bmp")));
    QVERIFY(file.open(QIODevice::ReadOnly));

    const Run run =
        runProgram(QStringLiteral(TAVIK_CTL_BIN),
                   QStringList{QStringLiteral("convert"), path(QStringLiteral("piped.png")),
                               QStringLiteral("-o"), output} +
                       options);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.bytes, file.readAll());
    QCOMPARE(run.err, printed);
}

// tests/data/png/known-incorrect-srgb.png carries an ICC profile of our own making (a valid
// header, one tag, and filler bytes chosen so that its length, rendering intent, Adler-32 and
// CRC-32 are those libpng knows an old, incorrect sRGB profile by), so that reading it makes
// libpng warn "iCCP: known incorrect sRGB profile", as it does for many PNGs in the wild. The
// picture converts, and nothing is said about it.
void TestConvert::knownIncorrectSrgbProfileIsQuiet()
{
    const Run run = runProgram(QStringLiteral(TAVIK_CTL_BIN),
                               {QStringLiteral("convert"),
                                QStringLiteral(TAVIK_TESTDATA_DIR "/png/known-incorrect-srgb.png"),
                                QStringLiteral("-o"), path(QStringLiteral("srgb.bmp")),
                                QStringLiteral("--depth"), QStringLiteral("4")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QStringLiteral("2x2, %1  8").arg(texts::Depth4) + texts::Bytes + u'\n');
}

// Of the messages Qt passes on from libpng only "iCCP: known incorrect sRGB profile" is dropped:
// every other one, warnings and errors, reaches the handler installed before (here the test's
// own, which checks what it is given).
void TestConvert::otherImageWarningsStay()
{
    silenceHarmlessImageWarnings();
    QTest::failOnWarning(QRegularExpression(QStringLiteral("known incorrect sRGB profile")));
    QTest::ignoreMessage(QtWarningMsg, "libpng warning: iCCP: too short");
    QTest::ignoreMessage(QtCriticalMsg, "libpng error: IDAT: CRC error");
    qWarning("libpng warning: iCCP: known incorrect sRGB profile");
    qWarning("libpng warning: iCCP: too short");
    qCritical("libpng error: IDAT: CRC error");
}

void TestConvert::simulatorShowsTheSamePixels_data()
{
    QTest::addColumn<int>("depth");
    for (const int depth : {1, 2, 4, 8})
        QTest::addRow("%d bits", depth) << depth;
}

// A converted picture uploaded with tavikctl and copied to the top left of the display of a
// simulator at the same depth: its snapshot shows the colours the file's colour table gives its
// pixels, and black elsewhere.
void TestConvert::simulatorShowsTheSamePixels()
{
    QFETCH(int, depth);
    const QSize size(40, 30);
    save(picture(size, [&](int x, int y) { return qRgb(x * 255 / 39, y * 255 / 29, (x + y) * 3); }),
         QStringLiteral("shown.png"));
    const std::optional<BmpImage> image =
        convert(QStringLiteral("shown"),
                {QStringLiteral("--depth"), QString::number(depth), QStringLiteral("--dither")});
    QVERIFY(image);
    QFile file(path(QStringLiteral("shown.bmp")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QRgb> colours = fileColours(file.readAll());

    const QString snapshot = path(QStringLiteral("screen.png"));
    SimProcess sim({QStringLiteral("--depth"), QString::number(depth), QStringLiteral("--snapshot"),
                    snapshot});
    QVERIFY(!sim.device().isEmpty());
    const QStringList line = {QStringLiteral("--port"), sim.device(), QStringLiteral("--baud"),
                              QStringLiteral("19200")};
    const Run upload =
        runProgram(QStringLiteral(TAVIK_CTL_BIN),
                   line + QStringList{QStringLiteral("upload"), path(QStringLiteral("shown.bmp"))});
    QVERIFY2(upload.status == 0, qPrintable(upload.err));
    const Run show =
        runProgram(QStringLiteral(TAVIK_CTL_BIN),
                   line + QStringList{QStringLiteral("show"), QStringLiteral("--width"),
                                      QString::number(image->RowBytes), QStringLiteral("--height"),
                                      QString::number(image->Height)});
    QVERIFY2(show.status == 0, qPrintable(show.err));
    sim.stop();

    QImage expected = blackScreen();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            expected.setPixel(x, y, colours.at(valueAt(*image, x, y)));
    const QString difference = firstDifference(QImage(snapshot), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
