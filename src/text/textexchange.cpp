#include "text/textexchange.h"

#include "link/exchangesession.h"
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

// The frame of "Display Character Set" and "Send Text": the lead pair ends whatever frame a
// failed exchange left open, then every code waits for its DC4.
void sendcodes(ExchangeSession &session, const QByteArray &codes)
{
    Link &link = session.link();
    link.sendcommand(CMD_TEXT, true);
    for (char code : codes) {
        link.sendbyte(quint8(code));
        if (!session.expect(DC4, TextNoDc4Text))
            return;
    }
    session.endFrame(NoAckText);
}

// One exchange: the address box and the values are checked first (valuesOk reports what it
// refuses), and only then is the port opened and the frame sent. The port stays open at the end.
Outcome exchange(Link &link, Reporter &report, const std::function<bool()> &valuesOk,
                 const std::function<void(ExchangeSession &)> &frame)
{
    ExchangeSession session(link, report, ExchangeSession::PortAtEnd::LeftOpen);
    if (!session.begin() || !valuesOk())
        return Outcome::NotStarted;
    if (!session.open())
        return session.outcome();
    frame(session);
    return session.finish();
}

// The checks before the port opens; a refused value is reported.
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

} // namespace

Outcome setattribute(Link &link, const TextAttribute &attribute, Reporter &report)
{
    return exchange(
        link, report, [&] { return checkAttribute(attribute, report); },
        [&](ExchangeSession &session) {
            link.sendcommand(CMD_ATTR);
            link.sendbyte(quint8(attribute.size));
            link.sendbyte(quint8(attribute.foreground));
            link.sendbyte(quint8(attribute.background));
            session.endFrame(NoAckText);
        });
}

Outcome setposition(Link &link, int x, int y, Reporter &report)
{
    return exchange(
        link, report, [&] { return checkPosition(x, y, report); },
        [&](ExchangeSession &session) {
            link.sendcommand(CMD_TEXTPOS);
            link.sendbyte(quint8(x));
            link.sendbyte(quint8(y));
            session.endFrame(NoAckText);
        });
}

Outcome cleardisplay(Link &link, Reporter &report)
{
    return exchange(
        link, report, [] { return true; },
        [&](ExchangeSession &session) {
            link.sendcommand(CMD_CLEAR);
            // The end pair only once the module says the display is clear.
            if (session.expect(DC4, TextNoDc4Text))
                session.endFrame(NoAckText);
        });
}

Outcome displaycharset(Link &link, Reporter &report)
{
    QByteArray codes;
    for (int code = FirstCharacterSetCode; code <= LastCharacterSetCode; ++code)
        codes.append(char(code));
    return exchange(
        link, report, [] { return true; },
        [&](ExchangeSession &session) { sendcodes(session, codes); });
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
                    [&](ExchangeSession &session) { sendcodes(session, encoded.codes); });
}

} // namespace tavik
