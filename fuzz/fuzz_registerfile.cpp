// The register file reader on arbitrary file contents: a file is loaded whole or refused with one
// message and no box changed, and a loaded file saved over itself comes out as it went in.

#include "common/reporter.h"
#include "fuzzcheck.h"
#include "registers/plainregisterboxes.h"
#include "registers/registerfile.h"

#include <QFile>
#include <QTemporaryDir>

using tavik::fuzz::check;

namespace {

class CountingReporter final : public tavik::Reporter {
public:
    int messages = 0;
    void message(const QString &) override { ++messages; }
};

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A real file, since saving replaces it through a temporary file beside it.
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("set.hex"));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file opens");
        check(file.write(input) == input.size(), "the input file takes the input");
    }

    tavik::PlainRegisterBoxes boxes;
    boxes.texts.fill(QStringLiteral("unchanged"));
    CountingReporter report;
    const bool loaded = tavik::loadregfile(path, boxes, report);

    bool wellFormed = input.size() >= tavik::RegisterFileSize;
    for (int i = 0; wellFormed && i < tavik::RegisterFileSize; ++i)
        wellFormed = isHexDigit(input.at(i));
    check(loaded == wellFormed, "a file loads exactly when its 248 bytes are hexadecimal digits");
    if (!loaded) {
        check(report.messages == 1, "a refused file gives one message");
        for (const QString &text : boxes.texts)
            check(text == QStringLiteral("unchanged"), "a refused file changes no box");
        check(boxes.slideShowRaises == 0, "a refused file does not raise the slide show");
        return 0;
    }
    check(report.messages == 0, "a loaded file gives no message");
    check(boxes.slideShowRaises == 1, "a loaded file raises the slide show once");
    for (const QString &text : boxes.texts)
        check(tavik::registerByte(text).has_value(), "every box holds a register value");

    // Saved over itself, the file keeps its entries and what stands after them. The case of
    // the letters is kept too, except in the colour entries: their scroll bars rewrite the boxes
    // in upper case as they are set.
    check(tavik::saveregfile(path, boxes, report), "the loaded boxes save");
    QFile file(path);
    check(file.open(QIODevice::ReadOnly), "the saved file opens");
    const QByteArray saved = file.readAll();
    constexpr qsizetype coloursFrom = 2 * tavik::ColourFirst;
    constexpr qsizetype coloursTo = 2 * (tavik::ColourFirst + tavik::ColourComponents);
    check(saved.size() == input.size(), "the saved file is as long as the loaded one");
    check(saved.first(coloursFrom) == input.first(coloursFrom) &&
              saved.sliced(coloursTo) == input.sliced(coloursTo),
          "saving the loaded boxes gives back every entry but the colours, and the rest");
    check(saved.sliced(coloursFrom, coloursTo - coloursFrom).toUpper() ==
              input.sliced(coloursFrom, coloursTo - coloursFrom).toUpper(),
          "saving the loaded boxes gives back the colour entries");
    return 0;
}
