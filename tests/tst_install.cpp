// cmake --install: the programs, the desktop entry and its icon, the man pages, the bash
// completion, the software centres' metainfo, the copyright file and the changelog land in the
// usual places of a temporary prefix, and the installed programs run. The Debian package cpack
// makes of the same built tree holds them, with the dependencies the windows need, and lintian
// finds nothing wrong with it.

#include "ctlrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tavik::test;

namespace {

// The text of a file, or empty when it cannot be read.
QString contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The text of a gzip-compressed file, or empty when it cannot be read.
QString gunzipped(const QString &path)
{
    const Run run = runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return run.status == 0 ? run.out : QString();
}

// A desktop entry's groups ("Desktop Entry", "Desktop Action simulate"), each with its keys.
QMap<QString, QMap<QString, QString>> desktopGroups(const QString &text)
{
    QMap<QString, QMap<QString, QString>> groups;
    QString group;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            group = line.mid(1, line.size() - 2);
        else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0)
            groups[group][line.left(equals)] = line.mid(equals + 1);
    }
    return groups;
}

// The fields of a control file ("Package: tavik"), a continued field's lines joined by "\n".
QMap<QString, QString> controlFields(const QString &text)
{
    QMap<QString, QString> fields;
    QString last;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char(' ')) && !last.isEmpty()) {
            fields[last] += QLatin1Char('\n') + line;
        } else if (const qsizetype colon = line.indexOf(QLatin1Char(':')); colon > 0) {
            last = line.left(colon);
            fields[last] = line.mid(colon + 1).trimmed();
        }
    }
    return fields;
}

// The package names of a relation field, versions and alternatives' bars left out.
QSet<QString> packageNames(const QString &relations)
{
    static const QRegularExpression separator(QStringLiteral("[,|]"));
    QSet<QString> names;
    for (const QString &relation : relations.split(separator, Qt::SkipEmptyParts))
        names.insert(relation.trimmed().section(QLatin1Char(' '), 0, 0));
    return names;
}

// The lines of a help text's section (after "Commands:" or "Options:") up to its blank line.
QStringList section(const QString &help, const QString &heading)
{
    const QStringList lines = help.split(QLatin1Char('\n'));
    const qsizetype start = lines.indexOf(heading);
    QStringList found;
    for (qsizetype i = start + 1; start >= 0 && i < lines.size() && !lines[i].isEmpty(); ++i)
        found.append(lines[i]);
    return found;
}

// The first word of every line of a section: the command names of tavikctl --help.
QSet<QString> commandsIn(const QString &help)
{
    QSet<QString> names;
    for (const QString &line : section(help, QStringLiteral("Commands:")))
        names.insert(line.simplified().section(QLatin1Char(' '), 0, 0));
    return names;
}

// Every option a command's help names in its "Options:" section: "-o", "--mem", "--help".
QSet<QString> commandOptionsIn(const QString &help)
{
    static const QRegularExpression option(QStringLiteral("(?:^\\s+|, )(--?[a-z][a-z-]*)"));
    QSet<QString> names;
    for (const QString &line : section(help, QStringLiteral("Options:"))) {
        // The names stand before the two blanks that start the description.
        const QString names_ = line.section(QStringLiteral("  "), 0, 1);
        for (auto it = option.globalMatch(names_); it.hasNext();)
            names.insert(it.next().captured(1));
    }
    return names;
}

