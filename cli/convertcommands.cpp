#include "cli/convertcommands.h"

#include "cli/ctl.h"
#include "image/bmpimage.h"
#include "image/bmploader.h"
#include "image/convert.h"

#include <array>

namespace tavik {

namespace {

// The size modes an option names, with what each does to the picture.
struct SizeOption {
    const char *name;
    SizeMode mode;
    const char *help;
};

const std::array<SizeOption, 3> SizeOptions = {{
    {"fit", SizeMode::Fit,
     "scale the picture, up or down, to the largest size within W x H that keeps its aspect"},
    {"fill", SizeMode::Fill,
     "scale the picture, up or down, to the smallest size that covers W x H and keeps its "
     "aspect, then cut it to W x H around its middle"},
    {"stretch", SizeMode::Stretch, "scale the picture to W x H, its aspect not kept"},
}};

// The words of --dither.
struct DitherWord {
    const char *word;
    Dithering dithering;
};

const std::array<DitherWord, 3> DitherWords = {{
    {"none", Dithering::None},
    {"diffuse", Dithering::Diffuse},
    {"ordered", Dithering::Ordered},
}};

const SizeRule TargetRule{QSize(1, 1), QSize(int(MaxBmpWidth), int(MaxBmpRows))};

int convert(const CtlOptions &, const CommandLine &line)
{
    const QString picture = line.words().first();
    const QString output = line.value("o");
    // An empty name is no file: neither read nor written.
    if (picture.isEmpty() || output.isEmpty())
        return line.usage();

    const std::optional<ConvertSettings> settings = conversionSettings("convert", line);
    if (!settings)
        return ExitUsage;
    const ConvertResult result = convertFile(picture, *settings);
    if (!result.ok())
        return refuse(result.error);
    if (!writeOutputFile(output, result.file))
        return ExitUsage;
    summaryStream(isStandardOutput(output)) << attributeLine(result.image) << Qt::endl;
    return ExitOk;
}

} // namespace

OptionRow depthOption(bool required)
{
    return {.name = "depth",
            .value = "BITS",
            .help = "bits per pixel",
            .number = NumberRule::oneOf({1, 2, 4, 8}),
            .fallback = required ? QString() : QString::number(DefaultDepth),
            .required = required};
}

std::vector<OptionRow> conversionOptions()
{
    std::vector<OptionRow> options = {
        {.name = "palette",
         .value = "FILE.hex",
         .help = "--depth 4: the look-up table of this register file, instead of the one the "
                 "module starts with"}};
    for (const SizeOption &size : SizeOptions)
        options.push_back({.name = size.name,
                           .value = "WxH",
                           .help = QLatin1String(size.help),
                           .size = TargetRule,
                           .group = "size"});
    OptionRow dither{.name = "dither",
                     .value = "MODE",
                     .help = "how colours the module does not have are made up: none takes "
                             "the nearest colour; diffuse spreads each pixel's error over its "
                             "neighbours, for photographs; ordered lays a fixed pattern of the "
                             "nearest colours, for text and line art, whose edges stay put",
                     .alone = "diffuse",
                     .fallback = QStringLiteral("none")};
    for (const DitherWord &word : DitherWords)
        dither.choices.push_back(word.word);
    options.push_back(dither);
    return options;
}

std::optional<ConvertSettings> conversionSettings(const char *command, const CommandLine &line)
{
    ConvertSettings settings;
    settings.depth = int(*line.number("depth"));
    for (const SizeOption &size : SizeOptions) {
        if (line.isSet(size.name)) {
            settings.sizeMode = size.mode;
            settings.target = *line.size(size.name);
        }
    }
    for (const DitherWord &word : DitherWords) {
        if (line.value("dither") == QLatin1String(word.word))
            settings.dithering = word.dithering;
    }
    if (line.isSet("palette")) {
        // Only 4 bits per pixel stand for colours of the look-up table.
        if (settings.depth != 4) {
            messageLine() << command
                          << QStringLiteral(": --palette gives the colours of --depth 4; at %1 "
                                            "bits per pixel the colours are fixed")
                                 .arg(settings.depth)
                          << Qt::endl;
            return std::nullopt;
        }
        CtlReporter reporter;
        const std::optional<ColourTable> lut = readColourTable(line.value("palette"), reporter);
        if (!lut)
            return std::nullopt;
        settings.lut = *lut;
    }
    return settings;
}

CommandRow convertCommand()
{
    std::vector<OptionRow> options = {
        {.name = "o", .value = "OUT.bmp", .help = "the bitmap to write", .required = true},
        depthOption(true)};
    for (OptionRow &option : conversionOptions())
        options.push_back(std::move(option));
    return {.name = "convert",
            .words = "PICTURE",
            .summary = "write any picture as a bitmap the module takes",
            .description =
                "Converts any picture Qt's image readers take (PNG, JPEG, GIF, BMP and what the "
                "installed image-format plugins add) into an uncompressed bitmap the module can "
                "take, writes it to OUT whole or not at all, and prints its attribute line (on "
                "standard error when OUT is \"-\" or /dev/stdout). Without --fit, --fill or "
                "--stretch the picture keeps its size. At 1 bit a pixel is black or white, at 2 "
                "bits one of four greys, at 4 bits one of the sixteen colours of the look-up "
                "table, at 8 bits a colour of a fixed 3-3-2 palette. Needs no module.",
            .minWords = 1,
            .maxWords = 1,
            .options = options,
            .examples = {"tavikctl convert photo.jpg -o photo.bmp --depth 4 --fit 320x240 "
                         "--dither",
                         "tavikctl convert plan.png -o plan.bmp --depth 2 --fill 160x120 "
                         "--dither ordered"},
            .run = convert};
}

} // namespace tavik
