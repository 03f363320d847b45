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
inline constexpr int ExitUsage = 2;  // bad usage or bad input, or output that cannot be written

QTextStream &out();
QTextStream &err();

// Standard error, after "tavikctl: ": every message of the program starts so, the module's own
// message texts included, so that a script's log tells whose they are.
QTextStream &messageLine();

// A refusal before anything was sent: why on standard error, and ExitUsage to end with.
int refuse(const QString &why);

// Reporter for the command line: messages go to standard error.
class CtlReporter : public Reporter {
public:
    void message(const QString &text) override;
};

// A bitmap loaded as the chooser's OK loads it; a refused file's message goes to standard error.
std::optional<BmpImage> loadBitmap(const QString &path);

// Whether the data of -o name goes to standard output: "-", or a name that stands for the very
// file standard output is (/dev/stdout, /proc/self/fd/1). A command's summary line then goes to
// standard error, so that it does not mix with the data.
bool isStandardOutput(const QString &name);

// The stream for a command's summary line: standard output, or standard error when the data
// goes to standard output.
QTextStream &summaryStream(bool dataOnStandardOutput);

// Writes bytes to the file name names, whole or not at all (writeFileWhole); a device or a FIFO
// is written in place, and standard output ("-", /dev/stdout) is written as standard output. On
// failure prints why on standard error, with the system's own reason, and gives false.
bool writeOutputFile(const QString &name, const QByteArray &bytes);

// Notes that output the command was asked for failed after the command had started (a wire
// trace that stopped being written); its message has been printed. The exit status will not be 0.
void outputFailed();

// Standard output flushed and checked at the end of a command: a command that succeeded but
// whose output could not be written (a full device, a closed pipe) fails with ExitUsage and a
// message, as does one whose output failed on the way (outputFailed). Gives the exit status to
// end with.
int finishOutput(int status);

// The exit status for how an exchange ended: a value refused before anything was sent is bad
// input, a module that answered wrongly or not at all is the module's failure.
int outcomeStatus(Outcome outcome);

} // namespace tavik
