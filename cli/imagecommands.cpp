#include "cli/imagecommands.h"

#include "cli/ctl.h"
#include "image/bmploader.h"
#include "image/compressor.h"

#include <optional>

namespace tavik {

namespace {

int info(const CtlOptions &, const CommandLine &line)
{
    const std::optional<BmpImage> image = loadBitmap(line.words().first());
    if (!image)
        return ExitUsage;

    out() << attributeLine(*image) << '\n'
          << "RowBytes: " << image->RowBytes << '\n'
          << "Stride: " << image->Stride << '\n'
          << "Flattened: " << qint64(image->Height) * image->RowBytes << Qt::endl;
    return ExitOk;
}

int compress(const CtlOptions &, const CommandLine &line)
{
    const QString input = line.words().first();
    const bool toFile = line.isSet("o");
    const QString output = line.value("o");
    // An empty name is no file: neither read nor written.
    if (input.isEmpty() || (toFile && output.isEmpty()))
        return line.usage();

    const std::optional<BmpImage> image = loadBitmap(input);
    if (!image)
        return ExitUsage;
    const QByteArray stream = compressStream(flatten(*image));

    if (toFile && !writeOutputFile(output, stream))
        return ExitUsage;
    summaryStream(toFile && isStandardOutput(output))
        << compressedSizeLine(static_cast<qint32>(stream.size())) << Qt::endl;
    return ExitOk;
}

} // namespace

CommandRow infoCommand()
{
    return {.name = "info",
            .words = "FILE.bmp",
            .summary = "the attribute line, RowBytes, Stride and flattened size",
            .description = "Loads the bitmap as the bitmap chooser's OK does and prints the "
                           "attribute line the main window would show, then RowBytes, Stride and "
                           "the size of the flattened image. Needs no module.",
            .minWords = 1,
            .maxWords = 1,
            .examples = {"tavikctl info photo.bmp"},
            .run = info};
}

CommandRow compressCommand()
{
    return {
        .name = "compress",
        .words = "FILE.bmp",
        .summary = "the compressed size; the stream to OUT",
        .description = "Compresses the bitmap as \"Compress Data\" does and prints the "
                       "compressed size (\" N Bytes\"). With -o the compressed stream itself "
                       "is written to OUT, whole or not at all; OUT may be \"-\" or a device "
                       "such as /dev/stdout, and the size line then goes to standard error. "
                       "Needs no module.",
        .minWords = 1,
        .maxWords = 1,
        .options = {{.name = "o", .value = "OUT", .help = "write the compressed stream to OUT"}},
        .examples = {"tavikctl compress photo.bmp -o photo.rle",
                     "tavikctl compress photo.bmp -o - | xxd | head"},
        .run = compress};
}

} // namespace tavik
