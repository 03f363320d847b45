// tavikctl info and compress: what they print, write and exit with.

#include "bmpfixture.h"
#include "ctlrun.h"
#include "files.h"
#include "image/bmploader.h"
#include "image/compressor.h"
#include "link/runlength.h"
#include "texts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// tavikctl run with the arguments; through sh -c SCRIPT (tavikctl is "$0") when script is given,
// for arguments a QProcess cannot pass.
Run tavikctl(const QStringList &arguments, const QString &script = {}, const RunSetup &setup = {})
{
    // With no script, the arguments go straight to the binary as separate argv entries, so no
    // shell splits or quotes them.
    if (script.isEmpty())
        return runProgram(QStringLiteral(TAVIK_CTL_BIN), arguments, setup);
    // In this branch arguments is not passed on, so the script must spell out the whole command
    // line; the binary path that follows it becomes $0 in sh.
    return runProgram(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), script, QStringLiteral(TAVIK_CTL_BIN)},
                      setup);
}

// The names in a folder, hidden ones included.
QStringList namesIn(const QString &folder)
{
    // Sorting by name makes two listings of the same folder compare equal whatever order the
    // filesystem returns, which the before-and-after comparison in killedWriteLeavesNothing relies
    // on.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// The test slots run in declaration order and share the files in m_dir: initTestCase writes the
// three bitmaps the others read, and later slots add FIFOs, a folder and output files beside them.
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
    void unwritableStandardOutput_data();
    void unwritableStandardOutput();
    void dataOnStandardOutput_data();
    void dataOnStandardOutput();
    void fifoWithoutReader();
    void killedWriteLeavesNothing();
    void namesThatAreNotUtf8();

private:
    // Every file name the tests pass to tavikctl goes through here, so all of them land in the one
    // temporary directory.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Created with the test object and removed with it, contents included.
    QTemporaryDir m_dir;
};

void TestCtlImage::initTestCase()
{
    // The sizes and depths let the info rows check exact numbers; rle.bmp is the file the refusals
    // test expects info to reject.
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("mono.bmp"), bitmap(128, 64, 1)},
        {QStringLiteral("rgb.bmp"), bitmap(10, 10, 24)},
        {QStringLiteral("rle.bmp"), bitmap(16, 4, 8, 1)},
    };
    // A failed write stops initTestCase at that file, and QtTest then runs none of the test slots.
    for (const auto &[name, bytes] : files)
        QVERIFY(writeBytes(path(name), bytes));
}

void TestCtlImage::info_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // 128 pixels at 1 bit are 16 bytes a row, already a multiple of 4, so the stride is 16 too; 16
    // times 64 rows gives both the 1024 in the first line and the flattened 1024.
    QTest::newRow("1 bpp") << "mono.bmp"
                           << QStringLiteral("128x64, %1  1024%2\nRowBytes: 16\nStride: 16\n"
                                             "Flattened: 1024\n")
                                  .arg(texts::Depth1, texts::Bytes);
    // 10 pixels at 24 bits are 30 bytes a row, padded to a 32-byte stride; the first line shows
    // stride times height, 320, while the flattened size drops the padding, 30 times 10 is 300.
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
    // The comparison is exact, padding spaces and final newline included.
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
    // The printed size is checked against the file actually written rather than a fixed number, so
    // it follows any change in the encoder.
    QCOMPARE(run.out, QStringLiteral(" %1").arg(stream.size()) + texts::Bytes + u'\n');
    // Expanding the written stream must give back the flattened bytes of the source, so the file
    // is checked as a round trip.
    QCOMPARE(expandStream(stream), bitmapFlat(128, 64, 1));
}

