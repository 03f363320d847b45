// tavikctl: the utility's exchanges with the TAVIK module from the command line, for scripts and
// batch programming.

#include "cli/commandline.h"
#include "cli/convertcommands.h"
#include "cli/ctl.h"
#include "cli/imagecommands.h"
#include "cli/portcommands.h"
#include "cli/putcommand.h"
#include "cli/regcommands.h"
#include "cli/session.h"
#include "cli/textcommands.h"
#include "cli/transfercommands.h"
#include "common/filenames.h"
#include "common/imagewarnings.h"
#include "tavikversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace tavik;

namespace {

// Every command, in the order tavikctl --help lists them.
const std::vector<CommandRow> &commands()
{
    static const std::vector<CommandRow> table = {
        portsCommand(),    probeCommand(),  searchCommand(), infoCommand(),
        compressCommand(), uploadCommand(), showCommand(),   putCommand(),
        regsCommand(),     initCommand(),   textCommand(),   charsetCommand(),
        clearCommand(),    attrCommand(),   posCommand(),    convertCommand(),
    };
    return table;
}

QString commandList()
{
    QString text = QStringLiteral("Commands:\n");
    for (const CommandRow &command : commands()) {
        const QString words = synopsis(command);
        text += QStringLiteral("  %1  %2%3\n")
                    .arg(QLatin1String(command.name), -10)
                    .arg(words.isEmpty() ? QString() : words + QStringLiteral(": "))
                    .arg(QLatin1String(command.summary));
    }
    return text;
}

// A standard stream the program was started without (tavikctl text - <&-) is held by a
// descriptor that refuses its use, so that no file the program opens later takes its number and
// is read or written in its place: standard input then cannot be read, standard output cannot
// be written, as when they were closed.
void holdClosedStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    holdClosedStandardStreams();
    // A reader that went away (tavikctl ports | head -1) is a failed write, told and given exit
    // status 2, not a silent death; an -o file is written all the same.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavikctl"));
    silenceHarmlessImageWarnings();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Talks to a TAVIK display module over a serial line.\n\n") + commandList() +
        QStringLiteral(
            "\nEvery command takes --help: its options, their values and an example.\n") +
        numberForms());
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addHelpOption();
    parser.addVersionOption();
    for (const OptionRow &option : globalOptions()) {
        QString help = optionHelp(option);
        help[0] = help.at(0).toUpper();
        parser.addOption(QCommandLineOption(QLatin1String(option.name), help + u'.',
                                            QLatin1String(option.value)));
    }
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));

    // File names need not be valid UTF-8: each argument keeps its bytes (arguments() would turn
    // the invalid ones into replacement characters, naming a file that does not exist).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << decodeFileName(QByteArray(argv[i]));
    if (!parser.parse(arguments)) {
        messageLine() << parser.errorText() << Qt::endl;
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        return finishOutput(ExitOk);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out() << "tavikctl " << Version << '\n';
        return finishOutput(ExitOk);
    }
    const std::optional<CommandLine> global = CommandLine::read(QString(), globalOptions(), parser);
    if (!global)
        return ExitUsage;
    QStringList words = global->words();
    if (words.isEmpty()) {
        messageLine() << "no command given" << Qt::endl << commandList();
        return ExitUsage;
    }
    const QString name = words.takeFirst();
    const auto found = std::find_if(commands().begin(), commands().end(),
                                    [&](const CommandRow &c) { return name == c.name; });
    if (found == commands().end()) {
        messageLine() << "unknown command " << quotedValue(name) << Qt::endl << commandList();
        return ExitUsage;
    }
    CtlOptions options;
    options.port = global->value("port");
    if (const auto baud = global->number("baud"))
        options.baud = qint32(*baud);
    options.address = int(global->number("address").value_or(0));
    options.trace = global->value("trace");
    return finishOutput(runCommand(*found, options, words));
}
