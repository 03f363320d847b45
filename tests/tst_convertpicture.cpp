// The conversion library the import window and tavikctl share: size modes, ordered dithering, the
// colours at 4 bits from a given table, and what a converted picture gives the windows.

#include "files.h"
#include "image/bmploader.h"
#include "image/convert.h"
#include "picturefixture.h"
#include "registers/plainregisterboxes.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// Something like a photograph: smooth gradients in every component and a little texture.
QRgb photoLike(int x, int y)
{
    return qRgb((x * 7 + y) % 256, (y * 5 + x / 3) % 256, (x * y / 11) % 256);
}

ConvertSettings settings(int depth, Dithering dithering)
{
    ConvertSettings s;
    s.depth = depth;
    s.dithering = dithering;
    return s;
}

// The pixels of an indexed image whose index differs from another's.
QList<QPoint> differences(const QImage &a, const QImage &b)
{
    QList<QPoint> found;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelIndex(x, y) != b.pixelIndex(x, y))
                found.append(QPoint(x, y));
    return found;
}

} // namespace

class TestConvertPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizeModes_data();
    void sizeModes();
    void fillKeepsTheMiddle();
    void orderedPatternsAFlatGrey();
    void orderedKeepsTheTableColours_data();
    void orderedKeepsTheTableColours();
    void orderedIsLocal();
    void tableFromTheColourBoxes();
    void fourBitsTakeTheGivenTable_data();
    void fourBitsTakeTheGivenTable();
    void convertedPictureForTheWindows();
    void sizeBeyondTheLoaderIsRefused();
    void bitmapPictureReadsThePixelsBack_data();
    void bitmapPictureReadsThePixelsBack();
    void missingReaderIsNamed_data();
    void missingReaderIsNamed();
};

void TestConvertPicture::sizeModes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<SizeMode>("mode");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("result");

    const QSize display(320, 240);
    QTest::newRow("as it is, target unused")
        << QSize(100, 50) << SizeMode::AsItIs << display << QSize(100, 50);
    QTest::newRow("fit, down") << QSize(4000, 3000) << SizeMode::Fit << display << display;
    QTest::newRow("fit, up") << QSize(100, 50) << SizeMode::Fit << display << QSize(320, 160);
    QTest::newRow("fit, tall") << QSize(300, 600) << SizeMode::Fit << display << QSize(120, 240);
    QTest::newRow("shrink, too large")
        << QSize(640, 240) << SizeMode::Shrink << display << QSize(320, 120);
    QTest::newRow("shrink, never enlarged")
        << QSize(100, 50) << SizeMode::Shrink << display << QSize(100, 50);
    QTest::newRow("shrink, exactly the target")
        << display << SizeMode::Shrink << display << display;
    QTest::newRow("fill, wide") << QSize(300, 100) << SizeMode::Fill << QSize(50, 50)
                                << QSize(50, 50);
    QTest::newRow("fill, up") << QSize(10, 20) << SizeMode::Fill << display << display;
    QTest::newRow("stretch") << QSize(100, 50) << SizeMode::Stretch << QSize(30, 70)
                             << QSize(30, 70);
    QTest::newRow("a line keeps a row")
        << QSize(1000, 2) << SizeMode::Fit << QSize(10, 10) << QSize(10, 1);
    QTest::newRow("no target: its own size")
        << QSize(100, 50) << SizeMode::Stretch << QSize() << QSize(100, 50);
}

// The result has the size the mode gives, and convertedSize says so beforehand.
void TestConvertPicture::sizeModes()
{
    QFETCH(QSize, picture);
    QFETCH(SizeMode, mode);
    QFETCH(QSize, target);
    QFETCH(QSize, result);

    ConvertSettings s;
    s.sizeMode = mode;
    s.target = target;
    QCOMPARE(convertedSize(picture, s), result);
    QImage source(picture, QImage::Format_RGB32);
    source.fill(Qt::white);
    QCOMPARE(convertPicture(source, s).size(), result);
}

