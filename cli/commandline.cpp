#include "cli/commandline.h"

#include "cli/ctl.h"
#include "cli/session.h"
#include "common/leadingnumber.h"
#include "link/protocol.h"
#include "link/rates.h"

#include <QCommandLineParser>
#include <algorithm>
#include <cstring>

namespace tavik {

namespace {

// A value longer than this is cut in messages.
constexpr qsizetype MaxQuoted = 80;
// Help is wrapped to lines of this many characters.
constexpr qsizetype HelpWidth = 80;

// text wrapped at blanks to lines of at most HelpWidth characters (a longer word stands alone),
// each line after the first indented by indent blanks; paragraphs kept.
QString wrapped(const QString &text, qsizetype indent = 0, qsizetype first = 0)
{
    QStringList lines;
    QString line;
    qsizetype used = first;
    for (const QString &paragraph : text.split(u'\n')) {
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && used + line.size() + 1 + word.size() > HelpWidth) {
                lines << line;
                line.clear();
                used = indent;
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines << line;
        line.clear();
        used = indent;
    }
    return lines.join(u'\n' + QString(indent, u' '));
}

// "a, b or c"
QString listed(const QStringList &items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           items.last();
}

QString flagName(const char *name)
{
    return QLatin1String(std::strlen(name) == 1 ? "-" : "--") + QLatin1String(name);
}

// "  --mem ADDRESS   " and its text, the texts lined up after the longest name.
QString optionLines(const std::vector<OptionRow> &options)
{
    std::vector<std::pair<QString, QString>> rows;
    for (const OptionRow &option : options) {
        QString name = optionName(option);
        if (option.value)
            name += u' ' + QLatin1String(option.value);
        rows.emplace_back(name, optionHelp(option));
    }
    rows.emplace_back(QStringLiteral("-h, --help"), QStringLiteral("this help"));
    qsizetype width = 0;
    for (const auto &row : rows)
        width = std::max(width, row.first.size());
    QString text;
    for (const auto &[name, help] : rows)
        text += QStringLiteral("  %1  %2\n")
                    .arg(name, -int(width))
                    .arg(wrapped(help, width + 4, width + 4));
    return text;
}

QString globalSynopsis()
{
    QStringList parts;
    for (const OptionRow &option : globalOptions())
        parts << QStringLiteral("[%1 %2]").arg(optionName(option), QLatin1String(option.value));
    return parts.join(u' ');
}

QString usageLine(const CommandRow &command)
{
    QString line = QStringLiteral("tavikctl ");
    if (command.module)
        line += globalSynopsis() + u' ';
    return line + QLatin1String(command.name) + u' ' + synopsis(command);
}

} // namespace

NumberRule NumberRule::oneOf(std::vector<qint64> values)
{
    NumberRule rule;
    rule.only = std::move(values);
    return rule;
}

bool NumberRule::allows(qint64 value) const
{
    if (!only.empty())
        return std::find(only.begin(), only.end(), value) != only.end();
    return value >= min && value <= max;
}

QString NumberRule::values() const
{
    if (only.empty())
        return QStringLiteral("%1 to %2").arg(min).arg(max);
    QStringList items;
    for (const qint64 value : only)
        items << QString::number(value);
    return listed(items);
}

QString NumberRule::text() const
{
    if (only.empty())
        return QStringLiteral("a whole number from %1 to %2").arg(min).arg(max);
    return values();
}

QString quotedValue(const QString &text)
{
    if (text.size() <= MaxQuoted)
        return u'"' + text + u'"';
    // Not between the two halves of a character outside the basic plane.
    const qsizetype cut = text.at(MaxQuoted - 1).isHighSurrogate() ? MaxQuoted - 1 : MaxQuoted;
    return QStringLiteral("\"%1...\" (%2 characters)").arg(text.left(cut)).arg(text.size());
}

std::optional<qint64> readNumber(const QString &what, const NumberRule &rule, const QString &text)
{
    const std::optional<qint64> value = exactWhole(text);
    if (value && rule.allows(*value))
        return value;
    messageLine() << what << " takes " << rule.text() << ", not " << quotedValue(text) << Qt::endl;
    return std::nullopt;
}

QString numberForms()
{
    return QStringLiteral("A number is written in decimal, or in hexadecimal after 0x or &H "
                          "(0x1F, &H1F), and nothing else.");
}

QString optionName(const OptionRow &option)
{
    return flagName(option.name);
}

QString optionHelp(const OptionRow &option)
{
    QString text = option.help;
    if (option.number)
        text += QStringLiteral(": ") + option.number->values();
    if (!option.fallback.isEmpty())
        text += QStringLiteral("; default %1").arg(option.fallback);
    return text;
}

std::optional<CommandLine> CommandLine::read(const QString &context,
                                             const std::vector<OptionRow> &options,
                                             const QCommandLineParser &parser)
{
    CommandLine line;
    line.m_words = parser.positionalArguments();
    const QString prefix = context.isEmpty() ? QString() : context + QStringLiteral(": ");
    bool ok = true;
    for (const OptionRow &option : options) {
        const QString name = QLatin1String(option.name);
        const bool set = parser.isSet(name);
        if (set)
            line.m_set.insert(name);
        if (!option.value || (!set && option.fallback.isEmpty()))
            continue;
        const QString value = set ? parser.value(name) : option.fallback;
        line.m_values[name] = value;
        if (!option.number)
            continue;
        const std::optional<qint64> number =
            readNumber(prefix + optionName(option), *option.number, value);
        if (number)
            line.m_numbers[name] = *number;
        else
            ok = false;
    }
    if (!ok)
        return std::nullopt;
    return line;
}

CommandLine CommandLine::plain(const QStringList &words)
{
    CommandLine line;
    line.m_words = words;
    return line;
}

QString CommandLine::value(const char *name) const
{
    const auto found = m_values.find(QLatin1String(name));
    return found == m_values.end() ? QString() : found->second;
}

std::optional<qint64> CommandLine::number(const char *name) const
{
    const auto found = m_numbers.find(QLatin1String(name));
    if (found == m_numbers.end())
        return std::nullopt;
    return found->second;
}

int CommandLine::usage() const
{
    return m_command ? usageError(*m_command) : ExitUsage;
}

const std::vector<OptionRow> &globalOptions()
{
    static const std::vector<OptionRow> options = [] {
        std::vector<qint64> rates(SearchRates.begin(), SearchRates.end());
        return std::vector<OptionRow>{
            {.name = "port",
             .value = "PORT",
             .help = "COM1..COM4 or a device path",
             .fallback = QStringLiteral("COM1")},
            {.name = "baud",
             .value = "RATE",
             .help = "the line speed; without it a command that talks to the module first "
                     "searches for it",
             .number = NumberRule::oneOf(rates)},
            {.name = "address",
             .value = "N",
             .help = "the module address",
             .number = NumberRule{0, MaxModuleAddress},
             .fallback = QStringLiteral("0")},
            {.name = "trace",
             .value = "FILE",
             .help = "append every byte on the serial line, decoded and timed, to FILE"},
        };
    }();
    return options;
}

QString synopsis(const CommandRow &command)
{
    QStringList parts;
    if (*command.words)
        parts << QLatin1String(command.words);
    for (const OptionRow &option : command.options) {
        QString part = optionName(option);
        if (option.value)
            part += u' ' + QLatin1String(option.value);
        parts << (option.required ? part : u'[' + part + u']');
    }
    return parts.join(u' ');
}

QString commandHelp(const CommandRow &command)
{
    QString text = QStringLiteral("Usage: ") + wrapped(usageLine(command), 4, 7) +
                   QStringLiteral("\n\n") + wrapped(QString::fromUtf8(command.description)) +
                   QStringLiteral("\n\nOptions:\n") + optionLines(command.options);
    const bool numbers = std::any_of(command.options.begin(), command.options.end(),
                                     [](const OptionRow &option) { return option.number; });
    if (numbers || command.module)
        text += QStringLiteral("\n") + wrapped(numberForms()) + QStringLiteral("\n");
    if (command.module)
        text += QStringLiteral("The global options (tavikctl --help) come before the command.\n");
    text += command.examples.size() > 1 ? QStringLiteral("\nExamples:\n")
                                        : QStringLiteral("\nExample:\n");
    for (const char *example : command.examples)
        text += QStringLiteral("  ") + QLatin1String(example) + u'\n';
    return text;
}

int usageError(const CommandRow &command)
{
    messageLine() << "usage: " << usageLine(command) << " (tavikctl " << command.name
                  << " --help tells more)" << Qt::endl;
    return ExitUsage;
}

namespace {

bool isHelp(const QString &word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h");
}

// The words and options of args by the command's table; empty, with the refusal printed, when
// they do not parse or a number is refused. help tells whether help was asked for instead.
std::optional<CommandLine> parseCommand(const CommandRow &command, const QStringList &args,
                                        bool *help)
{
    if (command.plainWords) {
        *help = args.size() == 1 && isHelp(args.first());
        return CommandLine::plain(args);
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(helpOption);
    for (const OptionRow &option : command.options) {
        QCommandLineOption parsed(QLatin1String(option.name));
        if (option.value)
            parsed.setValueName(QLatin1String(option.value));
        parser.addOption(parsed);
    }
    if (!parser.parse(QStringList{QLatin1String(command.name)} + args)) {
        messageLine() << command.name << ": " << parser.errorText() << Qt::endl;
        usageError(command);
        return std::nullopt;
    }
    *help = parser.isSet(helpOption);
    if (*help)
        return CommandLine();
    return CommandLine::read(QLatin1String(command.name), command.options, parser);
}

} // namespace

int runCommand(const CommandRow &command, const CtlOptions &options, const QStringList &args)
{
    bool help = false;
    std::optional<CommandLine> line = parseCommand(command, args, &help);
    if (help) {
        out() << commandHelp(command);
        return ExitOk;
    }
    if (!line)
        return ExitUsage;
    line->m_command = &command;
    bool complete = true;
    for (const OptionRow &option : command.options) {
        if (option.required && !line->isSet(option.name)) {
            messageLine() << command.name << ": " << optionName(option) << " is missing"
                          << Qt::endl;
            complete = false;
        }
    }
    const qsizetype words = line->words().size();
    if (!complete || words < command.minWords || words > command.maxWords)
        return usageError(command);
    return command.run(options, *line);
}

} // namespace tavik
