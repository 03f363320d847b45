#include "app/form1.h"
#include "app/module1.h"
#include "app/windowtrace.h"
#include "common/imagewarnings.h"
#include "kit/uifonts.h"
#include "link/qtserialcontrol.h"
#include "startup/frmsplash.h"
#include "tavikversion.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace tavik;

int main(int argc, char *argv[])
{
    // Answered before the application starts, so it works where there is no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tavik %s\n", Version);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavik"));
    QApplication::setFont(defaultFont());
    silenceHarmlessImageWarnings();
    // The program ends when the main window closes, and only then (or when the splash is closed
    // from outside before the main window was ever shown).
    QApplication::setQuitOnLastWindowClosed(false);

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
