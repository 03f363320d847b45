// cmake --install: the programs, the desktop entry and its icon, the man pages and the bash
// completion land in the usual places of a temporary prefix, and the installed programs run.

#include "ctlrun.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }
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
}

void TestInstall::files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("program");
    for (const char *program : {"tavik", "tavikctl", "tavik-sim"})
        QTest::newRow(program) << QStringLiteral("bin/%1").arg(QLatin1String(program)) << true;
    QTest::newRow("desktop entry") << "share/applications/tavik.desktop" << false;
    QTest::newRow("tavikctl man page") << "share/man/man1/tavikctl.1" << false;
    QTest::newRow("tavik-sim man page") << "share/man/man1/tavik-sim.1" << false;
    QTest::newRow("bash completion") << "share/bash-completion/completions/tavikctl" << false;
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

// The entry starts the installed program and names the installed icon.
void TestInstall::desktopEntry()
{
    const QStringList lines =
        contents(installed(QStringLiteral("share/applications/tavik.desktop")))
            .split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Exec=tavik")));
    QVERIFY(lines.contains(QStringLiteral("Icon=tavik")));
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
    QTest::newRow("convert's options")
        << QStringList{"tavikctl", "convert", "photo.jpg", "-"}
        << QStringList{"-o", "--depth", "--palette", "--fit", "--dither", "--help"};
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
    QCOMPARE(commands.size(), 15);
    const QString page = contents(installed(QStringLiteral("share/man/man1/tavikctl.1")));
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
    const QString page = contents(installed(QStringLiteral("share/man/man1/%1.1").arg(program)));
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

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