void TestCtlImage::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");
    // mentions is matched as a substring of standard error; refusals turns the .bmp names into
    // full paths, which still contain the bare name.
    QTest::newRow("RLE file") << QStringList{QStringLiteral("info"), QStringLiteral("rle.bmp")}
                              << "rle.bmp";
    // none.bmp is never created in the directory.
    QTest::newRow("missing file") << QStringList{QStringLiteral("compress"),
                                                 QStringLiteral("none.bmp")}
                                  << "none.bmp";
    // The last two rows are malformed command lines, answered with the usage text rather than a
    // file error.
    QTest::newRow("no file") << QStringList{QStringLiteral("info")} << "usage";
    QTest::newRow("-o without a name")
        << QStringList{QStringLiteral("compress"), QStringLiteral("mono.bmp"), QStringLiteral("-o")}
        << "usage";
}

void TestCtlImage::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    // Only arguments ending in .bmp are rewritten, so commands, options and the bare -o stay as
    // given.
    for (QString &a : arguments) {
        if (a.endsWith(QLatin1String(".bmp")))
            a = path(a);
    }
    const Run run = tavikctl(arguments);
    // Status 2 with nothing on standard output: a refusal prints only to standard error.
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(mentions), qPrintable(run.err));
}

void TestCtlImage::notRegularFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");

    // The FIFO and the folder are made once here, before any row runs, and both carry a .bmp name
    // so that only their kind can cause the refusal.
    QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.bmp"))).constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.bmp"))));
    // Three commands times two kinds give six rows.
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

    // Every row gets a port and a baud, upload included, so the file is what is left to refuse.
    const Run run =
        tavikctl({QStringLiteral("--port"), QStringLiteral("/dev/null"), QStringLiteral("--baud"),
                  QStringLiteral("19200"), command, path(file)});
    QCOMPARE(run.status, 2);
    // The message must name the full path and say which kind of file it is.
    QVERIFY2(run.err.contains(path(file)), qPrintable(run.err));
    QVERIFY2(run.err.contains(kind), qPrintable(run.err));
}

void TestCtlImage::output_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");

    // QString() becomes an empty argument after -o, which is treated as a missing name.
    QTest::newRow("empty name") << QString() << 2 << "usage";
    QTest::newRow("directory") << m_dir.path() << 2 << "it is a directory";
    // The folder none does not exist, so the system's own error text is expected.
    QTest::newRow("missing directory")
        << path(QStringLiteral("none/out.rle")) << 2 << "No such file or directory";
    // Writes to /dev/full fail with ENOSPC; the message puts the path before the system's reason.
    QTest::newRow("full device") << QStringLiteral("/dev/full") << 2
                                 << "/dev/full: No space left on device";
    // An empty says matches any standard error, since every string contains the empty one; this
    // row only needs status 0.
    QTest::newRow("null device") << QStringLiteral("/dev/null") << 0 << "";
}

// -o names the file; a failure names the system's reason, and a device is written, never replaced.
void TestCtlImage::output()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, says);

    // Only the two /dev rows are checked as devices after the run.
    const bool device = target.startsWith(QLatin1String("/dev/"));
    const Run run = tavikctl({QStringLiteral("compress"), path(QStringLiteral("mono.bmp")),
                              QStringLiteral("-o"), target});
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // Standard output is required empty only on failure, since a success prints the size line
    // there.
    if (status != 0)
        QVERIFY(run.out.isEmpty());
    // Had the output been written to a new file and renamed over the target, /dev/null would now
    // be a regular file; S_ISCHR shows the device node is still in place.
    if (device) {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));
    }
}

void TestCtlImage::unwritableStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fullDevice"); // else a pipe whose reader has gone
    QTest::addColumn<QString>("reason");

    // The same info command feeds two rows, one for each way standard output can fail.
    const QStringList info = {QStringLiteral("info"), QStringLiteral("mono.bmp")};
    QTest::newRow("info to a full device") << info << true << "No space left on device";
    QTest::newRow("info into a closed pipe") << info << false << "Broken pipe";
    QTest::newRow("ports into a closed pipe")
        << QStringList{QStringLiteral("ports")} << false << "Broken pipe";
    QTest::newRow("help into a closed pipe")
        << QStringList{QStringLiteral("--help")} << false << "Broken pipe";
    QTest::newRow("a command's help into a closed pipe")
        << QStringList{QStringLiteral("convert"), QStringLiteral("--help")} << false
        << "Broken pipe";
    // -o - sends the compressed stream to standard output, so its failure must be reported like
    // that of the text commands.
    QTest::newRow("compressed stream into a closed pipe")
        << QStringList{QStringLiteral("compress"), QStringLiteral("mono.bmp"), QStringLiteral("-o"),
                       QStringLiteral("-")}
        << false << "Broken pipe";
}

