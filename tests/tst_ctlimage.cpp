// tavikctl info and compress: what they print, write and exit with.

#include "bmpfixture.h"
#include "image/compressor.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tavik;
using namespace tavik::test;

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run tavikctl(const QStringList &arguments)
{
    QProcess ctl;
    ctl.start(QStringLiteral(TAVIK_CTL_BIN), arguments);
    Run run;
    if (!ctl.waitForFinished(30000))
        return run;
    run.status = ctl.exitCode();
    run.out = QString::fromLocal8Bit(ctl.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(ctl.readAllStandardError());
    return run;
}

} // namespace

class TestCtlImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void info_data();
    void info();
    void compress();
    void refusals_data();
    void refusals();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestCtlImage::initTestCase()
{
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("mono.bmp"), bitmap(128, 64, 1)},
        {QStringLiteral("rgb.bmp"), bitmap(10, 10, 24)},
        {QStringLiteral("rle.bmp"), bitmap(16, 4, 8, 1)},
    };
    for (const auto &[name, bytes] : files) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
}

void TestCtlImage::info_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1 bpp") << "mono.bmp"
                           << "128x64, 1bpp (Monochrome)  1024 Bytes\nRowBytes: 16\nStride: 16\n"
                              "Flattened: 1024\n";
    QTest::newRow("24 bpp, no depth text")
        << "rgb.bmp"
        << "10x10,   320 Bytes\nRowBytes: 30\nStride: 32\nFlattened: 300\n";
}

void TestCtlImage::info()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    const Run run = tavikctl({QStringLiteral("info"), path(file)});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, expected);
}

void TestCtlImage::compress()
{
    const QString out = path(QStringLiteral("mono.rle"));
    const Run run = tavikctl(
        {QStringLiteral("compress"), path(QStringLiteral("mono.bmp")), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stream = file.readAll();
    QCOMPARE(run.out, QStringLiteral(" %1 Bytes\n").arg(stream.size()));
    QCOMPARE(expandStream(stream), bitmapFlat(128, 64, 1));
}

void TestCtlImage::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("RLE file") << QStringList{QStringLiteral("info"), QStringLiteral("rle.bmp")}
                              << "rle.bmp";
    QTest::newRow("missing file") << QStringList{QStringLiteral("compress"),
                                                 QStringLiteral("none.bmp")}
                                  << "none.bmp";
    QTest::newRow("no file") << QStringList{QStringLiteral("info")} << "usage";
    QTest::newRow("-o without a name")
        << QStringList{QStringLiteral("compress"), QStringLiteral("mono.bmp"), QStringLiteral("-o")}
        << "usage";
}

void TestCtlImage::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    for (QString &a : arguments) {
        if (a.endsWith(QLatin1String(".bmp")))
            a = path(a);
    }
    const Run run = tavikctl(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(mentions), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCtlImage)
#include "tst_ctlimage.moc"
