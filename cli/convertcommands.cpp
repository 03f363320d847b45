#include "cli/convertcommands.h"

#include "cli/ctl.h"
#include "image/bmploader.h"
#include "image/convert.h"

#include <QRegularExpression>
#include <optional>

namespace tavik {

namespace {

constexpr int MaxFitSide = 32767;

int refuse(const QString &why)
{
    messageLine() << "convert: " << why << Qt::endl;
    return ExitUsage;
}

// "320x240": a width and a height of 1 to MaxFitSide pixels in decimal digits, blanks around.
std::optional<QSize> fitSize(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[ \\t]*([0-9]{1,5})[xX]([0-9]{1,5})[ \\t]*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() < 1 || size.height() < 1 || size.width() > MaxFitSide ||
        size.height() > MaxFitSide)
        return std::nullopt;
    return size;
}

int convert(const CtlOptions &, const CommandLine &line)
{
    const QString picture = line.words().first();
    const QString output = line.value("o");
    // An empty name is no file: neither read nor written.
    if (picture.isEmpty() || output.isEmpty())
        return line.usage();

    ConvertSettings settings;
    settings.depth = int(*line.number("depth"));
    if (line.isSet("fit")) {
        const std::optional<QSize> size = fitSize(line.value("fit"));
        if (!size)
            return refuse(QStringLiteral("--fit takes a width and a height of 1 to %1 pixels, "
                                         "such as 320x240, not %2")
                              .arg(MaxFitSide)
                              .arg(quotedValue(line.value("fit"))));
        settings.fit = *size;
    }
    settings.dither = line.isSet("dither");
    if (line.isSet("palette")) {
        // Only 4 bits per pixel stand for colours of the look-up table.
        if (settings.depth != 4)
            return refuse(QStringLiteral("--palette gives the colours of --depth 4; at %1 bits "
                                         "per pixel the colours are fixed")
                              .arg(settings.depth));
        CtlReporter reporter;
        const std::optional<ColourTable> lut = readColourTable(line.value("palette"), reporter);
        if (!lut)
            return ExitUsage;
        settings.lut = *lut;
    }

    const ConvertResult result = convertFile(picture, settings);
    if (!result.ok()) {
        messageLine() << result.error << Qt::endl;
        return ExitUsage;
    }
    if (!writeOutputFile(output, result.file))
        return ExitUsage;
    summaryStream(isStandardOutput(output)) << attributeLine(result.image) << Qt::endl;
    return ExitOk;
}

} // namespace

CommandRow convertCommand()
{
    return {.name = "convert",
            .words = "PICTURE",
            .summary = "write any picture as a bitmap the module takes",
            .description =
                "Converts any picture Qt's image readers take (PNG, JPEG, GIF, BMP and what the "
                "installed image-format plugins add) into an uncompressed bitmap the module can "
                "take, writes it to OUT whole or not at all, and prints its attribute line (on "
                "standard error when OUT is \"-\" or /dev/stdout). At 1 bit a pixel is black or "
                "white, at 2 bits one of four greys, at 4 bits one of the sixteen colours of the "
                "look-up table, at 8 bits a colour of a fixed 3-3-2 palette. Needs no module.",
            .minWords = 1,
            .maxWords = 1,
            .options =
                {{.name = "o", .value = "OUT.bmp", .help = "the bitmap to write", .required = true},
                 {.name = "depth",
                  .value = "BITS",
                  .help = "bits per pixel",
                  .number = NumberRule::oneOf({1, 2, 4, 8}),
                  .required = true},
                 {.name = "palette",
                  .value = "FILE.hex",
                  .help = "--depth 4: the look-up table of this register file, instead "
                          "of the one the module starts with"},
                 {.name = "fit",
                  .value = "WxH",
                  .help = QStringLiteral("scale the picture, up or down, to the largest "
                                         "size within W x H that keeps its aspect; W and "
                                         "H from 1 to %1")
                              .arg(MaxFitSide)},
                 {.name = "dither",
                  .help = "spread each pixel's error over its neighbours instead of "
                          "taking the nearest colour"}},
            .examples = {"tavikctl convert photo.jpg -o photo.bmp --depth 4 --fit 320x240 "
                         "--dither"},
            .run = convert};
}

} // namespace tavik
