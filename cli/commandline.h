#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QCommandLineParser;

namespace tavik {

struct CommandRow;
struct CtlOptions;

// The values a number on the command line may take: a range, or only a few values.
struct NumberRule {
    qint64 min = 0;
    qint64 max = 0;
    std::vector<qint64> only{}; // when not empty, just these, in the order messages name them

    static NumberRule oneOf(std::vector<qint64> values);
    bool allows(qint64 value) const;
    // "a whole number from 0 to 255"; "0 or 1"; "19200, 115200, 9600, 38400 or 57600".
    QString text() const;
    // As help shows it: "0 to 255"; "0 or 1".
    QString values() const;
};

// The sizes a value "WxH" may give: a width and a height in decimal digits, each read by the
// exact-number rule ("0320x240" is 320 x 240), joined by an x, blanks or tabs around it all.
struct SizeRule {
    QSize min{1, 1};
    QSize max;
    int widthStep = 1; // the width a multiple of this

    bool allows(const QSize &size) const;
    // "a width and a height such as 320x240, each from 1 to 32767"; with a width step: "... such
    // as 320x240, the width a multiple of 8 from 8 to 2048 and the height from 1 to 65536".
    QString text() const;
    // As help shows it: "W and H from 1 to 32767"; "W a multiple of 8 from 8 to 2048, H from 1
    // to 65536".
    QString values() const;

private:
    QString widthText() const; // "from 1 to 32767"; "a multiple of 8 from 8 to 2048"
};

// How a number may be written, for help.
QString numberForms();

// A value the user typed, quoted for a message: whole up to 80 characters, else cut there with
// its length told, so that a runaway argument does not flood the terminal.
QString quotedValue(const QString &text);

// A number the user typed, read by the exact-number rule (common/leadingnumber.h) and held to its
// rule. Anything else is refused on standard error with a message naming what the number is for
// ("--address", "upload: --mem", "pos: the row Y"), its rule and the value, and gives nothing.
std::optional<qint64> readNumber(const QString &what, const NumberRule &rule, const QString &text);

// A size the user typed, "WxH", held to its rule. Anything else is refused on standard error with
// a message naming what the size is for ("put: --display"), its rule and the value, and gives
// nothing.
std::optional<QSize> readSize(const QString &what, const SizeRule &rule, const QString &text);

// One option: a flag, or an option with a value, which may be a number, a size or one of a few
// words.
struct OptionRow {
    const char *name;                    // "mem" for --mem; a single letter for -o
    const char *value = nullptr;         // the value's name in help, "ADDRESS"; none for a flag
    QString help{};                      // what it is, for help
    std::optional<NumberRule> number{};  // a number, and the values it may take
    std::optional<SizeRule> size{};      // a size "WxH", and the sizes it may give
    std::vector<const char *> choices{}; // when not empty, the words the value may be
    // With choices: the value of the option given without one ("--dither" is "--dither
    // diffuse"). A word after the option is its value only when it is one of the choices.
    const char *alone = nullptr;
    QString fallback{}; // the value when it is not given; empty: none
    bool required = false;
    // A required option that this other option may stand in for; the two do not go together
    // (show's --width and --height, or --from).
    const char *orElse = nullptr;
    // Options of one group do not go together ("--fit", "--fill" and "--stretch": "size").
    const char *group = nullptr;
    // A single letter written with two dashes all the same: put's "--x" and "--y", which name a
    // coordinate rather than stand short for a word.
    bool longForm = false;
};

// "--mem" or "-o".
QString optionName(const OptionRow &option);
// "the memory address it is stored from: 0 to 16777215; default 0"
QString optionHelp(const OptionRow &option);

// What a command was given: its words and its options, every number already held to its rule.
class CommandLine {
public:
    // The options of parser, which has parsed them; empty, with every refusal printed, when a
    // number is refused. context heads the messages ("upload", or empty for the global options).
    static std::optional<CommandLine> read(const QString &context,
                                           const std::vector<OptionRow> &options,
                                           const QCommandLineParser &parser);
    // Words taken as they stand, with no options.
    static CommandLine plain(const QStringList &words);

    const QStringList &words() const { return m_words; }
    bool isSet(const char *name) const { return m_set.count(QLatin1String(name)) != 0; }
    // The value given, or the option's fallback; empty when neither.
    QString value(const char *name) const;
    // A number option's value, given or fallen back on; empty when neither.
    std::optional<qint64> number(const char *name) const;
    // A size option's value, given or fallen back on; empty when neither.
    std::optional<QSize> size(const char *name) const;
    // The refusal of words the command does not take, as usageError. ExitUsage.
    int usage() const;

private:
    friend int runCommand(const CommandRow &, const CtlOptions &, const QStringList &);
    const CommandRow *m_command = nullptr;
    QStringList m_words;
    std::map<QString, QString> m_values;
    std::map<QString, qint64> m_numbers;
    std::map<QString, QSize> m_sizes;
    std::set<QString> m_set;
};

// A command of tavikctl: what it takes, its help, and what runs it. Each command's table is kept
// beside the function that runs it.
struct CommandRow {
    const char *name;
    const char *words;       // what follows the name besides the options: "FILE.bmp"
    const char *summary;     // one line for tavikctl --help
    const char *description; // the paragraph of tavikctl NAME --help
    int minWords = 0;        // how many words it takes
    int maxWords = 0;
    std::vector<OptionRow> options{};
    std::vector<const char *> examples{};
    bool module = false;     // talks to the module, so the global options apply to it
    bool plainWords = false; // words taken as they stand ("text -x"); a lone --help is help
    std::function<int(const CtlOptions &, const CommandLine &)> run{};
};

// The options before the command: --port, --baud, --address and --trace.
const std::vector<OptionRow> &globalOptions();

// "FILE.bmp [--mem ADDRESS] [--compressed] [--progress]"
QString synopsis(const CommandRow &command);

// The command's --help: usage, what it does, its options with their values and defaults, and
// examples.
QString commandHelp(const CommandRow &command);

// The refusal of words the command does not take: its usage line on standard error. ExitUsage.
int usageError(const CommandRow &command);

// Reads args (the words after the command's name) by the command's table and runs it; --help
// prints its help instead. The exit status.
int runCommand(const CommandRow &command, const CtlOptions &options, const QStringList &args);

} // namespace tavik
