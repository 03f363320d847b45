#include "registers/registerexchange.h"

#include "common/boxes.h"
#include "link/link.h"
#include "registers/registerboxes.h"
#include "registers/registerfile.h"
#include "registers/registermap.h"

#include <functional>

namespace tavik {

namespace {

// A message from the exchange, unless the program is closing under it.
void fail(Link &link, Reporter &report, const char *text)
{
    if (!link.aborted())
        report.message(QString::fromLatin1(text));
}

// Every run of the register exchanges opens the port afresh and starts with the lead pair, which
// ends whatever frame an earlier, failed run left open: 3 3 2 a command.
bool openRun(Link &link, Reporter &report, quint8 command)
{
    PortError error;
    if (!link.setupport(&error)) {
        if (!link.aborted())
            report.message(Link::openErrorText(link.commport, error));
        return false;
    }
    link.sendetx();
    link.sendstx();
    link.sendbyte(command);
    return true;
}

// The end pair, which the module answers with ACK once it has taken the whole frame.
bool endRun(Link &link, Reporter &report)
{
    link.sendetx();
    if (link.getreply() == ACK)
        return true;
    fail(link, report, RegCommErrorText);
    return false;
}

// The read and the write: one run per register group, in index order, each on a freshly opened
// port (setupport closes the one before). run sends the rest of its frame and gives false when it
// failed, which ends the exchange; the port is closed at the end either way.
Outcome eachGroup(Link &link, Reporter &report, quint8 command,
                  const std::function<bool(const RegisterGroup &)> &run)
{
    Outcome outcome = Outcome::Done;
    for (const RegisterGroup &group : RegisterGroups) {
        if (!openRun(link, report, command)) {
            // Nothing sent yet, or runs already behind it.
            outcome = &group == &RegisterGroups.front() ? Outcome::NotStarted : Outcome::Failed;
            break;
        }
        if (!run(group)) {
            outcome = Outcome::Failed;
            break;
        }
    }
    link.closeport();
    return outcome;
}

} // namespace

Outcome readregisters(Link &link, RegisterBoxes &boxes, Reporter &report)
{
    Exchange exchange(link);
    if (!exchange)
        return Outcome::NotStarted;
    if (!checkAddressBox(link, report))
        return Outcome::NotStarted;

    return eachGroup(link, report, CMD_READREGS, [&](const RegisterGroup &group) {
        const bool colour = group.first == ColourFirst;
        for (int i = group.first; i < group.first + group.count; ++i) {
            link.sendbyte(quint8(i));
            // Not tested: a register that does not answer in time reads as 0.
            quint8 value = link.getreply();
            // The program is closing: the boxes may be going with it.
            if (link.aborted())
                return false;
            // The module keeps a colour level in the high four bits.
            if (colour)
                value &= ColourLevelMask;
            const QString text = registerText(value);
            boxes.setText(i, text);
            if (colour)
                boxes.setColourBar(i - ColourFirst, boxBarValue(text));
        }
        if (!endRun(link, report))
            return false;
        if (colour) {
            link.closeport();
            boxes.recolourSwatches();
        }
        return true;
    });
}

Outcome writeregisters(Link &link, RegisterBoxes &boxes, Reporter &report)
{
    Exchange exchange(link);
    if (!exchange)
        return Outcome::NotStarted;
    if (!checkAddressBox(link, report))
        return Outcome::NotStarted;
    // Every box is converted before the first frame opens, so a box that holds no byte can never
    // leave a half-written register set behind.
    const auto bytes = registerBytes(boxes, report, QStringLiteral("Nothing was sent."));
    if (!bytes)
        return Outcome::NotStarted;

    return eachGroup(link, report, CMD_WRITEREGS, [&](const RegisterGroup &group) {
        link.sendbyte(quint8(group.first));
        for (int i = group.first; i < group.first + group.count; ++i) {
            link.sendbyte((*bytes)[size_t(i)]);
            if (link.getreply() != DC4) {
                // The frame stays open; the next run's lead pair ends it.
                fail(link, report, RegNoDc4Text);
                return false;
            }
        }
        if (!endRun(link, report))
            return false;
        if (group.first == SlideShowFirst)
            boxes.raiseSlideShow();
        return true;
    });
}

Outcome initmodule(Link &link, RegisterBoxes &boxes, Reporter &report)
{
    Exchange exchange(link);
    if (!exchange)
        return Outcome::NotStarted;
    if (!checkAddressBox(link, report))
        return Outcome::NotStarted;
    if (!openRun(link, report, CMD_INIT))
        return Outcome::NotStarted;

    Outcome outcome = Outcome::Failed;
    if (link.getreply() != DC4) {
        fail(link, report, RegNoDc4Text);
    } else if (endRun(link, report)) {
        boxes.raiseSlideShow();
        outcome = Outcome::Done;
    }
    link.closeport();
    return outcome;
}

} // namespace tavik