// Output that cannot be written is one message and exit status 2, never a silent death by
// SIGPIPE (status -1 here).
void TestCtlImage::unwritableStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, fullDevice);
    QFETCH(QString, reason);

    for (QString &a : arguments) {
        if (a.endsWith(QLatin1String(".bmp")))
            a = path(a);
    }
    // The pipe is made for every row but handed to the child only in the pipe rows.
    const ClosedPipe pipe;
    QVERIFY(pipe.valid());
    RunSetup setup;
    // In the full-device rows /dev/full is set as the output file; otherwise the pipe becomes the
    // child's standard output, where a write meets Broken pipe.
    if (fullDevice)
        setup.outputFile = QStringLiteral("/dev/full");
    else
        setup.inChild = pipe.asStandardOutput();
    const Run run = tavikctl(arguments, {}, setup);
    QCOMPARE(run.status, 2);
    // The whole of standard error is compared: one line with the program name, the system's reason
    // and a newline.
    QCOMPARE(run.err, QStringLiteral("tavikctl: cannot write standard output: %1\n").arg(reason));
}

void TestCtlImage::dataOnStandardOutput_data()
{
    // The rows, in a column named output, come from the shared fixture.
    standardOutputRows();
}

// The compressed stream alone on standard output (never in a file named "-"), its size line on
// standard error.
void TestCtlImage::dataOnStandardOutput()
{
    QFETCH(QString, output);
    const Run run = tavikctl({QStringLiteral("compress"), path(QStringLiteral("mono.bmp")),
                              QStringLiteral("-o"), output});
    QCOMPARE(run.status, 0);
    // The expected stream is built in the test from the flattened bitmap, apart from anything the
    // program writes.
    const QByteArray stream = compressStream(bitmapFlat(128, 64, 1));
    // run.bytes holds the raw standard output, which a binary stream needs for a byte-for-byte
    // comparison.
    QCOMPARE(run.bytes, stream);
    // The size line goes to standard error so that standard output carries the stream and nothing
    // else.
    QCOMPARE(run.err, QStringLiteral(" %1").arg(stream.size()) + texts::Bytes + u'\n');
}

