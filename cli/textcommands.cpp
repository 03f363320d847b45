#include "cli/textcommands.h"

#include "cli/ctl.h"
#include "cli/session.h"
#include "text/textencoder.h"
#include "text/textexchange.h"

#include <QCommandLineParser>
#include <QFile>
#include <QStringDecoder>
#include <functional>
#include <optional>

namespace tavik {

namespace {

constexpr const char *Options = "tavikctl [--port PORT] [--baud RATE] [--address TEXT] ";

int usage(const char *rest)
{
    err() << "usage: " << Options << rest << Qt::endl;
    return ExitUsage;
}

// A whole number in decimal digits, an optional sign before them; the range is the exchange's to
// check.
std::optional<int> wholeNumber(const QString &command, const QString &what, const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok)
        return value;
    err() << "tavikctl " << command << ": " << what << " takes a whole number, not \"" << text
          << "\"" << Qt::endl;
    return std::nullopt;
}

// The session every command opens once its values have passed: the search when no --baud was
// given, then the exchange.
int run(const CtlOptions &options, const std::function<Outcome(Link &, Reporter &)> &exchange)
{
    return withModule(options, [&](CtlSession &session) {
        return outcomeStatus(exchange(session.link(), session.reporter));
    });
}

// Standard input, decoded as UTF-8; empty with a message when it is not UTF-8.
std::optional<QString> standardInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        err() << "tavikctl text: standard input cannot be read" << Qt::endl;
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(in.readAll());
    if (utf8.hasError()) {
        err() << "tavikctl text: standard input is not UTF-8 text" << Qt::endl;
        return std::nullopt;
    }
    return text;
}

} // namespace

int ctlText(const CtlOptions &options, const QStringList &args)
{
    if (args.size() != 1)
        return usage("text TEXT | text -");
    QString text = args.first();
    if (text == QLatin1String("-")) {
        const auto input = standardInput();
        if (!input)
            return ExitUsage;
        text = *input;
    }
    const EncodedText encoded = encodeText(text);
    if (!encoded.ok()) {
        err() << encoded.refusal << Qt::endl;
        return ExitUsage;
    }
    return run(options, [&](Link &link, Reporter &report) { return sendtext(link, text, report); });
}

int ctlCharset(const CtlOptions &options, const QStringList &args)
{
    if (!args.isEmpty())
        return usage("charset");
    return run(options, displaycharset);
}

int ctlClear(const CtlOptions &options, const QStringList &args)
{
    if (!args.isEmpty())
        return usage("clear");
    return run(options, cleardisplay);
}

int ctlAttr(const CtlOptions &options, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("N"),
                                  QStringLiteral("0"));
    const QCommandLineOption fg(QStringLiteral("fg"), QString(), QStringLiteral("N"),
                                QString::number(MaxTextColour));
    const QCommandLineOption bg(QStringLiteral("bg"), QString(), QStringLiteral("N"),
                                QStringLiteral("0"));
    parser.addOptions({size, fg, bg});
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(QStringList{QStringLiteral("attr")} + args)) {
        err() << "tavikctl attr: " << parser.errorText() << Qt::endl;
        return ExitUsage;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage("attr [--size 0|1] [--fg 0..15] [--bg 0..15]");

    const QString command = QStringLiteral("attr");
    const auto s = wholeNumber(command, QStringLiteral("--size"), parser.value(size));
    const auto f = wholeNumber(command, QStringLiteral("--fg"), parser.value(fg));
    const auto b = wholeNumber(command, QStringLiteral("--bg"), parser.value(bg));
    if (!s || !f || !b)
        return ExitUsage;
    const TextAttribute attribute{*s, *f, *b};
    CtlReporter report;
    if (!checkAttribute(attribute, report))
        return ExitUsage;
    return run(options, [&](Link &link, Reporter &r) { return setattribute(link, attribute, r); });
}

int ctlPos(const CtlOptions &options, const QStringList &args)
{
    if (args.size() != 2)
        return usage("pos X Y");
    const QString command = QStringLiteral("pos");
    const auto x = wholeNumber(command, QStringLiteral("X"), args.at(0));
    const auto y = wholeNumber(command, QStringLiteral("Y"), args.at(1));
    if (!x || !y)
        return ExitUsage;
    CtlReporter report;
    if (!checkPosition(*x, *y, report))
        return ExitUsage;
    return run(options, [&](Link &link, Reporter &r) { return setposition(link, *x, *y, r); });
}

} // namespace tavik
