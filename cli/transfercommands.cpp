#include "cli/transfercommands.h"

#include "cli/ctl.h"
#include "cli/session.h"
#include "image/compressor.h"
#include "image/imagedocument.h"
#include "image/imagetransfer.h"
#include "image/progressmeter.h"
#include "link/protocol.h"

#include <QDir>
#include <chrono>
#include <unistd.h>

namespace tavik {

namespace {

// How often, at most, the progress of an upload is told as a plain line; a terminal's bar is
// redrawn more often.
constexpr std::chrono::seconds PlainProgressInterval{1};
constexpr std::chrono::milliseconds BarInterval{100};

// Messages on standard error and, with --progress, the upload's progress there too: on a
// terminal one line redrawn in place (bar, percent, bytes, rate and time left), else, for a log,
// a plain line at most once a second and one at the end (bytes, percent, rate).
class TransferReporter final : public CtlReporter {
public:
    explicit TransferReporter(bool progress)
        : m_progress(progress)
        , m_bar(progress && isatty(STDERR_FILENO))
        , m_meter(m_bar ? BarInterval : PlainProgressInterval)
    {
    }

    void message(const QString &text) override
    {
        endLine();
        CtlReporter::message(text);
    }
    void sendingShown() override { m_meter.restart(); }
    void sendingProgress(int, qint64 sent, qint64 total) override
    {
        if (!m_progress || !m_meter.due(sent, total))
            return;
        const double rate = m_meter.rate(sent);
        const QString percent = QString::number(100.0 * double(sent) / double(total), 'f', 0);
        if (!m_bar) {
            messageLine() << "sent " << sent << " of " << total << " bytes, " << percent << "%, "
                          << QString::number(rate, 'f', 0) << " B/s" << Qt::endl;
            return;
        }
        const double left = m_meter.secondsLeft(sent, total);
        const int width = 30;
        const int filled = int(width * sent / qMax<qint64>(total, 1));
        err() << '\r' << '[' << QString(filled, u'#') << QString(width - filled, u' ') << "] "
              << percent << "%  " << sent << '/' << total << " bytes  "
              << QString::number(rate, 'f', 0) << " B/s  " << QString::number(left, 'f', 0)
              << " s left " << Qt::flush;
        m_line = true;
    }
    void sendingClosed() override { endLine(); }

private:
    void endLine()
    {
        if (m_line)
            err() << Qt::endl;
        m_line = false;
    }

    bool m_progress;
    bool m_bar;
    bool m_line = false;
    ProgressMeter m_meter;
};

const NumberRule BlockSideRule{1, MaxBlockSide};

int upload(const CtlOptions &options, const CommandLine &line)
{
    CtlSession session(options);
    if (!session.valid())
        return ExitUsage;
    ImageDocument document;
    const QString file = line.words().first();
    std::optional<BmpImage> image = loadBitmap(file);
    if (!image)
        return ExitUsage;
    document.setBitmap(std::move(*image), file);
    const ImageBoxes boxes{QString::number(*line.number("mem")), QStringLiteral("0"), QString(),
                           QString(), line.isSet("compressed")};
    if (boxes.compressed)
        compressimage(document);

    int code = ExitOk;
    if (!settleBaud(session, options, &code))
        return code;
    TransferReporter reporter(line.isSet("progress"));
    return outcomeStatus(sendimage(session.link(), document, boxes, reporter));
}

int show(const CtlOptions &options, const CommandLine &line)
{
    const auto text = [&](const char *name) {
        return QString::number(*line.number(name));
    };
    ImageBoxes boxes{text("mem"), text("disp"), QString(), QString(), line.isSet("compressed")};
    if (line.isSet("from")) {
        // The block a bitmap chosen with "File..." fills in: its row bytes by its rows.
        const QString file = line.value("from");
        const std::optional<BmpImage> image = loadBitmap(file);
        if (!image)
            return ExitUsage;
        if (image->RowBytes < 1 || image->Height < 1) {
            messageLine() << "show: " << QDir::toNativeSeparators(file)
                          << " has no pixels, so it gives no block" << Qt::endl;
            return ExitUsage;
        }
        boxes.blockX = QString::number(image->RowBytes);
        boxes.blockY = QString::number(image->Height);
    } else {
        boxes.blockX = text("width");
        boxes.blockY = text("height");
    }
    return withExchange(
        options, [&](Link &link, Reporter &report) { return transferimage(link, boxes, report); });
}

} // namespace

OptionRow addressOption(const char *name, const QString &help)
{
    return {.name = name,
            .value = "ADDRESS",
            .help = help,
            .number = NumberRule{0, MaxAddress24},
            .fallback = QStringLiteral("0")};
}

CommandRow uploadCommand()
{
    return {
        .name = "upload",
        .words = "FILE.bmp",
        .summary = "store the bitmap in the module's memory",
        .description = "Loads the bitmap as the bitmap chooser's OK does and stores it in the "
                       "module's memory from --mem, as \"Send image to EEprom\" does: the "
                       "flattened image, or with --compressed the compressed stream.",
        .minWords = 1,
        .maxWords = 1,
        .options = {addressOption("mem", QStringLiteral("the memory address it is stored from")),
                    {.name = "compressed", .help = "compress it first, as \"Compress Data\""},
                    {.name = "progress",
                     .help = "tell the progress on standard error: a bar on a terminal, "
                             "else a line a second and one at the end"}},
        .examples = {"tavikctl --baud 19200 upload photo.bmp --mem 0x10000 --compressed "
                     "--progress"},
        .module = true,
        .run = upload};
}

CommandRow showCommand()
{
    return {.name = "show",
            .words = "",
            .summary = "copy a stored block to the display",
            .description = "Has the module copy the block of --width bytes by --height rows from "
                           "its memory at --mem to its display at --disp, expanding it on the way "
                           "with --compressed, as \"Transfer image to display\" does. --from "
                           "takes the width and the height from a bitmap instead: its row bytes "
                           "(without padding) and its rows, as loading it fills in \"Block "
                           "Size\".",
            .options = {addressOption("mem", QStringLiteral("the memory address of the block")),
                        addressOption("disp", QStringLiteral("the display address it goes to")),
                        {.name = "width",
                         .value = "BYTES",
                         .help = "the block's width in bytes",
                         .number = BlockSideRule,
                         .required = true,
                         .orElse = "from"},
                        {.name = "height",
                         .value = "ROWS",
                         .help = "the block's height in rows",
                         .number = BlockSideRule,
                         .required = true,
                         .orElse = "from"},
                        {.name = "from",
                         .value = "FILE.bmp",
                         .help = "the block's width and height from this bitmap"},
                        {.name = "compressed", .help = "the block is a compressed stream"}},
            .examples = {"tavikctl --baud 19200 show --mem 0x10000 --width 160 --height 240 "
                         "--compressed",
                         "tavikctl show --disp 3220 --from photo.bmp"},
            .module = true,
            .run = show};
}

} // namespace tavik
