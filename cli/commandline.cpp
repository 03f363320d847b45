#include "cli/commandline.h"

#include "cli/ctl.h"
#include "cli/session.h"
#include "common/leadingnumber.h"
#include "link/protocol.h"
#include "link/rates.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <limits>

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

// Two names of the tables alike; a missing name is like none.
bool sameName(const char *a, const char *b)
{
    return a && b && std::strcmp(a, b) == 0;
}

bool isChoice(const OptionRow &option, const QString &word)
{
    return std::any_of(option.choices.begin(), option.choices.end(),
                       [&](const char *choice) { return word == QLatin1String(choice); });
}

// "none, diffuse or ordered"
QString choiceList(const OptionRow &option)
{
    QStringList words;
    for (const char *choice : option.choices)
        words << QLatin1String(choice);
    return listed(words);
}

// The refusal of a value typed for what: "upload: --mem takes a whole number from 0 to 16777215,
// not "1.5"".
void refuseValue(const QString &what, const QString &rule, const QString &text)
{
    messageLine() << what << " takes " << rule << ", not " << quotedValue(text) << Qt::endl;
}

// "--mem ADDRESS"; "--dither [MODE]" for an option that may stand without its value.
QString optionWithValue(const OptionRow &option)
{
    QString text = optionName(option);
    if (option.value)
        text += (option.alone ? QStringLiteral(" [%1]") : QStringLiteral(" %1"))
                    .arg(QLatin1String(option.value));
    return text;
}

