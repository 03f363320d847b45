#include "app/form1.h"
#include "app/module1.h"
#include "app/windowtrace.h"
#include "common/imagewarnings.h"
#include "kit/uifonts.h"
#include "link/qtserialcontrol.h"
#include "startup/frmsplash.h"
#include "tavikversion.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace tavik;

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;

const char *const SimulateOption = "--simulate";

const char *const HelpText =
    "Usage: tavik [--simulate]\n"
    "Stores pictures, registers and text on a TAVIK graphics display module on a serial line.\n"
    "\n"
    "Options:\n"
    "  --simulate  Try the utility without a module: COM1 is a simulated one (tavik-sim),\n"
    "              whose display opens in a window of its own.\n"
    "  --help      Print this help.\n"
    "  --version   Print the version.\n"
    "\n"
    "TAVIK_COM1..TAVIK_COM4 name the devices of COM1..COM4; TAVIK_SIM names the simulator.\n";

// How long the simulator may take to put its module on the line (it has a window to open), and
// how long it may take to end once asked.
constexpr std::chrono::milliseconds SimulatorStartWait = std::chrono::seconds(10);
constexpr std::chrono::milliseconds SimulatorEndWait = std::chrono::seconds(3);

// tavik --simulate: COM1 is a module of tavik-sim, a child process whose display opens in a
// window of its own. The child ends with the utility: asked to when the utility ends, and through
// the parent-death signal when the utility is killed.
class SimulatedModule {
public:
    SimulatedModule() = default;
    SimulatedModule(const SimulatedModule &) = delete;
    SimulatedModule &operator=(const SimulatedModule &) = delete;
    ~SimulatedModule() { stop(); }

    // Starts the simulator and maps COM1 to its device; false, with the reason printed, when it
    // does not come up.
    bool start();

private:
    void stop();

    QProcess m_process;
};

// TAVIK_SIM when set, else tavik-sim beside this program, else on the PATH.
QString simulatorProgram()
{
    if (const QString named = qEnvironmentVariable("TAVIK_SIM"); !named.isEmpty())
        return named;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/tavik-sim");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("tavik-sim"));
}

bool SimulatedModule::start()
{
    const QString program = simulatorProgram();
    if (program.isEmpty()) {
        std::fprintf(stderr, "tavik: --simulate needs tavik-sim, which is neither beside tavik nor "
                             "on the PATH (TAVIK_SIM=PATH names it)\n");
        return false;
    }
#ifdef Q_OS_LINUX
    const pid_t utility = ::getpid();
    m_process.setChildProcessModifier([utility] {
        // A utility that is killed cannot stop its simulator, so the kernel does.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != utility)
            ::_exit(ExitFailure);
    });
#endif
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.start(program, {QStringLiteral("--quiet"), QStringLiteral("--view")});

    // The simulator's first line is its device.
    const QDeadlineTimer deadline(SimulatorStartWait);
    while (!m_process.canReadLine() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    const QString device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    if (device.isEmpty()) {
        QString why =
            QStringLiteral("it named no device within %1 s")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(SimulatorStartWait).count());
        if (m_process.error() == QProcess::FailedToStart)
            why = m_process.errorString();
        else if (m_process.state() == QProcess::NotRunning)
            why = QStringLiteral("it ended without naming its device");
        std::fprintf(stderr, "tavik: the simulated module did not start: %s: %s\n",
                     qPrintable(program), qPrintable(why));
        stop();
        return false;
    }
    qputenv("TAVIK_COM1", device.toLocal8Bit());
    std::printf("COM1 is a simulated TAVIK module on %s.\n", qPrintable(device));
    std::fflush(stdout);
    return true;
}

void SimulatedModule::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(int(SimulatorEndWait.count()))) {
        m_process.kill();
        m_process.waitForFinished(int(SimulatorEndWait.count()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before the application starts, so they work where there is no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tavik %s\n", Version);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(HelpText, stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavik"));
    QApplication::setFont(defaultFont());
    silenceHarmlessImageWarnings();
    // The program ends when the main window closes, and only then (or when the splash is closed
    // from outside before the main window was ever shown).
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt has taken its own options out of the arguments; what is left is ours.
    bool simulate = false;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        if (argument == QLatin1String(SimulateOption)) {
            simulate = true;
            continue;
        }
        std::fprintf(stderr, "tavik: unknown argument \"%s\" (tavik --help lists the options)\n",
                     qPrintable(argument));
        return ExitUsage;
    }
    // Made before the link, so it outlives the port the link has open on its device.
    SimulatedModule simulated;
    if (simulate && !simulated.start())
        return ExitFailure;

    Module1 m;
    std::unique_ptr<Form1> form1;

    // TAVIK_TRACE=FILE appends a trace of every byte on the serial line to FILE, for a bug report.
    traceFromEnvironment(m.link);

    // The main window owns the serial control, so the control's first use creates it, hidden;
    // its creation sets the port options before the port is first opened.
    const auto ending = [] {
        QCoreApplication::exit(0);
    };
    m.link.setControlProvider([&]() -> SerialControl * {
        form1 = std::make_unique<Form1>(m, new QtSerialControl);
        QObject::connect(form1.get(), &Form1::programEnds, &app, ending);
        return form1->serialControl();
    });
    const auto mainWindow = [&]() -> SplashMainWindow & {
        if (!form1)
            m.link.control();
        return *form1;
    };

    QPointer<frmSplash> splash = new frmSplash(m.link, mainWindow);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(splash, &frmSplash::programEnds, &app, ending);
    // Loaded from the event loop, so that an early end of the program reaches a running loop.
    QTimer::singleShot(0, splash, &frmSplash::load);

    const int status = QApplication::exec();
    // Windows the program ends with go before the link they use.
    delete splash.data();
    form1.reset();
    return status;
}
