// tavikctl: the utility's exchanges with the TAVIK module from the command line, for scripts and
// batch programming.

#include "cli/convertcommands.h"
#include "cli/ctl.h"
#include "cli/imagecommands.h"
#include "cli/portcommands.h"
#include "cli/regcommands.h"
#include "cli/session.h"
#include "cli/textcommands.h"
#include "cli/transfercommands.h"
#include "common/filenames.h"
#include "link/rates.h"
#include "tavikversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <functional>
#include <map>

using namespace tavik;

namespace {

struct Command {
    std::function<int(const CtlOptions &, const QStringList &)> run;
    const char *summary;
};

const std::map<QString, Command> &commands()
{
    static const std::map<QString, Command> table = {
        {QStringLiteral("ports"), {ctlPorts, "list the COM1..COM4 mapping and the serial ports"}},
        {QStringLiteral("probe"), {ctlProbe, "send one search probe at --baud (default 19200)"}},
        {QStringLiteral("search"), {ctlSearch, "search for the module at the five rates"}},
        {QStringLiteral("info"),
         {[](const CtlOptions &, const QStringList &args) { return ctlInfo(args); },
          "FILE.bmp: the attribute line, RowBytes, Stride and flattened size"}},
        {QStringLiteral("compress"),
         {[](const CtlOptions &, const QStringList &args) { return ctlCompress(args); },
          "FILE.bmp [-o OUT]: the compressed size; the stream to OUT"}},
        {QStringLiteral("upload"),
         {ctlUpload, "FILE.bmp [--mem TEXT] [--compressed] [--progress]: store in memory"}},
        {QStringLiteral("show"),
         {ctlShow, "[--mem T] [--disp T] --width T --height T [--compressed]: copy to display"}},
        {QStringLiteral("regs"),
         {ctlRegs, "read [-o FILE.hex] | write FILE.hex: the 124 registers"}},
        {QStringLiteral("init"), {ctlInit, "have the module initialise itself"}},
        {QStringLiteral("text"),
         {ctlText, "TEXT | -: write the text (- for UTF-8 standard input)"}},
        {QStringLiteral("charset"), {ctlCharset, "write the character set, codes 30..255"}},
        {QStringLiteral("clear"), {ctlClear, "clear the display"}},
        {QStringLiteral("attr"),
         {ctlAttr, "[--size 0|1] [--fg 0..15] [--bg 0..15]: the character attribute"}},
        {QStringLiteral("pos"), {ctlPos, "X Y: the writing position, column 0..80, row 0..60"}},
        {QStringLiteral("convert"),
         {[](const CtlOptions &, const QStringList &args) { return ctlConvert(args); },
          "PICTURE -o OUT.bmp --depth 1|2|4|8 [--palette F.hex] [--fit WxH] [--dither]"}},
    };
    return table;
}

QString commandList()
{
    QString text = QStringLiteral("Commands:\n");
    for (const auto &[name, command] : commands())
        text += QStringLiteral("  %1  %2\n").arg(name, -10).arg(QLatin1String(command.summary));
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavikctl"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Talks to a TAVIK display module over a serial line.\n\n") + commandList());
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("COM1..COM4 or a device path (default COM1)."),
                                  QStringLiteral("PORT"), QStringLiteral("COM1"));
    const QCommandLineOption baud(QStringLiteral("baud"), rateList() + QLatin1Char('.'),
                                  QStringLiteral("RATE"));
    const QCommandLineOption address(
        QStringLiteral("address"),
        QStringLiteral("Module address, read as the address box is (default 0)."),
        QStringLiteral("TEXT"), QStringLiteral("0"));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Append every byte on the serial line, decoded and timed, to FILE."),
        QStringLiteral("FILE"));
    parser.addOptions({port, baud, address, trace});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));

    // File names need not be valid UTF-8: each argument keeps its bytes (arguments() would turn
    // the invalid ones into replacement characters, naming a file that does not exist).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << decodeFileName(QByteArray(argv[i]));
    if (!parser.parse(arguments)) {
        err() << "tavikctl: " << parser.errorText() << Qt::endl;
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
    QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        err() << parser.helpText();
        return ExitUsage;
    }
    const QString name = words.takeFirst();
    const auto found = commands().find(name);
    if (found == commands().end()) {
        err() << "tavikctl: unknown command \"" << name << "\"\n" << commandList();
        return ExitUsage;
    }
    CtlOptions options;
    options.port = parser.value(port);
    options.baud = parser.value(baud);
    options.address = parser.value(address);
    options.trace = parser.value(trace);
    return finishOutput(found->second.run(options, words));
}
