// Writing a file the user named: whole or not at all, under the very bytes of its name, through a
// symbolic link to the file it names, with the mode the old file had; a directory refused, a
// device or a FIFO as the caller chooses; what stands at a name, looked up by its bytes.

#include "common/filenames.h"
#include "common/safefile.h"
#include "filesizelimit.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavik;
using namespace tavik::test;

Q_DECLARE_METATYPE(tavik::SpecialFiles)
Q_DECLARE_METATYPE(tavik::FileWrite::Result)
Q_DECLARE_METATYPE(tavik::Standing)

namespace {

const QByteArray NewBytes = "the new contents\n";
const QByteArray OldBytes = "the old contents, longer than the new ones\n";
// What a lossy decoding makes of the Latin-1 name "caf\xe9.bin": a different file.
const QByteArray Bystander = "caf\xef\xbf\xbd.bin";
const QByteArray BystanderBytes = "a file that only shares a lossy name\n";

// The names in folder as the system stores them, sorted.
QList<QByteArray> namesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The whole file, or a null array when it cannot be read.
QByteArray bytesOf(const QByteArray &native)
{
    const int fd = ::open(native.constData(), O_RDONLY);
    if (fd < 0)
        return {};
    QByteArray bytes("");
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

bool put(const QByteArray &native, const QByteArray &bytes, mode_t mode)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::fchmod(fd, mode) == 0 && ::close(fd) == 0 && whole;
}

int modeOf(const QByteArray &native)
{
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// What the symbolic link at native names; empty when it is no link.
QByteArray linkOf(const QByteArray &native)
{
    char buffer[4096];
    const ssize_t n = ::readlink(native.constData(), buffer, sizeof buffer);
    return n < 0 ? QByteArray() : QByteArray(buffer, n);
}

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void writes_data();
    void writes();
    void notRegularFiles_data();
    void notRegularFiles();
    void failureLeavesOldFile_data();
    void failureLeavesOldFile();
    void standing_data();
    void standing();

private:
    QByteArray at(const QByteArray &name) const
    {
        return name.startsWith('/') ? name : m_folder + '/' + name;
    }
    // The name as the program has it: decoded from the bytes the system stores.
    QString named(const QByteArray &name) const { return decodeFileName(at(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_folder;
    mode_t m_umask = 0;
};

void TestSafeFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = encodeFileName(m_dir->path());
    // A mask no default has, so a new file's mode shows where it came from.
    m_umask = ::umask(027);
}

void TestSafeFile::cleanup()
{
    ::umask(m_umask);
    ::chmod(m_folder.constData(), 0700);
    // QTemporaryDir removes names through Qt's decoding, which cannot give a Latin-1 name back.
    for (const QByteArray &name : namesIn(m_folder)) {
        if (::unlink(at(name).constData()) != 0)
            QDir(decodeFileName(at(name))).removeRecursively();
    }
}

void TestSafeFile::writes_data()
{
    QTest::addColumn<QByteArray>("name");     // what the caller names
    QTest::addColumn<QByteArray>("linksTo");  // when not empty, name is a link to it
    QTest::addColumn<int>("oldMode");         // -1: no file yet
    QTest::addColumn<QByteArray>("replaced"); // where the new bytes must end up
    QTest::addColumn<int>("mode");

    QTest::newRow("new file: the mode the umask leaves")
        << QByteArray("new.bin") << QByteArray() << -1 << QByteArray("new.bin") << 0640;
    QTest::newRow("existing file keeps its mode")
        << QByteArray("old.bin") << QByteArray() << 0604 << QByteArray("old.bin") << 0604;
    QTest::newRow("Latin-1 name, not the file of its lossy name")
        << QByteArray("caf\xe9.bin") << QByteArray() << 0604 << QByteArray("caf\xe9.bin") << 0604;
    QTest::newRow("link to a file: the link stays, the file is replaced")
        << QByteArray("link.bin") << QByteArray("target.bin") << 0751 << QByteArray("target.bin")
        << 0751;
    QTest::newRow("link into a folder, to no file yet")
        << QByteArray("link.bin") << QByteArray("sub/target.bin") << -1
        << QByteArray("sub/target.bin") << 0640;
}

void TestSafeFile::writes()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, linksTo);
    QFETCH(int, oldMode);
    QFETCH(QByteArray, replaced);
    QFETCH(int, mode);

    QVERIFY(put(at(Bystander), BystanderBytes, 0644));
    if (replaced.contains('/'))
        QCOMPARE(::mkdir(at("sub").constData(), 0755), 0);
    if (!linksTo.isEmpty())
        QCOMPARE(::symlink(linksTo.constData(), at(name).constData()), 0);
    if (oldMode >= 0)
        QVERIFY(put(at(replaced), OldBytes, mode_t(oldMode)));
    const QByteArray folder = at(replaced).left(at(replaced).lastIndexOf('/'));
    QList<QByteArray> names = namesIn(folder);
    if (oldMode < 0)
        names.append(replaced.mid(replaced.lastIndexOf('/') + 1));
    std::sort(names.begin(), names.end());

    const FileWrite written = writeFileWhole(named(name), NewBytes, SpecialFiles::Refused);
    QVERIFY2(written.ok(), qPrintable(written.reason));
    QCOMPARE(bytesOf(at(replaced)), NewBytes);
    QCOMPARE(modeOf(at(replaced)), mode);
    QCOMPARE(linkOf(at(name)), linksTo);
    QCOMPARE(bytesOf(at(Bystander)), BystanderBytes);
    // No temporary file left beside it.
    QCOMPARE(namesIn(folder), names);
}

void TestSafeFile::notRegularFiles_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<SpecialFiles>("special");
    QTest::addColumn<FileWrite::Result>("result");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("received"); // what a reader of the FIFO gets

