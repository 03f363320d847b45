#include "cli/imagecommands.h"

#include "cli/ctl.h"
#include "image/bmploader.h"
#include "image/compressor.h"

#include <optional>

namespace tavik {

int ctlInfo(const QStringList &args)
{
    if (args.size() != 1) {
        err() << "usage: tavikctl info FILE.bmp" << Qt::endl;
        return ExitUsage;
    }
    const std::optional<BmpImage> image = loadBitmap(args.first());
    if (!image)
        return ExitUsage;

    out() << attributeLine(*image) << '\n'
          << "RowBytes: " << image->RowBytes << '\n'
          << "Stride: " << image->Stride << '\n'
          << "Flattened: " << qint64(image->Height) * image->RowBytes << Qt::endl;
    return ExitOk;
}

int ctlCompress(const QStringList &args)
{
    const auto usage = [] {
        err() << "usage: tavikctl compress FILE.bmp [-o OUT]" << Qt::endl;
        return ExitUsage;
    };
    std::optional<QString> input;
    std::optional<QString> output;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o")) {
            if (i + 1 >= args.size() || output)
                return usage();
            output = args[++i];
        } else if (!input) {
            input = args[i];
        } else {
            return usage();
        }
    }
    // An empty name is no file: neither read nor written.
    if (!input || input->isEmpty() || (output && output->isEmpty()))
        return usage();

    const std::optional<BmpImage> image = loadBitmap(*input);
    if (!image)
        return ExitUsage;
    const QByteArray stream = compressStream(flatten(*image));

    if (output && !writeOutputFile(*output, stream))
        return ExitUsage;
    out() << compressedSizeLine(static_cast<qint32>(stream.size())) << Qt::endl;
    return ExitOk;
}

} // namespace tavik
