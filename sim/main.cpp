// tavik-sim: a simulated TAVIK module on a pseudo-terminal.
//
// Prints the slave device path as its first line on standard output; a host opens that path as
// its serial port. SIGUSR1 writes the --state file; SIGTERM and SIGINT end the program, which
// writes the state and removes the --link symlink on the way out.

#include "sim/modulemodel.h"
#include "sim/ptyserver.h"
#include "tavikversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <type_traits>
#include <unistd.h>

namespace {

using tavik::sim::ModuleModel;
using tavik::sim::PtyServer;

constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;

// Signals reach the event loop through a self-pipe: the handler only writes the signal number.
int signalPipe[2] = {-1, -1};

void onSignal(int sig)
{
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

bool installSignals()
{
    if (::pipe(signalPipe) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGUSR1, SIGTERM, SIGINT}) {
        if (sigaction(sig, &sa, nullptr) != 0)
            return false;
    }
    return true;
}

struct Options {
    int baudCode = 1;
    int address = 0;
    QString link;
    QString state;
    bool lineTiming = false;
    bool quiet = false;
    int logLimit = ModuleModel::DefaultLogLimit;
    tavik::sim::Faults faults;
};

void usageError(const QString &message)
{
    std::fprintf(stderr, "tavik-sim: %s\n", qPrintable(message));
    std::exit(ExitUsage);
}

// A whole number in [low, high] from an option; decimal, or hexadecimal with 0x.
qint64 number(const QCommandLineParser &parser, const QString &name, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 v = parser.value(name).toLongLong(&ok, 0);
    if (!ok || v < low || v > high)
        usageError(QStringLiteral("--%1 wants a number from %2 to %3, not \"%4\"")
                       .arg(name)
                       .arg(low)
                       .arg(high)
                       .arg(parser.value(name)));
    return v;
}

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("A simulated TAVIK display module on a pseudo-terminal. Prints the device "
                       "path on the first line of standard output."));
    p.addHelpOption();
    p.addVersionOption();
    const auto opt = [&](const char *name, const char *help, const char *value = nullptr) {
        if (value)
            p.addOption({QLatin1String(name), QLatin1String(help), QLatin1String(value)});
        else
            p.addOption({QLatin1String(name), QLatin1String(help)});
    };
    opt("baud-code", "Baud-rate code 0..4 (9600, 19200, 38400, 57600, 115200); default 1.", "N");
    opt("address", "Module address 0..255 (register 80); default 0.", "N");
    opt("link", "Also make a symlink to the device at PATH (removed at exit).", "PATH");
    opt("state", "Write the module's state as JSON to FILE at exit and on SIGUSR1.", "FILE");
    opt("no-reply-at", "Leave out the Nth reply byte.", "N");
    opt("nak-at", "Send NAK instead of the Nth reply byte.", "N");
    opt("wrong-at", "Send --wrong-byte instead of the Nth reply byte.", "N");
    opt("wrong-byte", "The byte --wrong-at sends; default 0x55.", "B");
    opt("extra-at", "Send --extra-byte right after the Nth reply byte, in the same chunk.", "N");
    opt("extra-byte", "The byte --extra-at sends; default 6 (ACK).", "B");
    opt("delay", "Send replies MS milliseconds after the byte that caused them.", "MS");
    opt("hangup-after", "Hang up the line after N received bytes.", "N");
    opt("line-timing", "Take 10/baud seconds for every byte in each direction.");
    opt("quiet", "Do not log received frames on standard error.");
    opt("log-limit",
        "Keep the last N frames, block copies and notes in the state (default 1000); the memory "
        "and the display are kept whole.",
        "N");
    p.process(app);
    if (!p.positionalArguments().isEmpty())
        usageError(QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments()[0]));

    Options o;
    constexpr qint64 Big = 1'000'000'000;
    const auto set = [&](const char *name, qint64 low, qint64 high, auto &field) {
        if (p.isSet(QLatin1String(name)))
            field =
                std::remove_reference_t<decltype(field)>(number(p, QLatin1String(name), low, high));
    };
    set("baud-code", 0, 4, o.baudCode);
    set("address", 0, 255, o.address);
    set("no-reply-at", 0, Big, o.faults.noReplyAt);
    set("nak-at", 0, Big, o.faults.nakAt);
    set("wrong-at", 0, Big, o.faults.wrongAt);
    set("wrong-byte", 0, 255, o.faults.wrongByte);
    set("extra-at", 0, Big, o.faults.extraAt);
    set("extra-byte", 0, 255, o.faults.extraByte);
    set("delay", 0, Big, o.faults.delayMs);
    set("hangup-after", 0, Big, o.faults.hangupAfter);
    set("log-limit", 1, Big, o.logLimit);
    o.link = p.value(QStringLiteral("link"));
    o.state = p.value(QStringLiteral("state"));
    o.lineTiming = p.isSet(QStringLiteral("line-timing"));
    o.quiet = p.isSet(QStringLiteral("quiet"));
    return o;
}

bool makeLink(const QString &link, const QString &target)
{
    const QFileInfo info(link);
    if (info.isSymLink())
        QFile::remove(link);
    else if (info.exists()) {
        std::fprintf(stderr, "tavik-sim: %s exists and is not a symlink\n", qPrintable(link));
        return false;
    }
    if (!QFile::link(target, link)) {
        std::fprintf(stderr, "tavik-sim: cannot make the symlink %s\n", qPrintable(link));
        return false;
    }
    return true;
}

void writeState(const ModuleModel &model, const QString &device, const QString &file)
{
    if (file.isEmpty())
        return;
    QJsonObject state = model.stateJson();
    state.insert(QStringLiteral("device"), device);
    // Written whole or not at all, so a reader never sees half a file.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(state).toJson()) < 0 ||
        !out.commit())
        std::fprintf(stderr, "tavik-sim: cannot write %s\n", qPrintable(file));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavik-sim"));
    QCoreApplication::setApplicationVersion(QLatin1String(tavik::Version));
    const Options options = parseOptions(app);

    ModuleModel model;
    model.reg(ModuleModel::BaudCodeIndex) = quint8(options.baudCode);
    model.reg(ModuleModel::AddressIndex) = quint8(options.address);
    model.faults = options.faults;
    model.setLogLimit(options.logLimit);

    if (!installSignals()) {
        std::perror("tavik-sim: signals");
        return ExitFailure;
    }

    PtyServer server(model);
    server.setLineTiming(options.lineTiming);
    server.setQuiet(options.quiet);
    QString error;
    if (!server.open(&error)) {
        std::fprintf(stderr, "tavik-sim: %s\n", qPrintable(error));
        return ExitFailure;
    }
    const QString device = server.slavePath();
    if (!options.link.isEmpty() && !makeLink(options.link, device))
        return ExitFailure;

    std::printf("%s\n", qPrintable(device));
    std::fflush(stdout);
    if (!options.quiet)
        std::fprintf(stderr, "tavik-sim: module at %d baud, address %d, on %s\n",
                     int(model.moduleBaud()), options.address, qPrintable(device));

    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&] {
        char sig = 0;
        if (::read(signalPipe[0], &sig, 1) != 1)
            return;
        if (sig == SIGUSR1)
            writeState(model, device, options.state);
        else
            QCoreApplication::quit();
    });

    const int status = app.exec();
    writeState(model, device, options.state);
    if (!options.link.isEmpty())
        QFile::remove(options.link);
    return status;
}
