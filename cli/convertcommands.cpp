#include "cli/convertcommands.h"

#include "cli/ctl.h"
#include "image/bmploader.h"
#include "image/convert.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <optional>

namespace tavik {

namespace {

constexpr int MaxFitSide = 32767;

int usage()
{
    err() << "usage: tavikctl convert PICTURE -o OUT.bmp --depth 1|2|4|8 [--palette FILE.hex] "
             "[--fit WxH] [--dither]"
          << Qt::endl;
    return ExitUsage;
}

int refuse(const QString &why)
{
    err() << "tavikctl convert: " << why << Qt::endl;
    return ExitUsage;
}

// "320x240": a width and a height of 1 to MaxFitSide pixels.
std::optional<QSize> fitSize(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,5})[xX]([0-9]{1,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() < 1 || size.height() < 1 || size.width() > MaxFitSide ||
        size.height() > MaxFitSide)
        return std::nullopt;
    return size;
}

} // namespace

int ctlConvert(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption output(QStringLiteral("o"), QString(), QStringLiteral("OUT"));
    const QCommandLineOption depth(QStringLiteral("depth"), QString(), QStringLiteral("BITS"));
    const QCommandLineOption palette(QStringLiteral("palette"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption fit(QStringLiteral("fit"), QString(), QStringLiteral("WxH"));
    const QCommandLineOption dither(QStringLiteral("dither"));
    parser.addOptions({output, depth, palette, fit, dither});
    if (!parser.parse(QStringList{QStringLiteral("convert")} + args))
        return refuse(parser.errorText());
    const QStringList pictures = parser.positionalArguments();
    // An empty name is no file: neither read nor written.
    if (pictures.size() != 1 || pictures.first().isEmpty() || parser.value(output).isEmpty() ||
        !parser.isSet(depth))
        return usage();

    ConvertSettings settings;
    const QString bits = parser.value(depth);
    if (bits != QLatin1String("1") && bits != QLatin1String("2") && bits != QLatin1String("4") &&
        bits != QLatin1String("8"))
        return refuse(
            QStringLiteral("--depth takes 1, 2, 4 or 8 bits per pixel, not \"%1\"").arg(bits));
    settings.depth = bits.toInt();
    if (parser.isSet(fit)) {
        const std::optional<QSize> size = fitSize(parser.value(fit));
        if (!size)
            return refuse(QStringLiteral("--fit takes a width and a height of 1 to %1 pixels, "
                                         "such as 320x240, not \"%2\"")
                              .arg(MaxFitSide)
                              .arg(parser.value(fit)));
        settings.fit = *size;
    }
    settings.dither = parser.isSet(dither);
    if (parser.isSet(palette)) {
        // Only 4 bits per pixel stand for colours of the look-up table.
        if (settings.depth != 4)
            return refuse(QStringLiteral("--palette gives the colours of --depth 4; at %1 bits "
                                         "per pixel the colours are fixed")
                              .arg(settings.depth));
        CtlReporter reporter;
        const std::optional<ColourTable> lut = readColourTable(parser.value(palette), reporter);
        if (!lut)
            return ExitUsage;
        settings.lut = *lut;
    }

    const ConvertResult result = convertFile(pictures.first(), settings);
    if (!result.ok()) {
        err() << result.error << Qt::endl;
        return ExitUsage;
    }
    if (!writeOutputFile(parser.value(output), result.file))
        return ExitUsage;
    out() << attributeLine(result.image) << Qt::endl;
    return ExitOk;
}

} // namespace tavik
