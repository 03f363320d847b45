#include "text/textexchange.h"

#include "common/boxes.h"
#include "link/link.h"
#include "link/protocol.h"
#include "text/textencoder.h"

#include <functional>

namespace tavik {

namespace {

bool checkValue(const char *what, int value, int max, Reporter &report)
{
    if (value >= 0 && value <= max)
        return true;
    report.message(QStringLiteral("The %1 must be a whole number from 0 to %2; it is %3.")
                       .arg(QLatin1String(what))
                       .arg(max)
                       .arg(value));
    return false;
}

bool openPort(Link &link, Reporter &report)
{
    PortError error;
    if (link.setupport(&error))
        return true;
    report.message(Link::openErrorText(link.commport, error));
    return false;
}

// Takes the next reply; anything but expected (a time-out included) is reported with text,
// unless the program is closing under the exchange.
bool expect(Link &link, quint8 expected, const char *text, Reporter &report)
{
    if (link.getreply() == expected)
        return true;
    if (!link.aborted())
        report.message(QString::fromLatin1(text));
    return false;
}

// Ends a frame: the end pair, then ACK.
Outcome endFrame(Link &link, Reporter &report)
{
    link.sendetx();
    return expect(link, ACK, TextNoAckText, report) ? Outcome::Done : Outcome::Failed;
}

// The frame of "Display Character Set" and "Send Text": the lead pair ends whatever frame a
// failed exchange left open, then every code waits for its DC4.
Outcome sendcodes(Link &link, const QByteArray &codes, Reporter &report)
{
    link.sendetx();
    link.sendstx();
    link.sendbyte(CMD_TEXT);
    for (char code : codes) {
        link.sendbyte(quint8(code));
        if (!expect(link, DC4, TextNoDc4Text, report))
            return Outcome::Failed;
    }
    return endFrame(link, report);
}

// One exchange under the program-wide guard: the address box and the values are checked first
// (valuesOk reports what it refuses), and only then is the port opened and the frame sent.
Outcome exchange(Link &link, Reporter &report, const std::function<bool()> &valuesOk,
                 const std::function<Outcome()> &frame)
{
    Exchange guard(link);
    if (!guard)
        return Outcome::NotStarted;
    if (!checkAddressBox(link, report) || !valuesOk())
        return Outcome::NotStarted;
    if (!openPort(link, report))
        return Outcome::NotStarted;
    return frame();
}

} // namespace

bool checkAttribute(const TextAttribute &attribute, Reporter &report)
{
    return checkValue("character size", attribute.size, MaxTextSize, report) &&
           checkValue("foreground colour", attribute.foreground, MaxTextColour, report) &&
           checkValue("background colour", attribute.background, MaxTextColour, report);
}

bool checkPosition(int x, int y, Reporter &report)
{
    return checkValue("column X", x, MaxTextColumn, report) &&
           checkValue("row Y", y, MaxTextRow, report);
}

Outcome setattribute(Link &link, const TextAttribute &attribute, Reporter &report)
{
    return exchange(
        link, report, [&] { return checkAttribute(attribute, report); },
        [&] {
            link.sendstx();
            link.sendbyte(CMD_ATTR);
            link.sendbyte(quint8(attribute.size));
            link.sendbyte(quint8(attribute.foreground));
            link.sendbyte(quint8(attribute.background));
            return endFrame(link, report);
        });
}

Outcome setposition(Link &link, int x, int y, Reporter &report)
{
    return exchange(
        link, report, [&] { return checkPosition(x, y, report); },
        [&] {
            link.sendstx();
            link.sendbyte(CMD_TEXTPOS);
            link.sendbyte(quint8(x));
            link.sendbyte(quint8(y));
            return endFrame(link, report);
        });
}

Outcome cleardisplay(Link &link, Reporter &report)
{
    return exchange(
        link, report, [] { return true; },
        [&] {
            link.sendstx();
            link.sendbyte(CMD_CLEAR);
            // The end pair only once the module says the display is clear.
            if (!expect(link, DC4, TextNoDc4Text, report))
                return Outcome::Failed;
            return endFrame(link, report);
        });
}

Outcome displaycharset(Link &link, Reporter &report)
{
    QByteArray codes;
    for (int code = FirstCharacterSetCode; code <= LastCharacterSetCode; ++code)
        codes.append(char(code));
    return exchange(
        link, report, [] { return true; }, [&] { return sendcodes(link, codes, report); });
}

Outcome sendtext(Link &link, const QString &text, Reporter &report)
{
    EncodedText encoded;
    const auto encodable = [&] {
        encoded = encodeText(text);
        if (!encoded.ok())
            report.message(encoded.refusal);
        return encoded.ok();
    };
    return exchange(link, report, encodable,
                    [&] { return sendcodes(link, encoded.codes, report); });
}

} // namespace tavik
