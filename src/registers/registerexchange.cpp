#include "registers/registerexchange.h"

#include "link/exchangesession.h"
#include "link/link.h"
#include "registers/registerboxes.h"
#include "registers/registerfile.h"
#include "registers/registermap.h"

#include <functional>

namespace tavik {

namespace {

// Every run of the register exchanges opens the port afresh and starts with the lead pair, which
// ends whatever frame an earlier, failed run left open: 3 3 2 a command.
bool openRun(ExchangeSession &session, quint8 command)
{
    if (!session.open())
        return false;
    session.link().sendcommand(command, true);
    return true;
}

// The read and the write: one run per register group, in index order, each on a freshly opened
// port (setupport closes the one before). run sends the rest of its frame and gives false when it
// failed, which ends the exchange; the port is closed at the end either way.
Outcome eachGroup(ExchangeSession &session, quint8 command,
                  const std::function<bool(const RegisterGroup &)> &run)
{
    for (const RegisterGroup &group : RegisterGroups) {
        if (!openRun(session, command) || !run(group))
            break;
    }
    return session.finish();
}

} // namespace

Outcome readregisters(Link &link, RegisterBoxes &boxes, Reporter &report)
{
    ExchangeSession session(link, report);
    if (!session.begin())
        return Outcome::NotStarted;

    return eachGroup(session, CMD_READREGS, [&](const RegisterGroup &group) {
        const bool colour = group.first == ColourFirst;
        for (int i = group.first; i < group.first + group.count; ++i) {
            link.sendbyte(quint8(i));
            // Not tested: a register that does not answer in time reads as 0.
            quint8 value = link.getreply();
            // The boxes may be going with the program.
            if (session.closing())
                return false;
            // The module keeps a colour level in the high four bits.
            if (colour)
                value &= ColourLevelMask;
            const QString text = registerText(value);
            boxes.setText(i, text);
            if (colour)
                boxes.setColourBar(i - ColourFirst, boxBarValue(text));
        }
        if (!session.endFrame(RegCommErrorText))
            return false;
        if (colour) {
            link.closeport();
            boxes.recolourSwatches();
        }
        return true;
    });
}

RegisterValues readRegisterValues(Link &link, const QList<int> &indexes, Reporter &report)
{
    ExchangeSession session(link, report);
    // NotStarted up to the port's opening, Failed after.
    const auto failed = [&session] {
        return RegisterValues{session.finish(), {}};
    };
    if (!session.begin() || !openRun(session, CMD_READREGS))
        return failed();
    RegisterValues read;
    for (const int i : indexes) {
        link.sendbyte(quint8(i));
        const std::optional<quint8> value = session.value(RegCommErrorText);
        if (!value)
            return failed();
        read.values.append(*value);
    }
    if (!session.endFrame(RegCommErrorText))
        return failed();
    read.outcome = session.finish();
    return read;
}

Outcome writeregisters(Link &link, RegisterBoxes &boxes, Reporter &report)
{
    ExchangeSession session(link, report);
    if (!session.begin())
        return Outcome::NotStarted;
    // Every box is converted before the first frame opens, so a box that holds no byte can never
    // leave a half-written register set behind.
    const auto bytes = registerBytes(boxes, report, QStringLiteral("Nothing was sent."));
    if (!bytes)
        return Outcome::NotStarted;

    return eachGroup(session, CMD_WRITEREGS, [&](const RegisterGroup &group) {
        link.sendbyte(quint8(group.first));
        for (int i = group.first; i < group.first + group.count; ++i) {
            link.sendbyte((*bytes)[size_t(i)]);
            // On failure the frame stays open; the next run's lead pair ends it.
            if (!session.expect(DC4, NoDc4Text))
                return false;
        }
        if (!session.endFrame(RegCommErrorText))
            return false;
        if (group.first == SlideShowFirst)
            boxes.raiseSlideShow();
        return true;
    });
}

Outcome initmodule(Link &link, RegisterBoxes &boxes, Reporter &report)
{
    ExchangeSession session(link, report);
    if (!session.begin())
        return Outcome::NotStarted;
    if (!openRun(session, CMD_INIT))
        return session.outcome();
    if (session.expect(DC4, NoDc4Text) && session.endFrame(RegCommErrorText))
        boxes.raiseSlideShow();
    return session.finish();
}

} // namespace tavik
