#include "cli/regcommands.h"

#include "cli/ctl.h"
#include "cli/session.h"
#include "common/safefile.h"
#include "registers/plainregisterboxes.h"
#include "registers/registerexchange.h"
#include "registers/registerfile.h"

#include <QCommandLineParser>
#include <functional>

namespace tavik {

namespace {

const char *const RegsUsage =
    "usage: tavikctl [--port PORT] [--baud RATE] [--address TEXT] regs read [-o FILE.hex]\n"
    "       tavikctl [--port PORT] [--baud RATE] [--address TEXT] regs write FILE.hex";

int usage(const char *text)
{
    err() << text << Qt::endl;
    return ExitUsage;
}

// Why the register file could not be saved at path, checked before the module is read so a
// read is not wasted on a place no file can go; empty when it looks writable.
QString unusableOutput(const QString &path)
{
    switch (whatStandsAt(path)) {
    case Standing::Directory:
    case Standing::Special:
        return QStringLiteral("tavikctl regs read: \"%1\" is not a file").arg(path);
    case Standing::NoFolder:
        return QStringLiteral("tavikctl regs read: the directory of \"%1\" does not exist")
            .arg(path);
    case Standing::Nothing:
    case Standing::File:
    case Standing::Unknown:
        break;
    }
    return QString();
}

int readRegs(const CtlOptions &options, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption output(QStringLiteral("o"), QString(), QStringLiteral("FILE"));
    parser.addOption(output);
    if (!parser.parse(QStringList{QStringLiteral("read")} + args)) {
        err() << "tavikctl regs read: " << parser.errorText() << Qt::endl;
        return ExitUsage;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(RegsUsage);
    const QString path = parser.isSet(output) ? hexFileName(parser.value(output)) : QString();
    if (!path.isEmpty()) {
        const QString why = unusableOutput(path);
        if (!why.isEmpty()) {
            err() << why << Qt::endl;
            return ExitUsage;
        }
    }

    return withModule(options, [&](CtlSession &session) {
        PlainRegisterBoxes boxes;
        const Outcome outcome = readregisters(session.link(), boxes, session.reporter);
        if (outcome != Outcome::Done)
            return outcomeStatus(outcome);
        for (int i = 0; i < RegisterCount; ++i)
            out() << i << '\t' << registerName(i) << '\t' << boxes.texts[size_t(i)] << '\n';
        out().flush();
        if (!path.isEmpty() && !saveregfile(path, boxes, session.reporter))
            return ExitUsage;
        return ExitOk;
    });
}

int writeRegs(const CtlOptions &options, const QStringList &args)
{
    if (args.size() != 1)
        return usage(RegsUsage);
    // The file is checked whole before anything goes to the module, the search included.
    PlainRegisterBoxes boxes;
    CtlReporter reporter;
    if (!loadregfile(args.first(), boxes, reporter))
        return ExitUsage;
    return withModule(options, [&](CtlSession &session) {
        return outcomeStatus(writeregisters(session.link(), boxes, session.reporter));
    });
}

} // namespace

int ctlRegs(const CtlOptions &options, const QStringList &args)
{
    if (args.isEmpty())
        return usage(RegsUsage);
    const QString action = args.first();
    if (action == QLatin1String("read"))
        return readRegs(options, args.mid(1));
    if (action == QLatin1String("write"))
        return writeRegs(options, args.mid(1));
    return usage(RegsUsage);
}

int ctlInit(const CtlOptions &options, const QStringList &args)
{
    if (!args.isEmpty())
        return usage("usage: tavikctl [--port PORT] [--baud RATE] [--address TEXT] init");
    return withModule(options, [](CtlSession &session) {
        PlainRegisterBoxes boxes;
        return outcomeStatus(initmodule(session.link(), boxes, session.reporter));
    });
}

} // namespace tavik