// Every long option a help text's "Options:" section names, "--port" and the like.
QSet<QString> longOptionsIn(const QString &help)
{
    static const QRegularExpression option(QStringLiteral("^\\s+(?:-\\S+, )?(--[a-z-]+)"));
    QSet<QString> names;
    for (const QString &line : section(help, QStringLiteral("Options:"))) {
        const QRegularExpressionMatch match = option.match(line);
        if (match.hasMatch())
            names.insert(match.captured(1));
    }
    return names;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void files_data();
    void files();
    void icons_data();
    void icons();
    void desktopEntry();
    void versions_data();
    void versions();
    void completion_data();
    void completion();
    void completionKnowsTheCommandLine();
    void everyCommandHasItsHelp();
    void manPagesKnowTheCommandLine_data();
    void manPagesKnowTheCommandLine();
    void releaseNotesNameTheVersion();
    void metainfoIsValid();
    void packageControl();
    void packageHoldsTheInstall();
    void lintianFindsNothing();

private:
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }
    // dpkg-deb OPTION on the package: its control fields, its contents.
    Run dpkgDeb(const QString &option) const
    {
        return runProgram(QStringLiteral("dpkg-deb"), {option, m_package});
    }
    // Why the package cannot be made on this machine, or empty when it was made.
    QString m_noPackage;
    QString m_package;
    QTemporaryDir m_packageDir;
    // The words the installed completion offers for a command line whose last word is the one
    // being completed.
    QSet<QString> completions(const QStringList &words) const;

    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    const Run run = runProgram(QStringLiteral(TAVIK_CMAKE),
                               {QStringLiteral("--install"), QStringLiteral(TAVIK_BUILD_DIR),
                                QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(run.status == 0, qPrintable(run.err));

    // The package of the same built tree; cpack installs it into a staging folder of its own.
    // dpkg-shlibdeps (dpkg-dev) finds its dependencies, with file's help.
    for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps", "file"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            m_noPackage = QStringLiteral("no package made: %1 is not installed (./test installs "
                                         "dpkg-dev and file)")
                              .arg(QLatin1String(tool));
            return;
        }
    }
    QVERIFY(m_packageDir.isValid());
    const Run cpack =
        runProgram(QStringLiteral(TAVIK_CPACK),
                   {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                    QStringLiteral(TAVIK_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                    m_packageDir.path()});
    QVERIFY2(cpack.status == 0, qPrintable(cpack.out + cpack.err));
    const QStringList debs = QDir(m_packageDir.path()).entryList({QStringLiteral("*.deb")});
    QCOMPARE(debs.size(), 1);
    m_package = m_packageDir.filePath(debs.first());
}

void TestInstall::files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("program");
    for (const char *program : {"tavik", "tavikctl", "tavik-sim"})
        QTest::newRow(program) << QStringLiteral("bin/%1").arg(QLatin1String(program)) << true;
    QTest::newRow("desktop entry") << "share/applications/tavik.desktop" << false;
    for (const char *program : {"tavik", "tavikctl", "tavik-sim"}) {
        QTest::addRow("%s man page", program)
            << QStringLiteral("share/man/man1/%1.1.gz").arg(QLatin1String(program)) << false;
    }
    QTest::newRow("bash completion") << "share/bash-completion/completions/tavikctl" << false;
    QTest::newRow("sample picture") << "share/tavik/sample.png" << false;
    QTest::newRow("metainfo") << "share/metainfo/example.tavik_display.tavik.metainfo.xml" << false;
    QTest::newRow("copyright") << "share/doc/tavik/copyright" << false;
    QTest::newRow("changelog") << "share/doc/tavik/changelog.gz" << false;
}

void TestInstall::files()
{
    QFETCH(QString, file);
    QFETCH(bool, program);
    const QFileInfo info(installed(file));
    QVERIFY2(info.isFile(), qPrintable(file));
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), program);
}