    for (const SpecialFiles special : {SpecialFiles::Refused, SpecialFiles::WrittenInPlace}) {
        const bool inPlace = special == SpecialFiles::WrittenInPlace;
        const char *how = inPlace ? "written in place" : "refused";
        QTest::addRow("directory, where devices are %s", how)
            << QByteArray("dir.bin") << special << FileWrite::Result::Directory << QString()
            << QByteArray();
        QTest::addRow("FIFO %s", how)
            << QByteArray("fifo.bin") << special
            << (inPlace ? FileWrite::Result::Written : FileWrite::Result::Special) << QString()
            << (inPlace ? NewBytes : QByteArray());
        // Refused at once: opening it to write would wait for a reader.
        QTest::addRow("FIFO without a reader %s", how)
            << QByteArray("lonely.bin") << special
            << (inPlace ? FileWrite::Result::Failed : FileWrite::Result::Special)
            << (inPlace ? QStringLiteral("it is a FIFO (named pipe) that no program is reading")
                        : QString())
            << QByteArray();
        QTest::addRow("full device %s", how)
            << QByteArray("/dev/full") << special
            << (inPlace ? FileWrite::Result::Incomplete : FileWrite::Result::Special)
            << (inPlace ? QStringLiteral("No space left on device") : QString()) << QByteArray();
    }
}

