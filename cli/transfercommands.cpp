#include "cli/transfercommands.h"

#include "cli/ctl.h"
#include "cli/session.h"
#include "image/compressor.h"
#include "image/imagedocument.h"
#include "image/imagetransfer.h"
#include "image/progressmeter.h"

#include <QCommandLineParser>
#include <cstdio>
#include <unistd.h>

namespace tavik {

namespace {

// Messages on standard error and, with --progress on a terminal, one progress line redrawn in
// place: percent, bytes, rate and time left.
class TransferReporter final : public CtlReporter {
public:
    explicit TransferReporter(bool progress)
        : m_progress(progress && isatty(STDERR_FILENO))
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
        if (!m_progress)
            return;
        if (!m_meter.due(sent, total))
            return;
        const double rate = m_meter.rate(sent);
        const double left = m_meter.secondsLeft(sent, total);
        const int width = 30;
        const int filled = int(width * sent / qMax<qint64>(total, 1));
        err() << '\r' << '[' << QString(filled, u'#') << QString(width - filled, u' ') << "] "
              << QString::number(100.0 * double(sent) / double(total), 'f', 0) << "%  " << sent
              << '/' << total << " bytes  " << QString::number(rate, 'f', 0) << " B/s  "
              << QString::number(left, 'f', 0) << " s left " << Qt::flush;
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
    bool m_line = false;
    ProgressMeter m_meter{std::chrono::milliseconds(100)}; // ten redraws a second at most
};

bool parse(QCommandLineParser &parser, const QString &command, const QStringList &args)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(QStringList{command} + args)) {
        err() << "tavikctl " << command << ": " << parser.errorText() << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int ctlUpload(const CtlOptions &options, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption mem(QStringLiteral("mem"), QString(), QStringLiteral("TEXT"),
                                 QStringLiteral("0"));
    const QCommandLineOption compressed(QStringLiteral("compressed"));
    const QCommandLineOption progress(QStringLiteral("progress"));
    parser.addOptions({mem, compressed, progress});
    if (!parse(parser, QStringLiteral("upload"), args))
        return ExitUsage;
    if (parser.positionalArguments().size() != 1) {
        err() << "usage: tavikctl [--port PORT] [--baud RATE] [--address TEXT] upload FILE.bmp "
                 "[--mem TEXT] [--compressed] [--progress]"
              << Qt::endl;
        return ExitUsage;
    }

    CtlSession session(options);
    if (!session.valid())
        return ExitUsage;
    ImageDocument document;
    std::optional<BmpImage> image = loadBitmap(parser.positionalArguments().first());
    if (!image)
        return ExitUsage;
    document.setBitmap(std::move(*image), parser.positionalArguments().first());
    const ImageBoxes boxes{parser.value(mem), QStringLiteral("0"), QString(), QString(),
                           parser.isSet(compressed)};
    if (boxes.compressed)
        compressimage(document);

    int code = ExitOk;
    if (!settleBaud(session, options, &code))
        return code;
    TransferReporter reporter(parser.isSet(progress));
    return outcomeStatus(sendimage(session.link(), document, boxes, reporter));
}

int ctlShow(const CtlOptions &options, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption mem(QStringLiteral("mem"), QString(), QStringLiteral("TEXT"),
                                 QStringLiteral("0"));
    const QCommandLineOption disp(QStringLiteral("disp"), QString(), QStringLiteral("TEXT"),
                                  QStringLiteral("0"));
    const QCommandLineOption width(QStringLiteral("width"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption height(QStringLiteral("height"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption compressed(QStringLiteral("compressed"));
    parser.addOptions({mem, disp, width, height, compressed});
    if (!parse(parser, QStringLiteral("show"), args))
        return ExitUsage;
    if (!parser.positionalArguments().isEmpty() || !parser.isSet(width) || !parser.isSet(height)) {
        err() << "usage: tavikctl [--port PORT] [--baud RATE] [--address TEXT] show [--mem TEXT] "
                 "[--disp TEXT] --width TEXT --height TEXT [--compressed]"
              << Qt::endl;
        return ExitUsage;
    }

    const ImageBoxes boxes{parser.value(mem), parser.value(disp), parser.value(width),
                           parser.value(height), parser.isSet(compressed)};
    return withModule(options, [&](CtlSession &session) {
        TransferReporter reporter(false);
        return outcomeStatus(transferimage(session.link(), boxes, reporter));
    });
}

} // namespace tavik
