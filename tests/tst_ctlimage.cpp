// tavikctl info and compress: what they print, write and exit with.

#include "bmpfixture.h"
#include "image/compressor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <sys/stat.h>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// Far longer than any command here takes; a command that blocks is stopped after it.
constexpr auto RunLimit = 30s;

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
    if (!ctl.waitForFinished(int(std::chrono::milliseconds(RunLimit).count()))) {
        ctl.kill();
        ctl.waitForFinished();
        return run;
    }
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
    void notRegularFiles_data();
    void notRegularFiles();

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

void TestCtlImage::notRegularFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");

    QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.bmp"))).constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.bmp"))));
    for (const char *command : {"info", "compress", "upload"}) {
        QTest::addRow("%s a FIFO", command) << command << "fifo.bmp"
                                            << "a FIFO";
        QTest::addRow("%s a directory", command) << command << "folder.bmp"
                                                 << "a directory";
    }
}

// Refused at once with a message naming the file: opening a FIFO would wait for a writer.
void TestCtlImage::notRegularFiles()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QString, kind);

    const Run run =
        tavikctl({QStringLiteral("--port"), QStringLiteral("/dev/null"), QStringLiteral("--baud"),
                  QStringLiteral("19200"), command, path(file)});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(path(file)), qPrintable(run.err));
    QVERIFY2(run.err.contains(kind), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCtlImage)
#include "tst_ctlimage.moc"
