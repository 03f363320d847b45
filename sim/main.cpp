// tavik-sim: a simulated TAVIK module on a pseudo-terminal.
//
// Prints the slave device path as its first line on standard output; a host opens that path as
// its serial port. SIGUSR1 writes the --state and --snapshot files; SIGTERM and SIGINT end the
// program, which writes them and removes the --link symlink on the way out.
//
// Only --view needs a display server: without it the program is a QCoreApplication, and the
// snapshot is drawn into a QImage.

#include "common/safefile.h"
#include "image/displaygeometry.h"
#include "link/rates.h"
#include "registers/registermap.h"
#include "sim/modulemodel.h"
#include "sim/ptyserver.h"
#include "sim/screenview.h"
#include "tavikversion.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QScreen>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unistd.h>

namespace {

using tavik::sim::ModuleModel;
using tavik::sim::PtyServer;
using tavik::sim::ScreenView;

constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;
constexpr int MaxScale = 16;
constexpr int MaxAutoScale = 3;  // without --scale
constexpr int ScreenShare = 3;   // without --scale the window takes at most a third of the width
constexpr int ScreenMargin = 16; // pixels between the view and the edges of the screen

const char *const ViewOption = "--view";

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
    int depth = tavik::DefaultDepth;
    QString snapshot;
    bool view = false;
    int scale = 0; // 0: as large as keeps the window clear of the screen's middle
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
    opt("extra-byte", "The byte --extra-at and --apart-at send; default 6 (ACK).", "B");
    opt("apart-at",
        "Send --extra-byte after the Nth reply byte in a chunk of its own, --apart-by "
        "milliseconds later.",
        "N");
    opt("apart-by", "How long after its reply --apart-at sends the extra byte; default 100.", "MS");
    opt("late-at", "Send the Nth reply byte, and every byte after it, --late-by milliseconds late.",
        "N");
    opt("late-by",
        "How late --late-at sends its reply; default a second past the host's normal reply wait.",
        "MS");
    opt("delay", "Send replies MS milliseconds after the byte that caused them.", "MS");
    opt("hangup-after", "Hang up the line after N received bytes.", "N");
    opt("line-timing", "Take 10/baud seconds for every byte in each direction.");
    opt("quiet", "Do not log received frames on standard error.");
    opt("log-limit",
        "Keep the last N frames, block copies and notes in the state (default 1000); the memory "
        "and the display are kept whole.",
        "N");
    opt("depth", "Bits per pixel of the display: 1, 2, 4 or 8; default 4.", "BITS");
    opt("snapshot",
        "Write the display as a PNG, one pixel per display pixel, to FILE at exit "
        "and on SIGUSR1.",
        "FILE");
    opt("view", "Show the display live in a window (needs a display server).");
    opt("scale",
        "Open the --view window with the display enlarged N times (1..16); default: up to 3, as "
        "far as the window stays within a third of the screen's width.",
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
    set("baud-code", 0, qint64(tavik::RatesByCode.size()) - 1, o.baudCode);
    set("address", 0, 255, o.address);
    set("no-reply-at", 0, Big, o.faults.noReplyAt);
    set("nak-at", 0, Big, o.faults.nakAt);
    set("wrong-at", 0, Big, o.faults.wrongAt);
    set("wrong-byte", 0, 255, o.faults.wrongByte);
    set("extra-at", 0, Big, o.faults.extraAt);
    set("extra-byte", 0, 255, o.faults.extraByte);
    set("apart-at", 0, Big, o.faults.apartAt);
    set("apart-by", 0, Big, o.faults.apartMs);
    set("late-at", 0, Big, o.faults.lateAt);
    set("late-by", 0, Big, o.faults.lateMs);
    set("delay", 0, Big, o.faults.delayMs);
    set("hangup-after", 0, Big, o.faults.hangupAfter);
    set("log-limit", 1, Big, o.logLimit);
    set("depth", 1, 8, o.depth);
    set("scale", 1, MaxScale, o.scale);
    if (!tavik::isDisplayDepth(o.depth))
        usageError(QStringLiteral("--depth wants 1, 2, 4 or 8, not %1").arg(o.depth));
    o.link = p.value(QStringLiteral("link"));
    o.state = p.value(QStringLiteral("state"));
    o.snapshot = p.value(QStringLiteral("snapshot"));
    o.lineTiming = p.isSet(QStringLiteral("line-timing"));
    o.quiet = p.isSet(QStringLiteral("quiet"));
    o.view = p.isSet(QStringLiteral("view"));
    return o;
}

// The application object is made before the options are parsed: a QApplication, which needs a
// display server, only when the window is asked for.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], ViewOption) != 0)
            continue;
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            std::fprintf(stderr, "tavik-sim: --view needs a display server and there is none "
                                 "(DISPLAY is not set); --snapshot FILE works without one\n");
            std::exit(ExitUsage);
        }
        auto app = std::make_unique<QApplication>(argc, argv);
        // Closing the window hides the display; the module stays on the line until SIGTERM.
        app->setQuitOnLastWindowClosed(false);
        return app;
    }
    return std::make_unique<QCoreApplication>(argc, argv);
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

