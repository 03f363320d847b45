#include "app/windowtrace.h"

#include "common/filenames.h"
#include "kit/widgetreporter.h"
#include "link/link.h"
#include "link/wiretrace.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <memory>

namespace tavik {

namespace {

// A message box over the window the user works in; standard error while no window is up.
void tell(const QString &text)
{
    QWidget *over = QApplication::activeWindow();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!over && window->isVisible())
            over = window;
    }
    if (over)
        showMessageBox(over, text);
    else
        std::fprintf(stderr, "tavik: %s\n", qPrintable(text));
}

} // namespace

void traceFromEnvironment(Link &link)
{
    const QByteArray name = qgetenv("TAVIK_TRACE");
    if (name.isEmpty())
        return;
    // A FIFO's reader that goes away makes a failed write of the trace, not the program's end.
    std::signal(SIGPIPE, SIG_IGN);
    const QString path = decodeFileName(name);
    QString reason;
    std::unique_ptr<WireTrace> trace = WireTrace::appendTo(path, &reason);
    if (!trace) {
        std::fprintf(stderr, "tavik: cannot open the trace file %s: %s\n", name.constData(),
                     qPrintable(reason));
        return;
    }
    trace->onWriteFailure([&link, path](const QString &why) {
        const QString text =
            QStringLiteral("The wire trace cannot be written to %1: %2. The utility goes on "
                           "without it.")
                .arg(QDir::toNativeSeparators(path), why);
        // Once the step that wrote the line lets events run; the trace goes with it.
        QTimer::singleShot(0, &link, [&link, text] {
            link.setTrace(nullptr);
            tell(text);
        });
    });
    link.setTrace(std::move(trace));
}

} // namespace tavik