void TestInstall::icons_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {48, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

// The theme's folder for a size holds an icon of that size.
void TestInstall::icons()
{
    QFETCH(int, size);
    QImageReader icon(
        installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/tavik.png").arg(size)));
    QCOMPARE(icon.format(), QByteArray("png"));
    QCOMPARE(icon.size(), QSize(size, size));
}

// The entry starts the installed program, names the installed icon, and has a second action that
// starts it with a simulated module.
void TestInstall::desktopEntry()
{
    const QString text = contents(installed(QStringLiteral("share/applications/tavik.desktop")));
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    const auto groups = desktopGroups(text);
    const QMap<QString, QString> entry = groups.value(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("tavik"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("tavik"));
    QCOMPARE(entry.value(QStringLiteral("Actions")), QStringLiteral("simulate;"));
    const QMap<QString, QString> simulate = groups.value(QStringLiteral("Desktop Action simulate"));
    QCOMPARE(simulate.value(QStringLiteral("Name")), QStringLiteral("Try without a module"));
    QCOMPARE(simulate.value(QStringLiteral("Exec")), QStringLiteral("tavik --simulate"));
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/tavik"))).isExecutable());
    QVERIFY(QFile::exists(installed(QStringLiteral("share/icons/hicolor/48x48/apps/tavik.png"))));
}

void TestInstall::versions_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("tavik") << "tavik";
    QTest::newRow("tavikctl") << "tavikctl";
    QTest::newRow("tavik-sim") << "tavik-sim";
}

// Each installed program tells the project's version; tavik does so without a display.
void TestInstall::versions()
{
    QFETCH(QString, program);
    const Run run =
        runProgram(installed(QStringLiteral("bin/") + program), {QStringLiteral("--version")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("%1 %2\n").arg(program, QLatin1String(TAVIK_PROJECT_VERSION)));
}

QSet<QString> TestInstall::completions(const QStringList &words) const
{
    // The words reach bash as its positional parameters, so none of them is parsed as shell.
    const QString script =
        QStringLiteral("source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _tavikctl; "
                       "printf '%s\\n' \"${COMPREPLY[@]}\"");
    const Run run = runProgram(
        QStringLiteral("bash"),
        QStringList{QStringLiteral("-c"), script,
                    installed(QStringLiteral("share/bash-completion/completions/tavikctl"))} +
            words);
    if (run.status != 0)
        qWarning("bash: %s", qPrintable(run.err));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QSet<QString>(lines.begin(), lines.end());
}

void TestInstall::completion_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("rates") << QStringList{"tavikctl", "--baud", ""}
                           << QStringList{"19200", "115200", "9600", "38400", "57600"};
    QTest::newRow("rate after =") << QStringList{"tavikctl", "--baud", "=", "1"}
                                  << QStringList{"19200", "115200"};
    QTest::newRow("ports") << QStringList{"tavikctl", "--port", "C"}
                           << QStringList{"COM1", "COM2", "COM3", "COM4"};
    QTest::newRow("regs after a global option's value")
        << QStringList{"tavikctl", "--port", "COM2", "regs", ""} << QStringList{"read", "write"};
    QTest::newRow("regs after --address=")
        << QStringList{"tavikctl", "--address", "=", "3", "regs", "w"} << QStringList{"write"};
    QTest::newRow("convert's options") << QStringList{"tavikctl", "convert", "photo.jpg", "-"}
                                       << QStringList{"-o",     "--depth",   "--palette", "--fit",
                                                      "--fill", "--stretch", "--dither",  "--help"};
    QTest::newRow("dithering") << QStringList{"tavikctl", "put", "photo.jpg", "--dither", ""}
                               << QStringList{"none", "diffuse", "ordered"};
    QTest::newRow("an option after --dither")
        << QStringList{"tavikctl", "convert", "photo.jpg", "--dither", "--f"}
        << QStringList{"--fit", "--fill"};
    QTest::newRow("depths") << QStringList{"tavikctl", "convert", "photo.jpg", "--depth", ""}
                            << QStringList{"1", "2", "4", "8"};
    QTest::newRow("attribute options")
        << QStringList{"tavikctl", "attr", "--"} << QStringList{"--size", "--fg", "--bg", "--help"};
    QTest::newRow("character size")
        << QStringList{"tavikctl", "attr", "--size", ""} << QStringList{"0", "1"};
}

void TestInstall::completion()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QCOMPARE(completions(words), QSet<QString>(offered.begin(), offered.end()));
}

// Every command and every global option tavikctl --help lists is offered, and nothing else.
void TestInstall::completionKnowsTheCommandLine()
{
    const Run help =
        runProgram(installed(QStringLiteral("bin/tavikctl")), {QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    const QSet<QString> commands = commandsIn(help.out);
    QVERIFY(commands.contains(QStringLiteral("convert")));
    QCOMPARE(completions({QStringLiteral("tavikctl"), QString()}), commands);

    const QSet<QString> options = longOptionsIn(help.out);
    QVERIFY(options.contains(QStringLiteral("--port")));
    QCOMPARE(completions({QStringLiteral("tavikctl"), QStringLiteral("--")}), options);
}

// Every command listed by tavikctl --help answers --help of its own: its usage, its options with
// their values, and an example; the completion offers each of those options (the short -h aside)
// and the man page names them.
void TestInstall::everyCommandHasItsHelp()
{
    const QString tavikctl = installed(QStringLiteral("bin/tavikctl"));
    const Run help = runProgram(tavikctl, {QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    const QSet<QString> commands = commandsIn(help.out);
    for (const char *known : {"ports", "regs", "text", "convert"})
        QVERIFY2(commands.contains(QLatin1String(known)), known);
    const QString page = gunzipped(installed(QStringLiteral("share/man/man1/tavikctl.1.gz")));
    for (const QString &command : commands) {
        const Run own = runProgram(tavikctl, {command, QStringLiteral("--help")});
        QVERIFY2(own.status == 0, qPrintable(command + QStringLiteral(": ") + own.err));
        // The usage may take two lines.
        const QString usage = own.out.section(u'\n', 0, 1).replace(u'\n', u' ') + u' ';
        QVERIFY2(usage.startsWith(QStringLiteral("Usage: tavikctl ")) &&
                     usage.contains(u' ' + command + u' '),
                 qPrintable(own.out));
        QVERIFY2(own.out.contains(QStringLiteral("\nExample")), qPrintable(own.out));

        QSet<QString> options = commandOptionsIn(own.out);
        QVERIFY2(options.contains(QStringLiteral("--help")), qPrintable(own.out));
        options.remove(QStringLiteral("-h"));
        QStringList words = {QStringLiteral("tavikctl"), command};
        if (command == QLatin1String("regs"))
            words << QStringLiteral("read");
        QSet<QString> offered;
        for (const QString &word : completions(words + QStringList{QStringLiteral("-")})) {
            if (word.size() > 1)
                offered.insert(word);
        }
        QCOMPARE(offered, options);
        for (QString option : options) {
            option.replace(QLatin1Char('-'), QStringLiteral("\\-"));
            QVERIFY2(page.contains(option),
                     qPrintable(QStringLiteral("the man page does not name %1").arg(option)));
        }
    }
}

void TestInstall::manPagesKnowTheCommandLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("tavik") << "tavik";
    QTest::newRow("tavikctl") << "tavikctl";
    QTest::newRow("tavik-sim") << "tavik-sim";
}

// The man page names every command and every long option the program's --help lists (in troff a
// minus is written "\-").
void TestInstall::manPagesKnowTheCommandLine()
{
    QFETCH(QString, program);
    const Run help =
        runProgram(installed(QStringLiteral("bin/") + program), {QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    const QString page =
        gunzipped(installed(QStringLiteral("share/man/man1/%1.1.gz").arg(program)));
    QVERIFY(page.startsWith(QStringLiteral(".TH ")));

    const QSet<QString> options = longOptionsIn(help.out);
    QVERIFY(!options.isEmpty());
    for (const QString &option : options) {
        QString troff = option;
        troff.replace(QLatin1Char('-'), QStringLiteral("\\-"));
        QVERIFY2(page.contains(troff),
                 qPrintable(QStringLiteral("%1 does not name %2").arg(program, option)));
    }
    // A command heads its paragraph in bold.
    for (const QString &command : commandsIn(help.out)) {
        const QRegularExpression heading(
            QStringLiteral("^(\\.BI? |\\\\fB)%1\\b").arg(QRegularExpression::escape(command)),
            QRegularExpression::MultilineOption);
        QVERIFY2(page.contains(heading),
                 qPrintable(QStringLiteral("%1 does not name %2").arg(program, command)));
    }
}

// The changelog's latest entry and the metainfo's latest release are the project's version, so a
// new version does not go out without its notes.
void TestInstall::releaseNotesNameTheVersion()
{
    const QString changelog = gunzipped(installed(QStringLiteral("share/doc/tavik/changelog.gz")));
    QCOMPARE(changelog.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("tavik (%1) unstable; urgency=medium")
                 .arg(QLatin1String(TAVIK_PROJECT_VERSION)));

    QFile metainfo(
        installed(QStringLiteral("share/metainfo/example.tavik_display.tavik.metainfo.xml")));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&metainfo);
    QString release;
    while (release.isEmpty() && xml.readNextStartElement() && !xml.hasError()) {
        if (xml.name() == QLatin1String("release"))
            release = xml.attributes().value(QStringLiteral("version")).toString();
        else if (xml.name() != QLatin1String("component") &&
                 xml.name() != QLatin1String("releases"))
            xml.skipCurrentElement();
    }
    QCOMPARE(release, QStringLiteral(TAVIK_PROJECT_VERSION));
}

// appstreamcli (Debian's appstream) accepts the metainfo software centres read.
void TestInstall::metainfoIsValid()
{
    if (QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty())
        QSKIP("appstreamcli is not installed (./test installs appstream)");
    const Run run = runProgram(
        QStringLiteral("appstreamcli"),
        {QStringLiteral("validate"), QStringLiteral("--no-net"),
         installed(QStringLiteral("share/metainfo/example.tavik_display.tavik.metainfo.xml"))});
    QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
}

// The package's control fields: a maintainer that can be written to, a description within the
// lines a package manager shows, the package that holds the platform plugin the windows open
// with among the dependencies, and the picture plugins recommended.
void TestInstall::packageControl()
{
    if (!m_noPackage.isEmpty())
        QSKIP(qPrintable(m_noPackage));
    const Run control = dpkgDeb(QStringLiteral("--field"));
    QCOMPARE(control.status, 0);
    const QMap<QString, QString> fields = controlFields(control.out);

    static const QRegularExpression address(
        QStringLiteral("^[^<>@]+ <[^<>@\\s]+@([^<>@\\s]+\\.[^<>@\\s.]+)>$"));
    const QRegularExpressionMatch maintainer =
        address.match(fields.value(QStringLiteral("Maintainer")));
    QVERIFY2(maintainer.hasMatch(), qPrintable(fields.value(QStringLiteral("Maintainer"))));
    QVERIFY(maintainer.captured(1) != QLatin1String("localhost"));

    const QStringList description =
        fields.value(QStringLiteral("Description")).split(QLatin1Char('\n'));
    QVERIFY(description.size() > 2);
    for (const QString &line : description)
        QVERIFY2(line.size() <= 80, qPrintable(line));

    // The X11 platform plugin; whichever package holds it on this machine.
    const QString plugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqxcb.so");
    const Run owner = runProgram(QStringLiteral("dpkg"), {QStringLiteral("-S"), plugin});
    QVERIFY2(owner.status == 0, qPrintable(owner.err));
    const QString pluginPackage = owner.out.section(QLatin1Char(':'), 0, 0);
    QVERIFY2(packageNames(fields.value(QStringLiteral("Depends"))).contains(pluginPackage),
             qPrintable(pluginPackage + QStringLiteral(" is not in Depends: ") +
                        fields.value(QStringLiteral("Depends"))));
    QVERIFY(packageNames(fields.value(QStringLiteral("Recommends")))
                .contains(QStringLiteral("qt6-image-formats-plugins")));
}

// The package installs under /usr what cmake --install puts under its prefix, file for file.
void TestInstall::packageHoldsTheInstall()
{
    if (!m_noPackage.isEmpty())
        QSKIP(qPrintable(m_noPackage));
    const Run listing = dpkgDeb(QStringLiteral("--contents"));
    QCOMPARE(listing.status, 0);
    QSet<QString> packaged;
    for (const QString &line : listing.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString path = line.section(QLatin1Char(' '), -1);
        if (!path.endsWith(QLatin1Char('/')))
            packaged.insert(path);
    }
    QSet<QString> files;
    QDirIterator it(m_prefix.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QStringLiteral("./usr/") + QDir(m_prefix.path()).relativeFilePath(it.next()));
    QCOMPARE(packaged, files);
}

// lintian, where it is installed, reports no error and no warning on the package.
void TestInstall::lintianFindsNothing()
{
    if (!m_noPackage.isEmpty())
        QSKIP(qPrintable(m_noPackage));
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QSKIP("lintian is not installed, so the package was not checked (apt-get install lintian)");
    const Run run =
        runProgram(QStringLiteral("lintian"),
                   {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), m_package});
    QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
