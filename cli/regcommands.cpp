#include "cli/regcommands.h"

#include "cli/ctl.h"
#include "cli/session.h"
#include "common/safefile.h"
#include "registers/plainregisterboxes.h"
#include "registers/registerexchange.h"
#include "registers/registerfile.h"

namespace tavik {

namespace {

// Why the register file could not be saved at path, checked before the module is read so a
// read is not wasted on a place no file can go; empty when it looks writable.
QString unusableOutput(const QString &path)
{
    switch (whatStandsAt(path)) {
    case Standing::Directory:
    case Standing::Special:
        return QStringLiteral("regs read: \"%1\" is not a file").arg(path);
    case Standing::NoFolder:
        return QStringLiteral("regs read: the directory of \"%1\" does not exist").arg(path);
    case Standing::Nothing:
    case Standing::File:
    case Standing::Unknown:
        break;
    }
    return QString();
}

int readRegs(const CtlOptions &options, const CommandLine &line)
{
    if (line.words().size() != 1)
        return line.usage();
    const QString path = line.isSet("o") ? hexFileName(line.value("o")) : QString();
    if (!path.isEmpty()) {
        const QString why = unusableOutput(path);
        if (!why.isEmpty())
            return refuse(why);
    }

    return withModule(options, [&](CtlSession &session) {
        PlainRegisterBoxes boxes;
        const Outcome outcome = readregisters(session.link(), boxes, session.reporter);
        if (outcome != Outcome::Done)
            return outcomeStatus(outcome);
        // The file first: a reader of standard output that goes away does not cost it.
        if (!path.isEmpty() && !saveregfile(path, boxes, session.reporter))
            return ExitUsage;
        for (int i = 0; i < RegisterCount; ++i)
            out() << i << '\t' << registerName(i) << '\t' << boxes.texts[size_t(i)] << '\n';
        return ExitOk;
    });
}

int writeRegs(const CtlOptions &options, const CommandLine &line)
{
    if (line.words().size() != 2 || line.isSet("o"))
        return line.usage();
    // The file is checked whole before anything goes to the module, the search included.
    PlainRegisterBoxes boxes;
    CtlReporter reporter;
    if (!loadregfile(line.words().at(1), boxes, reporter))
        return ExitUsage;
    return withExchange(
        options, [&](Link &link, Reporter &report) { return writeregisters(link, boxes, report); });
}

int regs(const CtlOptions &options, const CommandLine &line)
{
    const QString action = line.words().first();
    if (action == QLatin1String("read"))
        return readRegs(options, line);
    if (action == QLatin1String("write"))
        return writeRegs(options, line);
    return line.usage();
}

int init(const CtlOptions &options, const CommandLine &)
{
    return withExchange(options, [](Link &link, Reporter &report) {
        PlainRegisterBoxes boxes;
        return initmodule(link, boxes, report);
    });
}

} // namespace

CommandRow regsCommand()
{
    return {.name = "regs",
            .words = "read|write [FILE.hex]",
            .summary = "read or write the 124 registers",
            .description =
                "regs read reads the 124 registers as \"Read from TAVIK\" does and prints one "
                "line for each: index, name and the text its box would show, separated by tabs. "
                "With -o it also saves them as the register-file chooser's \"Save\" does (\".hex\" "
                "is added unless the name ends in it), once the whole read has succeeded.\n\n"
                "regs write FILE.hex checks the register file as \"Load\" does, then writes the "
                "124 registers as \"Write to TAVIK\" does.",
            .minWords = 1,
            .maxWords = 2,
            .options = {{.name = "o",
                         .value = "FILE.hex",
                         .help = "regs read: also save the registers in this register file"}},
            .examples = {"tavikctl regs read -o set1.hex", "tavikctl regs write set1.hex"},
            .module = true,
            .run = regs};
}

CommandRow initCommand()
{
    return {.name = "init",
            .words = "",
            .summary = "have the module initialise itself",
            .description = "Has the module initialise itself, as \"Initialise TAVIK\" does.",
            .examples = {"tavikctl --baud 19200 init"},
            .module = true,
            .run = init};
}

} // namespace tavik
