#include "registers/registerfile.h"

#include "common/regularfile.h"
#include "common/reporter.h"
#include "common/safefile.h"
#include "registers/registerboxes.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace tavik {

namespace {

constexpr int EntrySize = 2;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "register 5 (Reg 06 Vertical size MSB)"
QString registerWords(int index)
{
    return QStringLiteral("register %1 (%2)").arg(index).arg(registerName(index));
}

// An entry as a message shows it: its characters when they are printable, else its byte values.
QString entryWords(const QByteArray &entry)
{
    const bool printable =
        std::all_of(entry.begin(), entry.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (printable)
        return QStringLiteral("\"%1\"").arg(QString::fromLatin1(entry));
    return QStringLiteral("the bytes %1").arg(QString::fromLatin1(entry.toHex(' ').toUpper()));
}

// The box text a file entry gives: "0x" gives "x", any other pair stays as it is.
QString entryText(const QByteArray &entry)
{
    return QString::fromLatin1(entry.at(0) == '0' ? entry.mid(1) : entry);
}

// The entry a box text is stored as. The text has passed registerByte: leading zeros, then one
// or two digits. Its last two characters are the entry, a single character getting a "0"; the
// case is kept.
QByteArray fileEntry(const QString &text)
{
    return text.right(EntrySize).toLatin1().rightJustified(EntrySize, '0');
}

// The register file's contents checked: empty when it is refused (with a message).
std::optional<QByteArray> readRegisterFile(const QString &path, Reporter &report)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file;
    const RegularOpen opened = openRegularFile(path, file);
    switch (opened.result) {
    case RegularOpen::Result::Opened:
        break;
    case RegularOpen::Result::Missing:
        report.message(QStringLiteral("Cannot load \"%1\": there is no such file.").arg(shown));
        return std::nullopt;
    case RegularOpen::Result::NotRegular:
        report.message(QStringLiteral("Cannot load \"%1\": it is not a register file but %2.")
                           .arg(shown, opened.reason));
        return std::nullopt;
    case RegularOpen::Result::Failed:
        report.message(QStringLiteral("Cannot load \"%1\": %2.").arg(shown, opened.reason));
        return std::nullopt;
    }
    const QByteArray data = file.read(RegisterFileSize);
    if (data.size() < RegisterFileSize) {
        report.message(QStringLiteral("Cannot load \"%1\": it holds %2 bytes, so the entry of %3 "
                                      "and those after it are missing; a register file holds %4 "
                                      "bytes, two characters for each of the %5 registers.")
                           .arg(shown)
                           .arg(data.size())
                           .arg(registerWords(int(data.size() / EntrySize)))
                           .arg(RegisterFileSize)
                           .arg(RegisterCount));
        return std::nullopt;
    }
    for (int i = 0; i < RegisterCount; ++i) {
        const QByteArray entry = data.mid(i * EntrySize, EntrySize);
        if (!isHexDigit(entry.at(0)) || !isHexDigit(entry.at(1))) {
            report.message(QStringLiteral("Cannot load \"%1\": the entry of %2 is %3, not two "
                                          "hexadecimal digits.")
                               .arg(shown, registerWords(i), entryWords(entry)));
            return std::nullopt;
        }
    }
    return data;
}

} // namespace

QString hexFileName(const QString &nameBox)
{
    const QString extension = QStringLiteral(".hex");
    return nameBox.endsWith(extension, Qt::CaseSensitive) ? nameBox : nameBox + extension;
}

std::optional<std::array<quint8, RegisterCount>>
registerBytes(RegisterBoxes &boxes, Reporter &report, const QString &refusal)
{
    std::array<quint8, RegisterCount> bytes{};
    for (int i = 0; i < RegisterCount; ++i) {
        const QString text = boxes.text(i);
        const auto byte = registerByte(text);
        if (!byte) {
            report.message(QStringLiteral("The box of %1 holds \"%2\", which is not a register "
                                          "value: one or two hexadecimal digits, 0 to FF. %3")
                               .arg(registerWords(i), text, refusal));
            return std::nullopt;
        }
        bytes[size_t(i)] = *byte;
    }
    return bytes;
}

bool loadregfile(const QString &path, RegisterBoxes &boxes, Reporter &report)
{
    const auto data = readRegisterFile(path, report);
    if (!data)
        return false;
    for (int i = 0; i < RegisterCount; ++i) {
        const QString text = entryText(data->mid(i * EntrySize, EntrySize));
        boxes.setText(i, text);
        if (i >= ColourFirst && i < ColourFirst + ColourComponents)
            boxes.setColourBar(i - ColourFirst, boxBarValue(text));
    }
    boxes.raiseSlideShow();
    return true;
}

bool saveregfile(const QString &path, RegisterBoxes &boxes, Reporter &report)
{
    if (!registerBytes(boxes, report, QStringLiteral("Nothing was saved.")))
        return false;
    QByteArray contents;
    contents.reserve(RegisterFileSize);
    for (int i = 0; i < RegisterCount; ++i)
        contents += fileEntry(boxes.text(i));

    const QString shown = QDir::toNativeSeparators(path);
    // A longer file keeps what stands beyond the register entries.
    if (whatStandsAt(path) == Standing::File) {
        QFile old;
        const RegularOpen opened = openRegularFile(path, old);
        QString unreadable =
            opened.result == RegularOpen::Result::Failed ? opened.reason : QString();
        if (opened.opened() && old.size() > RegisterFileSize && old.seek(RegisterFileSize)) {
            contents += old.readAll();
            if (old.error() != QFileDevice::NoError)
                unreadable = old.errorString();
        }
        if (!unreadable.isEmpty()) {
            report.message(QStringLiteral("Cannot save \"%1\": the file there cannot be read "
                                          "(%2), and its bytes beyond the %3th would be lost.")
                               .arg(shown, unreadable)
                               .arg(RegisterFileSize));
            return false;
        }
    }

    const FileWrite written = writeFileWhole(path, contents, SpecialFiles::Refused);
    if (written.ok())
        return true;
    report.message(saveFailure(shown, written, contents.size()));
    return false;
}

} // namespace tavik
