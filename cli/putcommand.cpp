#include "cli/putcommand.h"

#include "cli/convertcommands.h"
#include "cli/ctl.h"
#include "cli/session.h"
#include "cli/transfercommands.h"
#include "image/bmploader.h"
#include "image/compressor.h"
#include "image/convert.h"
#include "image/displaygeometry.h"
#include "image/imagedocument.h"
#include "image/imagetransfer.h"

namespace tavik {

namespace {

// What put did, on standard output.
void tellWhatWasDone(const BmpImage &image, const MemoryRange &memory, bool compressed,
                     const Placement &placement, const QPoint &at, const DisplayGeometry &display)
{
    const qint64 stored = qint64(memory.last) - memory.first + 1;
    out() << QStringLiteral("picture: %1x%2 pixels, %3, %4 bytes\n")
                 .arg(image.Width)
                 .arg(image.Height)
                 .arg(bitsPerPixel(image.BitsPerPixel))
                 .arg(flatSize(image))
          << QStringLiteral("memory: %1 to %2, %3 bytes%4\n")
                 .arg(memory.first)
                 .arg(memory.last)
                 .arg(stored)
                 .arg(compressed ? QStringLiteral(" compressed") : QString())
          << QStringLiteral("display address: %1, the pixel (%2, %3) of the %4x%5 display\n")
                 .arg(placement.displayAddress)
                 .arg(at.x())
                 .arg(at.y())
                 .arg(display.width)
                 .arg(display.height)
          << QStringLiteral("block size: %1 bytes x %2 rows\n")
                 .arg(placement.blockWidth)
                 .arg(placement.blockHeight)
          << Qt::flush;
}

// The rest of put, once the rate is settled: the display's size, the refusals that need it, the
// conversion, the upload and the copy.
int putOnDisplay(CtlSession &session, const CommandLine &line, const PictureRead &read,
                 ConvertSettings settings, const QPoint &at)
{
    const QString path = line.words().first();
    std::optional<QSize> size = line.size("display");
    if (!size) {
        const DisplaySizeRead read = readDisplaySize(session.link(), session.reporter);
        if (read.outcome != Outcome::Done)
            return outcomeStatus(read.outcome);
        size = read.size;
    }
    const DisplayGeometry display{size->width(), size->height(), settings.depth};

    // Without a size option the picture keeps its size where it fits and is shrunk to the room
    // from (X, Y) where it does not.
    if (settings.sizeMode == SizeMode::AsItIs) {
        settings.sizeMode = SizeMode::Shrink;
        settings.target = display.roomFrom(at);
    }
    const PlacementResult placed =
        placePicture(display, convertedSize(read.picture.size(), settings), at);
    if (!placed.ok())
        return refuse(placed.refusal);
    const ConvertResult converted = convertRead(path, read.picture, settings);
    if (!converted.ok())
        return refuse(converted.error);
    ImageDocument document;
    document.setBitmap(converted.image, path);
    const bool compressed = line.isSet("compressed");
    if (compressed)
        compressimage(document);
    const MemoryRange memory =
        memoryRange(quint32(*line.number("mem")), uploadBytes(document, compressed));
    if (!memory.ok())
        return refuse(memory.refusal);

    const Placement &placement = placed.placement;
    const ImageBoxes boxes{QString::number(memory.first), QString::number(placement.displayAddress),
                           QString::number(placement.blockWidth),
                           QString::number(placement.blockHeight), compressed};
    int status = outcomeStatus(sendimage(session.link(), document, boxes, session.reporter));
    if (status != ExitOk)
        return status;
    status = outcomeStatus(transferimage(session.link(), boxes, session.reporter));
    if (status != ExitOk)
        return status;
    tellWhatWasDone(converted.image, memory, compressed, placement, at, display);
    return ExitOk;
}

int put(const CtlOptions &options, const CommandLine &line)
{
    const QString path = line.words().first();
    // An empty name is no file.
    if (path.isEmpty())
        return line.usage();
    const std::optional<ConvertSettings> settings = conversionSettings("put", line);
    if (!settings)
        return ExitUsage;
    const QPoint at(int(*line.number("x")), int(*line.number("y")));
    // Needs no display, so it is refused before anything is sent.
    if (const QString why = byteRefusal(at.x(), settings->depth); !why.isEmpty())
        return refuse(why);
    const PictureRead read = readPicture(path);
    if (!read.ok())
        return refuse(read.error);

    return withModule(options, [&](CtlSession &session) {
        return putOnDisplay(session, line, read, *settings, at);
    });
}

} // namespace

CommandRow putCommand()
{
    std::vector<OptionRow> options = {
        {.name = "x",
         .value = "X",
         .help = "the column of the picture's top left pixel; it must fall on a byte of the "
                 "display memory, a multiple of 8 / BITS",
         .number = NumberRule{0, LargestDisplaySize.width() - 1},
         .fallback = QStringLiteral("0"),
         .longForm = true},
        {.name = "y",
         .value = "Y",
         .help = "the row of the picture's top left pixel",
         .number = NumberRule{0, LargestDisplaySize.height() - 1},
         .fallback = QStringLiteral("0"),
         .longForm = true},
        addressOption("mem", QStringLiteral("the memory address it is stored from")),
        depthOption(false)};
    for (OptionRow &option : conversionOptions())
        options.push_back(std::move(option));
    options.push_back({.name = "compressed",
                       .help = "store it compressed, as \"Compress Data\", and have the module "
                               "expand it"});
    options.push_back({.name = "display",
                       .value = "WxH",
                       .help = "the display's size in pixels, instead of reading it from the "
                               "module's registers 3, 4 and 5",
                       .size = SizeRule{SmallestDisplaySize, LargestDisplaySize, PixelsPerColumn}});
    return {
        .name = "put",
        .words = "PICTURE",
        .summary = "convert any picture, store it and show it at X, Y",
        .description =
            "Puts a picture on the display with its top left at the pixel (X, Y), as the import "
            "window's \"Put on display at X, Y\" does. Reads the display's size from the "
            "module's registers 3, 4 and 5 (or takes --display), converts the picture as convert "
            "does, stores it in the module's memory from --mem as \"Send image to EEprom\" does, "
            "and has the module copy it to the display as \"Transfer image to display\" does. "
            "Without --fit, --fill or --stretch the picture keeps its size when it fits the "
            "display from (X, Y), and is shrunk, keeping its aspect, to the room from (X, Y) to "
            "the display's last column and row when it does not; it is never enlarged. An X "
            "that does not fall on a byte, a picture that does not fit the display from (X, Y) "
            "and memory beyond address 16777215 are refused before anything is stored. Prints "
            "the picture's size in pixels and bytes, the memory it took, the display address and "
            "the block size.",
        .minWords = 1,
        .maxWords = 1,
        .options = options,
        .examples = {"tavikctl --baud 19200 put photo.jpg --x 40 --y 20 --dither",
                     "tavikctl put plan.png --depth 1 --display 640x480 --mem 0x10000 "
                     "--compressed"},
        .module = true,
        .run = put};
}

} // namespace tavik
