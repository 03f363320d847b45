// tavikctl info and compress: what they print, write and exit with.

#include "bmpfixture.h"
#include "image/compressor.h"
#include "link/runlength.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// tavikctl run with the arguments; through sh -c SCRIPT (tavikctl is "$0") when script is given,
// for arguments a QProcess cannot pass, and with standard output to stdoutFile when one is given.
Run tavikctl(const QStringList &arguments, const QString &script = {},
             const QString &stdoutFile = {})
{
    QProcess ctl;
    if (!stdoutFile.isEmpty())
        ctl.setStandardOutputFile(stdoutFile);
    if (script.isEmpty())
        ctl.start(QStringLiteral(TAVIK_CTL_BIN), arguments);
    else
        ctl.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"), script, QStringLiteral(TAVIK_CTL_BIN)});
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
    void output_data();
    void output();
    void unwritableStandardOutput();
    void namesThatAreNotUtf8();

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
                           << QStringLiteral("128x64, %1  1024%2\nRowBytes: 16\nStride: 16\n"
                                             "Flattened: 1024\n")
                                  .arg(texts::Depth1, texts::Bytes);
    QTest::newRow("24 bpp, no depth text")
        << "rgb.bmp"
        << QStringLiteral("10x10,   320%1\nRowBytes: 30\nStride: 32\nFlattened: 300\n")
               .arg(texts::Bytes);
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
    QCOMPARE(run.out, QStringLiteral(" %1").arg(stream.size()) + texts::Bytes + u'\n');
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

void TestCtlImage::output_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");

    QTest::newRow("empty name") << QString() << 2 << "usage";
    QTest::newRow("directory") << m_dir.path() << 2 << "it is a directory";
    QTest::newRow("missing directory")
        << path(QStringLiteral("none/out.rle")) << 2 << "No such file or directory";
    QTest::newRow("full device") << QStringLiteral("/dev/full") << 2
                                 << "/dev/full: No space left on device";
    QTest::newRow("null device") << QStringLiteral("/dev/null") << 0 << "";
}

// -o names the file; a failure names the system's reason, and a device is written, never replaced.
void TestCtlImage::output()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, says);

    const bool device = target.startsWith(QLatin1String("/dev/"));
    const Run run = tavikctl({QStringLiteral("compress"), path(QStringLiteral("mono.bmp")),
                              QStringLiteral("-o"), target});
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    if (status != 0)
        QVERIFY(run.out.isEmpty());
    if (device) {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));
    }
}

void TestCtlImage::unwritableStandardOutput()
{
    const Run run = tavikctl({QStringLiteral("info"), path(QStringLiteral("mono.bmp"))}, {},
                             QStringLiteral("/dev/full"));
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err,
             QStringLiteral("tavikctl: cannot write standard output: No space left on device\n"));
}

// A Latin-1 name, not valid UTF-8: read and written under the very bytes given.
void TestCtlImage::namesThatAreNotUtf8()
{
    const QByteArray dir = QFile::encodeName(m_dir.path());
    const QByteArray input = dir + "/caf\xe9.bmp";
    const QByteArray output = dir + "/caf\xe9.rle";
    // QTemporaryDir removes names through Qt's decoding, which cannot give these bytes back.
    const auto removeBoth = qScopeGuard([&] {
        ::unlink(input.constData());
        ::unlink(output.constData());
    });
    const QByteArray bytes = bitmap(10, 10, 24);
    const int fd = ::open(input.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);

    // printf makes the byte E9 from the octal escape; QProcess could not pass it.
    const QString script = QStringLiteral("\"$0\" compress \"$(printf '%1/caf\\351.bmp')\" "
                                          "-o \"$(printf '%1/caf\\351.rle')\"")
                               .arg(m_dir.path());
    const Run run = tavikctl({}, script);
    const QByteArray stream = compressStream(bitmapFlat(10, 10, 24));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral(" %1").arg(stream.size()) + texts::Bytes + u'\n');
    QFile written;
    const int in = ::open(output.constData(), O_RDONLY);
    QVERIFY(in >= 0);
    QVERIFY(written.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(written.readAll(), stream);
}

QTEST_GUILESS_MAIN(TestCtlImage)
#include "tst_ctlimage.moc"