// Fill cuts the scaled picture around its middle: of red, green and blue thirds, a square keeps
// the green one.
void TestConvertPicture::fillKeepsTheMiddle()
{
    const QImage thirds = picture(QSize(300, 100), [](int x, int) {
        return x < 100 ? qRgb(255, 0, 0) : x < 200 ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
    });
    ConvertSettings s = settings(8, Dithering::None);
    s.sizeMode = SizeMode::Fill;
    s.target = QSize(50, 50);
    const QImage square = convertPicture(thirds, s);
    QCOMPARE(square.size(), QSize(50, 50));
    // Away from the edges, where the scaling may blend in a little of the neighbours: green.
    for (int y = 0; y < 50; ++y)
        for (int x = 2; x < 48; ++x)
            QCOMPARE(square.pixelIndex(x, y), 0x1C);
}

// A flat grey at 1 bit becomes the same 8 x 8 tile everywhere, with about the grey's share of
// white; a lighter grey lights every place a darker one lights, and more.
void TestConvertPicture::orderedPatternsAFlatGrey()
{
    QList<QImage> tiles;
    for (const int grey : {32, 64, 128, 192, 224}) {
        const QImage out =
            convertPicture(picture(QSize(32, 24), [&](int, int) { return qRgb(grey, grey, grey); }),
                           settings(1, Dithering::Ordered));
        const QImage tile = out.copy(0, 0, 8, 8);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QCOMPARE(out.pixelIndex(x, y), tile.pixelIndex(x % 8, y % 8));
        int white = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                white += tile.pixelIndex(x, y);
        QVERIFY2(qAbs(white - grey * 64 / 255) <= 2,
                 qPrintable(QStringLiteral("grey %1: %2 of 64 white").arg(grey).arg(white)));
        if (!tiles.isEmpty()) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    QVERIFY(tile.pixelIndex(x, y) >= tiles.last().pixelIndex(x, y));
        }
        tiles.append(tile);
    }
}

void TestConvertPicture::orderedKeepsTheTableColours_data()
{
    QTest::addColumn<int>("depth");
    for (const int depth : {1, 2, 4, 8})
        QTest::addRow("%d bits", depth) << depth;
}

// Line art in the module's own colours comes through ordered dithering unchanged, at every place
// of the tile.
void TestConvertPicture::orderedKeepsTheTableColours()
{
    QFETCH(int, depth);
    const QList<QRgb> colours = depthColours(depth, defaultColourTable());
    const auto value = [&](int x, int y) {
        return (x / 3 * 7 + y * 13) % int(colours.size());
    };
    const QSize size(8 * 3 * 16, 8 * 16);
    const QImage out =
        convertPicture(picture(size, [&](int x, int y) { return colours.at(value(x, y)); }),
                       settings(depth, Dithering::Ordered));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(out.pixelIndex(x, y), value(x, y));
}

// With ordered dithering a pixel depends on its own colour and place alone: a box drawn into a
// photograph changes nothing outside it. Error diffusion carries the change on past the box.
void TestConvertPicture::orderedIsLocal()
{
    const QImage photo = picture(QSize(64, 48), photoLike);
    const QRect box(20, 10, 12, 8);
    const QImage boxed = picture(QSize(64, 48), [&](int x, int y) {
        return box.contains(x, y) ? qRgb(255, 255, 255) : photoLike(x, y);
    });
    for (const int depth : {1, 2, 4, 8}) {
        const QList<QPoint> changed =
            differences(convertPicture(photo, settings(depth, Dithering::Ordered)),
                        convertPicture(boxed, settings(depth, Dithering::Ordered)));
        QVERIFY(!changed.isEmpty());
        for (const QPoint &p : changed)
            QVERIFY2(
                box.contains(p),
                qPrintable(QStringLiteral("%1 bits: (%2, %3)").arg(depth).arg(p.x()).arg(p.y())));
    }
    const QList<QPoint> diffused =
        differences(convertPicture(photo, settings(4, Dithering::Diffuse)),
                    convertPicture(boxed, settings(4, Dithering::Diffuse)));
    QVERIFY(std::any_of(diffused.begin(), diffused.end(),
                        [&](const QPoint &p) { return !box.contains(p); }));
}

