#pragma once

#include "common/reporter.h"
#include "image/bmpimage.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace tavik {

// Exit statuses of tavikctl.
inline constexpr int ExitOk = 0;
inline constexpr int ExitModule = 1; // the module answered wrongly or not at all
inline constexpr int ExitUsage = 2;  // bad usage or bad input

QTextStream &out();
QTextStream &err();

// Reporter for the command line: messages go to standard error.
class CtlReporter : public Reporter {
public:
    void message(const QString &text) override;
};

// A bitmap loaded as the chooser's OK loads it; a refused file's message goes to standard error.
std::optional<BmpImage> loadBitmap(const QString &path);

// Writes bytes to the file name names, whole or not at all (writeFileWhole); a device or a FIFO
// (/dev/stdout) is written in place. On failure prints why on standard error, with the system's
// own reason, and gives false.
bool writeOutputFile(const QString &name, const QByteArray &bytes);

// Standard output flushed and checked at the end of a command: a command that succeeded but
// whose output could not be written (a full device, a closed pipe) fails with ExitUsage and a
// message. Gives the exit status to end with.
int finishOutput(int status);

// The exit status for how an exchange ended: a value refused before anything was sent is bad
// input, a module that answered wrongly or not at all is the module's failure.
int outcomeStatus(Outcome outcome);

} // namespace tavik