void TestSafeFile::notRegularFiles()
{
    QFETCH(QByteArray, name);
    QFETCH(SpecialFiles, special);
    QFETCH(FileWrite::Result, result);
    QFETCH(QString, reason);
    QFETCH(QByteArray, received);

    QCOMPARE(::mkdir(at("dir.bin").constData(), 0755), 0);
    QCOMPARE(::mkfifo(at("fifo.bin").constData(), 0600), 0);
    QCOMPARE(::mkfifo(at("lonely.bin").constData(), 0600), 0);
    // A reader waiting on the first FIFO.
    const int reader = ::open(at("fifo.bin").constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const QList<QByteArray> names = namesIn(m_folder);
    const int oldMode = modeOf(at(name));

    const FileWrite written = writeFileWhole(named(name), NewBytes, special);
    QCOMPARE(written.result, result);
    QCOMPARE(written.reason, reason);
    QCOMPARE(written.written, qint64(0));
    char buffer[256];
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    QCOMPARE(QByteArray(buffer, qMax<ssize_t>(n, 0)), received);
    // Nothing replaced, nothing left beside.
    QCOMPARE(modeOf(at(name)), oldMode);
    QCOMPARE(namesIn(m_folder), names);
    struct stat info {};
    QCOMPARE(::stat(at(name).constData(), &info), 0);
    QVERIFY(!S_ISREG(info.st_mode));
}

void TestSafeFile::failureLeavesOldFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<FileWrite::Result>("result");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<qint64>("written");

    QTest::newRow("file size limit: a short write")
        << "limit" << FileWrite::Result::Incomplete << "File too large" << qint64(8);
    QTest::newRow("folder without write permission")
        << "permission" << FileWrite::Result::Failed << "Permission denied" << qint64(0);
}

void TestSafeFile::failureLeavesOldFile()
{
    QFETCH(QString, cause);
    QFETCH(FileWrite::Result, result);
    QFETCH(QString, reason);
    QFETCH(qint64, written);

    const QByteArray old = at("caf\xe9.bin");
    QVERIFY(put(old, OldBytes, 0604));
    const QList<QByteArray> names = namesIn(m_folder);

    FileWrite outcome;
    if (cause == QLatin1String("limit")) {
        const FileSizeLimit limit(8);
        outcome = writeFileWhole(named("caf\xe9.bin"), NewBytes, SpecialFiles::Refused);
    } else {
        if (::geteuid() == 0)
            QSKIP("root writes in a folder without write permission");
        QCOMPARE(::chmod(m_folder.constData(), 0500), 0);
        outcome = writeFileWhole(named("caf\xe9.bin"), NewBytes, SpecialFiles::Refused);
        QCOMPARE(::chmod(m_folder.constData(), 0700), 0);
    }
    QCOMPARE(outcome.result, result);
    QCOMPARE(outcome.reason, reason);
    QCOMPARE(outcome.written, written);
    QCOMPARE(bytesOf(old), OldBytes);
    QCOMPARE(modeOf(old), 0604);
    QCOMPARE(namesIn(m_folder), names);
}

void TestSafeFile::standing_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Standing>("standing");

    QTest::newRow("nothing") << QByteArray("none.bin") << Standing::Nothing;
    QTest::newRow("Latin-1 name of a file") << QByteArray("caf\xe9.bin") << Standing::File;
    QTest::newRow("directory") << QByteArray("dir.bin") << Standing::Directory;
    QTest::newRow("FIFO") << QByteArray("fifo.bin") << Standing::Special;
    QTest::newRow("device") << QByteArray("/dev/null") << Standing::Special;
    QTest::newRow("link to no file yet") << QByteArray("link.bin") << Standing::Nothing;
    QTest::newRow("link into a missing folder") << QByteArray("lost.bin") << Standing::NoFolder;
    QTest::newRow("missing folder") << QByteArray("none/x.bin") << Standing::NoFolder;
    QTest::newRow("folder that is a file") << QByteArray("caf\xe9.bin/x.bin") << Standing::NoFolder;
}

void TestSafeFile::standing()
{
    QFETCH(QByteArray, name);
    QFETCH(Standing, standing);

    QVERIFY(put(at("caf\xe9.bin"), OldBytes, 0644));
    QCOMPARE(::mkdir(at("dir.bin").constData(), 0755), 0);
    QCOMPARE(::mkfifo(at("fifo.bin").constData(), 0600), 0);
    QCOMPARE(::symlink("target.bin", at("link.bin").constData()), 0);
    QCOMPARE(::symlink("none/target.bin", at("lost.bin").constData()), 0);
    QCOMPARE(whatStandsAt(named(name)), standing);
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