// A FIFO no program reads is refused at once: opening it to write would wait for a reader.
void TestCtlImage::fifoWithoutReader()
{
    const QString fifo = path(QStringLiteral("unread.rle"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Run run = tavikctl(
        {QStringLiteral("compress"), path(QStringLiteral("mono.bmp")), QStringLiteral("-o"), fifo});
    // Removed before the checks, because a failing QCOMPARE returns at once and would leave the
    // FIFO behind.
    QFile::remove(fifo);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err,
             QStringLiteral("tavikctl: cannot write %1: it is a FIFO (named pipe) that no program "
                            "is reading\n")
                 .arg(fifo));
}

// tavikctl killed while it writes its -o file: the file is there whole or not at all, and no
// temporary file is left. It is killed the moment any new name shows in the folder, which with
// a named temporary file is while the bytes go to the disk.
void TestCtlImage::killedWriteLeavesNothing()
{
    // A folder of its own, so the listings see only this test's files.
    QTemporaryDir folder;
    // The probe opens an unnamed file in the folder and closes it at once; when that fails, the
    // test is skipped.
    const int unnamed =
        ::open(QFile::encodeName(folder.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed < 0)
        QSKIP("this filesystem has no unnamed files, so a named temporary file is used");
    ::close(unnamed);

    const QString input = folder.filePath(QStringLiteral("big.bmp"));
    // 16 MB of pixels, some 10 MB compressed: the write takes a while.
    QVERIFY(writeBytes(input, bitmap(4000, 4000, 8)));
    // Taken after big.bmp is written, so the input does not count as a new name.
    const QStringList before = namesIn(folder.path());
    const QString output = folder.filePath(QStringLiteral("big.rle"));

    // QProcess is used directly instead of tavikctl(), which returns only once the program has
    // ended, while this loop must watch the folder as it runs.
    QProcess ctl;
    ctl.start(QStringLiteral(TAVIK_CTL_BIN),
              {QStringLiteral("compress"), input, QStringLiteral("-o"), output});
    QVERIFY(ctl.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    // A busy poll with no sleep, so the kill follows the first new name as closely as possible;
    // RunLimit bounds it if no name appears.
    while (ctl.state() == QProcess::Running && clock.elapsed() < ms(RunLimit)) {
        if (namesIn(folder.path()) != before) {
            ::kill(pid_t(ctl.processId()), SIGKILL);
            killed = true;
            break;
        }
    }
    ctl.waitForFinished();
    // Either the kill happened, or the program ended with exit code 0 before a new name was seen.
    QVERIFY(killed || ctl.exitCode() == 0);

    QStringList after = namesIn(folder.path());
    // Only the finished output may remain; any other new name, such as a temporary file, makes the
    // lists differ.
    after.removeOne(QStringLiteral("big.rle"));
    QCOMPARE(after, before);
    // If the output exists it must be complete: the expected bytes come from loading the input and
    // compressing it in the test.
    if (QFile::exists(output)) {
        LoadResult loaded = loadBmp(input);
        QVERIFY(loaded.ok());
        QFile written(output);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), compressStream(flatten(*loaded.image)));
    }
}

// A Latin-1 name, not valid UTF-8: read and written under the very bytes given.
void TestCtlImage::namesThatAreNotUtf8()
{
    const QByteArray dir = QFile::encodeName(m_dir.path());
    // The \xe9 byte goes into the name as it is, since a QByteArray applies no text decoding.
    const QByteArray input = dir + "/caf\xe9.bmp";
    const QByteArray output = dir + "/caf\xe9.rle";
    // QTemporaryDir removes names through Qt's decoding, which cannot give these bytes back.
    const auto removeBoth = qScopeGuard([&] {
        ::unlink(input.constData());
        ::unlink(output.constData());
    });
    const QByteArray bytes = bitmap(10, 10, 24);
    // open gets the raw byte name directly, since going through a QString would not give these
    // bytes back.
    const int fd = ::open(input.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    // The whole bitmap must go out in a single write.
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);

    // printf makes the byte E9 from the octal escape; QProcess could not pass it.
    const QString script = QStringLiteral("\"$0\" compress \"$(printf '%1/caf\\351.bmp')\" "
                                          "-o \"$(printf '%1/caf\\351.rle')\"")
                               .arg(m_dir.path());
    // No argument list: the script carries the whole command line, and in it octal 351 is 3×64 +
    // 5×8 + 1 = 233, the byte E9.
    const Run run = tavikctl({}, script);
    const QByteArray stream = compressStream(bitmapFlat(10, 10, 24));
    QCOMPARE(run.status, 0);
    // With -o naming a file, the size line goes to standard output.
    QCOMPARE(run.out, QStringLiteral(" %1").arg(stream.size()) + texts::Bytes + u'\n');
    QFile written;
    // The output is opened by its raw bytes, then handed to QFile, which closes the descriptor
    // itself.
    const int in = ::open(output.constData(), O_RDONLY);
    QVERIFY(in >= 0);
    QVERIFY(written.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(written.readAll(), stream);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestCtlImage)
#include "tst_ctlimage.moc"
