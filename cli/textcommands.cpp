#include "cli/textcommands.h"

#include "cli/ctl.h"
#include "cli/session.h"
#include "common/systemreason.h"
#include "text/textencoder.h"
#include "text/textexchange.h"

#include <QStringDecoder>
#include <cerrno>
#include <optional>
#include <unistd.h>

namespace tavik {

namespace {

// Standard input is read in pieces of this size.
constexpr qsizetype ReadPiece = 65536;

// Standard input to its end, decoded as UTF-8; empty with a message when it cannot be read
// (closed, a directory) or is not UTF-8. Read by its descriptor, so that a failure is seen and
// not taken for an empty text.
std::optional<QString> standardInput()
{
    QByteArray bytes;
    for (;;) {
        const qsizetype size = bytes.size();
        bytes.resize(size + ReadPiece);
        const ssize_t n = ::read(STDIN_FILENO, bytes.data() + size, size_t(ReadPiece));
        if (n < 0 && errno == EINTR) {
            bytes.resize(size);
            continue;
        }
        if (n < 0) {
            messageLine() << "text: standard input cannot be read: " << systemReason(errno)
                          << Qt::endl;
            return std::nullopt;
        }
        bytes.resize(size + n);
        if (n == 0)
            break;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        messageLine() << "text: standard input is not UTF-8 text" << Qt::endl;
        return std::nullopt;
    }
    return text;
}

int text(const CtlOptions &options, const CommandLine &line)
{
    QString text = line.words().first();
    if (text == QLatin1String("-")) {
        const auto input = standardInput();
        if (!input)
            return ExitUsage;
        text = *input;
    }
    const EncodedText encoded = encodeText(text);
    if (!encoded.ok())
        return refuse(encoded.refusal);
    return withExchange(options,
                        [&](Link &link, Reporter &report) { return sendtext(link, text, report); });
}

int charset(const CtlOptions &options, const CommandLine &)
{
    return withExchange(options, displaycharset);
}

int clear(const CtlOptions &options, const CommandLine &)
{
    return withExchange(options, cleardisplay);
}

int attr(const CtlOptions &options, const CommandLine &line)
{
    const TextAttribute attribute{int(*line.number("size")), int(*line.number("fg")),
                                  int(*line.number("bg"))};
    return withExchange(options,
                        [&](Link &link, Reporter &r) { return setattribute(link, attribute, r); });
}

const NumberRule ColumnRule{0, MaxTextColumn};
const NumberRule RowRule{0, MaxTextRow};

int pos(const CtlOptions &options, const CommandLine &line)
{
    const auto x = readNumber(QStringLiteral("pos: the column X"), ColumnRule, line.words().at(0));
    const auto y = readNumber(QStringLiteral("pos: the row Y"), RowRule, line.words().at(1));
    if (!x || !y)
        return ExitUsage;
    return withExchange(
        options, [&](Link &link, Reporter &r) { return setposition(link, int(*x), int(*y), r); });
}

} // namespace

CommandRow textCommand()
{
    return {.name = "text",
            .words = "TEXT|-",
            .summary = "write the text (- for UTF-8 standard input)",
            .description =
                "Writes TEXT, or standard input read as UTF-8 to its end, in character mode as "
                "\"Send Text\" does: in code page 1252, each line break as the codes 13 10. A "
                "character outside code page 1252 is refused with its line and column, and "
                "standard input that cannot be read (closed, a directory) is refused, before "
                "anything is sent. TEXT is taken as it stands, even when it starts with a dash; a "
                "text that is just --help goes through standard input.",
            .minWords = 1,
            .maxWords = 1,
            .examples = {"tavikctl text 'Hello'", "printf 'Line 1\\nLine 2' | tavikctl text -"},
            .module = true,
            .plainWords = true,
            .run = text};
}

CommandRow charsetCommand()
{
    return {.name = "charset",
            .words = "",
            .summary = "write the character set, codes 30..255",
            .description = "Writes the module's character set, the codes 30 to 255, as "
                           "\"Display Character Set\" does.",
            .examples = {"tavikctl charset"},
            .module = true,
            .run = charset};
}

CommandRow clearCommand()
{
    return {.name = "clear",
            .words = "",
            .summary = "clear the display",
            .description = "Clears the display, as \"Clear Display\" does.",
            .examples = {"tavikctl clear"},
            .module = true,
            .run = clear};
}

CommandRow attrCommand()
{
    return {.name = "attr",
            .words = "",
            .summary = "set the character attribute",
            .description = "Sets the attribute of the characters written next, as "
                           "\"Set Attribute\" does. What is left out takes the character "
                           "window's opening value.",
            .options = {{.name = "size",
                         .value = "N",
                         .help = "the character size, 0 for 8x8 and 1 for 8x16",
                         .number = NumberRule{0, MaxTextSize},
                         .fallback = QString::number(TextAttribute().size)},
                        {.name = "fg",
                         .value = "N",
                         .help = "the foreground colour, an entry of the look-up table",
                         .number = NumberRule{0, MaxTextColour},
                         .fallback = QString::number(TextAttribute().foreground)},
                        {.name = "bg",
                         .value = "N",
                         .help = "the background colour, an entry of the look-up table",
                         .number = NumberRule{0, MaxTextColour},
                         .fallback = QString::number(TextAttribute().background)}},
            .examples = {"tavikctl attr --size 1 --fg 14 --bg 0x1"},
            .module = true,
            .run = attr};
}

CommandRow posCommand()
{
    return {.name = "pos",
            .words = "X Y",
            .summary = "the writing position, column 0..80, row 0..60",
            .description = "Sets the writing position, as \"Set X/Y Position\" does: the column "
                           "X from 0 to 80 and the row Y from 0 to 60, in 8x8 cells from the top "
                           "left.",
            .minWords = 2,
            .maxWords = 2,
            .examples = {"tavikctl pos 10 0x1E"},
            .module = true,
            .plainWords = true,
            .run = pos};
}

} // namespace tavik