// The state and the snapshot replace their files whole, as every file a user names is written.
void writeWhole(const QString &file, const QByteArray &bytes)
{
    const tavik::FileWrite written =
        tavik::writeFileWhole(file, bytes, tavik::SpecialFiles::WrittenInPlace);
    if (!written.ok())
        std::fprintf(stderr, "tavik-sim: cannot write %s: %s\n", qPrintable(file),
                     qPrintable(written.why()));
}

void writeState(const ModuleModel &model, const PtyServer &server, const ScreenView *view,
                const QString &file)
{
    if (file.isEmpty())
        return;
    QJsonObject state = model.stateJson();
    state.insert(QStringLiteral("device"), server.slavePath());
    state.insert(QStringLiteral("sent"), server.sentCount());
    state.insert(QStringLiteral("queued"), server.queuedCount());
    if (view) {
        state.insert(QStringLiteral("view"),
                     QJsonObject{{QStringLiteral("frames"), view->frames()},
                                 {QStringLiteral("paintSeconds"), view->paintSeconds()}});
    }
    // Written whole or not at all, so a reader never sees half a file.
    writeWhole(file, QJsonDocument(state).toJson());
}

void writeSnapshot(const ModuleModel &model, const QString &file)
{
    if (file.isEmpty())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (model.screen().save(&buffer, "PNG"))
        writeWhole(file, png);
    else
        std::fprintf(stderr, "tavik-sim: cannot draw the display for %s\n", qPrintable(file));
}

// The window at the top right of the screen. Unless a scale is asked for, it stays within the
// right third, clear of the main window, which opens in the middle.
std::unique_ptr<ScreenView> openView(const ModuleModel &model, int scale)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    if (scale == 0) {
        const int width = model.geometry().width;
        scale = 1;
        while (scale < MaxAutoScale && (scale + 1) * width <= free.width() / ScreenShare)
            ++scale;
    }
    auto view = std::make_unique<ScreenView>(model, scale);
    view->resize(view->sizeHint());
    if (screen)
        view->move(free.right() - view->width() - ScreenMargin, free.top() + ScreenMargin);
    view->show();
    return view;
}

} // namespace

int main(int argc, char **argv)
{
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavik-sim"));
    QCoreApplication::setApplicationVersion(QLatin1String(tavik::Version));
    const Options options = parseOptions(*app);

    ModuleModel model;
    model.reg(tavik::BaudCodeIndex) = quint8(options.baudCode);
    model.reg(tavik::ModuleAddressIndex) = quint8(options.address);
    model.faults = options.faults;
    model.setLogLimit(options.logLimit);
    model.setDepth(options.depth);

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

    const std::unique_ptr<ScreenView> view =
        options.view ? openView(model, options.scale) : nullptr;
    const auto writeFiles = [&] {
        writeState(model, server, view.get(), options.state);
        writeSnapshot(model, options.snapshot);
    };

    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&] {
        char sig = 0;
        if (::read(signalPipe[0], &sig, 1) != 1)
            return;
        if (sig == SIGUSR1)
            writeFiles();
        else
            QCoreApplication::quit();
    });

    const int status = app->exec();
    writeFiles();
    if (!options.link.isEmpty())
        QFile::remove(options.link);
    return status;
}