// "  --mem ADDRESS   " and its text, the texts lined up after the longest name.
QString optionLines(const std::vector<OptionRow> &options)
{
    std::vector<std::pair<QString, QString>> rows;
    for (const OptionRow &option : options)
        rows.emplace_back(optionWithValue(option), optionHelp(option));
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

bool SizeRule::allows(const QSize &size) const
{
    return size.width() >= min.width() && size.width() <= max.width() &&
           size.height() >= min.height() && size.height() <= max.height() &&
           size.width() % widthStep == 0;
}

QString SizeRule::text() const
{
    const QString example = QStringLiteral("a width and a height such as 320x240");
    if (widthStep == 1 && min.width() == min.height() && max.width() == max.height())
        return QStringLiteral("%1, each from %2 to %3")
            .arg(example)
            .arg(min.width())
            .arg(max.width());
    return QStringLiteral("%1, the width %2 and the height from %3 to %4")
        .arg(example, widthText())
        .arg(min.height())
        .arg(max.height());
}

QString SizeRule::values() const
{
    if (widthStep == 1 && min.width() == min.height() && max.width() == max.height())
        return QStringLiteral("W and H from %1 to %2").arg(min.width()).arg(max.width());
    return QStringLiteral("W %1, H from %2 to %3")
        .arg(widthText())
        .arg(min.height())
        .arg(max.height());
}

QString SizeRule::widthText() const
{
    const QString range = QStringLiteral("from %1 to %2").arg(min.width()).arg(max.width());
    return widthStep == 1 ? range : QStringLiteral("a multiple of %1 %2").arg(widthStep).arg(range);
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
    refuseValue(what, rule.text(), text);
    return std::nullopt;
}

std::optional<QSize> readSize(const QString &what, const SizeRule &rule, const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[ \\t]*([0-9]+)[xX]([0-9]+)[ \\t]*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (match.hasMatch()) {
        const std::optional<qint64> width = exactWhole(match.capturedView(1));
        const std::optional<qint64> height = exactWhole(match.capturedView(2));
        const qint64 limit = std::numeric_limits<int>::max();
        if (width && height && *width <= limit && *height <= limit) {
            const QSize size{int(*width), int(*height)};
            if (rule.allows(size))
                return size;
        }
    }
    refuseValue(what, rule.text(), text);
    return std::nullopt;
}

QString numberForms()
{
    return QStringLiteral("A number is written in decimal, or in hexadecimal after 0x or &H "
                          "(0x1F, &H1F), and nothing else.");
}

QString optionName(const OptionRow &option)
{
    return option.longForm ? QStringLiteral("--") + QLatin1String(option.name)
                           : flagName(option.name);
}

QString optionHelp(const OptionRow &option)
{
    QString text = option.help;
    if (option.number)
        text += QStringLiteral(": ") + option.number->values();
    if (option.size)
        text += QStringLiteral(": ") + option.size->values();
    if (!option.choices.empty())
        text += QStringLiteral(": ") + choiceList(option);
    if (option.alone)
        text += QStringLiteral("; alone: %1").arg(QLatin1String(option.alone));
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
        const QString what = prefix + optionName(option);
        // A value read by its rule is kept; a refused one fails the whole line.
        const auto keep = [&](const auto &read, auto &values) {
            if (read)
                values[name] = *read;
            else
                ok = false;
        };
        if (option.number)
            keep(readNumber(what, *option.number, value), line.m_numbers);
        if (option.size)
            keep(readSize(what, *option.size, value), line.m_sizes);
        if (!option.choices.empty() && !isChoice(option, value)) {
            refuseValue(what, choiceList(option), value);
            ok = false;
        }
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

std::optional<QSize> CommandLine::size(const char *name) const
{
    const auto found = m_sizes.find(QLatin1String(name));
    if (found == m_sizes.end())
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
    // An option that stands in for others is shown with them.
    std::set<QString> shown;
    for (const OptionRow &option : command.options) {
        if (option.orElse)
            shown.insert(QLatin1String(option.orElse));
    }
    for (const OptionRow &option : command.options) {
        if (shown.count(QLatin1String(option.name)))
            continue;
        // Options of which only one may be given stand together: a group as "[A | B]", required
        // options and the one that may stand in for them as "(A B | C)".
        QStringList together;
        QString standIn;
        for (const OptionRow &other : command.options) {
            if (sameName(other.name, option.orElse))
                standIn = optionWithValue(other);
            if (sameName(other.group, option.group) || sameName(other.orElse, option.orElse)) {
                together << optionWithValue(other);
                shown.insert(QLatin1String(other.name));
            }
        }
        if (option.orElse)
            parts << QStringLiteral("(%1 | %2)").arg(together.join(u' '), standIn);
        else if (option.group)
            parts << u'[' + together.join(QStringLiteral(" | ")) + u']';
        else
            parts << (option.required ? optionWithValue(option)
                                      : u'[' + optionWithValue(option) + u']');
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

// args with the value of every option that stands without one written in: "--dither" followed by
// a word that is not one of its choices becomes "--dither=diffuse". Nothing after "--", which
// ends the options.
QStringList withValuesAlone(const CommandRow &command, QStringList args)
{
    for (qsizetype i = 0; i < args.size() && args.at(i) != QLatin1String("--"); ++i) {
        for (const OptionRow &option : command.options) {
            const QString name = QLatin1String(option.name);
            const QString &arg = args.at(i);
            if (!option.alone || (arg != u'-' + name && arg != QStringLiteral("--") + name))
                continue;
            if (i + 1 >= args.size() || !isChoice(option, args.at(i + 1)))
                args[i] = arg + u'=' + QLatin1String(option.alone);
        }
    }
    return args;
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
    if (!parser.parse(QStringList{QLatin1String(command.name)} + withValuesAlone(command, args))) {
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
    const auto refuse = [&](const QString &why) {
        messageLine() << command.name << ": " << why << Qt::endl;
        complete = false;
    };
    for (const OptionRow &option : command.options) {
        const bool standIn = option.orElse && line->isSet(option.orElse);
        if (option.required && !line->isSet(option.name) && !standIn)
            refuse(optionName(option) + QStringLiteral(" is missing"));
        if (standIn && line->isSet(option.name))
            refuse(QStringLiteral("%1 and %2 do not go together")
                       .arg(optionName(option), flagName(option.orElse)));
    }
    // Each pair of a group given together, told once.
    for (auto a = command.options.begin(); a != command.options.end(); ++a) {
        for (auto b = a + 1; b != command.options.end(); ++b) {
            if (sameName(a->group, b->group) && line->isSet(a->name) && line->isSet(b->name))
                refuse(QStringLiteral("%1 and %2 do not go together")
                           .arg(optionName(*a), optionName(*b)));
        }
    }
    const qsizetype words = line->words().size();
    if (!complete || words < command.minWords || words > command.maxWords)
        return usageError(command);
    return command.run(options, *line);
}

} // namespace tavik