// The colour boxes give the table as the module shows it once written: a component's high four
// bits spread over 0..255; a box that holds no byte keeps the default table's component.
void TestConvertPicture::tableFromTheColourBoxes()
{
    PlainRegisterBoxes boxes;
    for (int k = 0; k < ColourComponents; ++k)
        boxes.setText(ColourFirst + k, QStringLiteral("0"));
    boxes.setText(24, QStringLiteral("F0"));
    boxes.setText(25, QStringLiteral("5C"));
    boxes.setText(26, QStringLiteral("0a"));
    boxes.setText(27 + 3 * 14, QStringLiteral("G1")); // colour 15's red: not a byte
    boxes.setText(28 + 3 * 14, QStringLiteral(""));   // and its green

    const ColourTable table = boxColourTable(boxes);
    QCOMPARE(table[0], qRgb(255, 85, 0));
    QCOMPARE(table[1], qRgb(0, 0, 0));
    QCOMPARE(table[15], qRgb(255, 255, 0));
}

void TestConvertPicture::fourBitsTakeTheGivenTable_data()
{
    QTest::addColumn<Dithering>("dithering");
    QTest::newRow("nearest") << Dithering::None;
    QTest::newRow("diffused") << Dithering::Diffuse;
    QTest::newRow("ordered") << Dithering::Ordered;
}

// At 4 bits the colours are the given table's, whatever the dithering: the preview's and the
// file's colour tables are that table, and a picture in its colours keeps them entry for entry,
// where the default table has none of them.
void TestConvertPicture::fourBitsTakeTheGivenTable()
{
    QFETCH(Dithering, dithering);
    ColourTable lut{};
    for (int c = 0; c < ColourCount; ++c)
        lut[size_t(c)] = qRgb(255 - c * 17, (c % 4) * 85, c * 17);
    ConvertSettings s = settings(4, dithering);
    s.lut = lut;
    const auto value = [](int x, int y) {
        return (x + 5 * y) % ColourCount;
    };
    const QImage source =
        picture(QSize(16 * 3, 16), [&](int x, int y) { return lut[size_t(value(x, y))]; });

    const ConvertedPicture converted = convertForModule(source, s);
    QVERIFY(converted.ok());
    const QList<QRgb> table(lut.begin(), lut.end());
    QCOMPARE(converted.indexed.colorTable(), table);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(converted.indexed.pixelIndex(x, y), value(x, y));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lut.bmp"));
    QVERIFY(writeBytes(path, converted.file()));
    const QImage shown(path);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(shown.pixel(x, y), source.pixel(x, y));
}

// What the import window shows and loads: the bitmap is the loader's reading of the file, the
// stored size its rows without padding, the compressed size the stream "Compress Data" makes.
void TestConvertPicture::convertedPictureForTheWindows()
{
    QImage black(320, 240, QImage::Format_RGB32);
    black.fill(Qt::black);
    const ConvertedPicture converted = convertForModule(black, settings(4, Dithering::Diffuse));
    QVERIFY(converted.ok());
    QCOMPARE(converted.indexed.size(), QSize(320, 240));
    QCOMPARE(converted.storedBytes(), 38400);
    // 38400 zero bytes: 150 runs of 255 and one of 150, two bytes each.
    QCOMPARE(converted.compressedBytes(), 302);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.bmp"));
    const ConvertedPicture odd =
        convertForModule(picture(QSize(13, 3), photoLike), settings(2, Dithering::Ordered));
    QVERIFY(writeBytes(path, odd.file()));
    const LoadResult loaded = loadBmp(path);
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.image->Width, odd.image.Width);
    QCOMPARE(loaded.image->Height, odd.image.Height);
    QCOMPARE(loaded.image->BitsPerPixel, qint16(2));
    QCOMPARE(loaded.image->RowBytes, 4);
    QCOMPARE(loaded.image->Stride, odd.image.Stride);
    QCOMPARE(loaded.image->Pixels, odd.image.Pixels);
    QCOMPARE(odd.storedBytes(), 12);
}

// A size the loader would refuse is refused before anything is converted, in the caller's words.
void TestConvertPicture::sizeBeyondTheLoaderIsRefused()
{
    QImage wide(4100, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const ConvertedPicture converted = convertForModule(wide, settings(8, Dithering::None));
    QCOMPARE(converted.refusal,
             QStringLiteral("a 4100x1 bitmap at 8 bits per pixel would be 4100 pixels wide, a row "
                            "of more than 32767 bits, more than the loader takes; choose a smaller "
                            "size"));
    QVERIFY(converted.indexed.isNull());
    ConvertSettings fitted = settings(8, Dithering::None);
    fitted.sizeMode = SizeMode::Fit;
    fitted.target = QSize(320, 240);
    QVERIFY(convertForModule(wide, fitted).ok());
}

void TestConvertPicture::bitmapPictureReadsThePixelsBack_data()
{
    QTest::addColumn<int>("depth");
    for (const int depth : {1, 2, 4, 8})
        QTest::addRow("%d bits", depth) << depth;
}

// A bitmap's pixels drawn back as a picture, for the previews of bitmaps the platform cannot show:
// the values the conversion packed, row for row, in the depth's colours, through rows that end
// inside a byte and are padded.
void TestConvertPicture::bitmapPictureReadsThePixelsBack()
{
    QFETCH(int, depth);
    const ConvertedPicture converted =
        convertForModule(picture(QSize(13, 3), photoLike), settings(depth, Dithering::Ordered));
    const QList<QRgb> colours = depthColours(depth, defaultColourTable());
    const QImage back = bitmapPicture(converted.image, colours);
    QCOMPARE(back.size(), QSize(13, 3));
    QCOMPARE(back.colorTable(), colours);
    QVERIFY(differences(back, converted.indexed).isEmpty());

    BmpImage deep = converted.image;
    deep.BitsPerPixel = 24;
    QVERIFY(bitmapPicture(deep, colours).isNull());
    BmpImage cut = converted.image;
    cut.Pixels.chop(1);
    QVERIFY(bitmapPicture(cut, colours).isNull());
}

void TestConvertPicture::missingReaderIsNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reader"); // the reader that takes it, when installed
    // The bytes of a literal with zeros inside, its closing zero left out.
    const auto bytes = []<qsizetype N>(const char(&literal)[N]) {
        return QByteArray(literal, N - 1);
    };
    QTest::newRow("WebP") << "photo.webp" << bytes("RIFF\x10\0\0\0WEBPVP8 broken")
                          << QByteArray("webp");
    QTest::newRow("TIFF by its content, under another name")
        << "scan.png" << bytes("II*\0\x08\0\0\0 broken") << QByteArray("tiff");
    QTest::newRow("TIFF by its name")
        << "scan.tif" << QByteArray("no picture") << QByteArray("tiff");
    QTest::newRow("no picture at all") << "notes.png" << QByteArray("no picture") << QByteArray();
}

// A WebP or TIFF picture that no installed reader takes is refused with the name of the Debian
// package that adds the readers; where the reader is installed, or the file is of no such
// format, the message is the reader's own.
void TestConvertPicture::missingReaderIsNamed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reader);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeBytes(path, bytes));
    const PictureRead read = readPicture(path);
    QVERIFY(!read.ok());
    QVERIFY2(read.error.startsWith(QStringLiteral("Cannot read \"%1\" as a picture: ").arg(path)),
             qPrintable(read.error));
    const bool missing =
        !reader.isEmpty() && !QImageReader::supportedImageFormats().contains(reader);
    const QString named = QStringLiteral(": no reader for %1 pictures is installed; install the "
                                         "Debian package qt6-image-formats-plugins, which adds it.")
                              .arg(QString::fromLatin1(reader.toUpper()));
    QCOMPARE(read.error.endsWith(named), missing);
    QCOMPARE(read.error.contains(QStringLiteral("qt6-image-formats-plugins")), missing);
}

QTEST_GUILESS_MAIN(TestConvertPicture)
#include "tst_convertpicture.moc"
