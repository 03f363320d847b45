#include "image/imagetransfer.h"

#include "common/boxes.h"
#include "image/bmploader.h"
#include "image/displaygeometry.h"
#include "image/imagedocument.h"
#include "link/exchangesession.h"
#include "link/link.h"

namespace tavik {

namespace {

const QString EepromAddBox = QStringLiteral("EEprom Add");
const QString DisplayAddBox = QStringLiteral("Display Add");
const QString BlockXBox = QStringLiteral("Block Size X");
const QString BlockYBox = QStringLiteral("Block Size Y");

// The upload proper, once every value has been checked. total is the progress total P.
Outcome upload(ExchangeSession &session, quint32 address, const QByteArray &data, qint64 total,
               Reporter &report)
{
    Link &link = session.link();
    if (!session.open())
        return session.outcome();
    report.busy(true);
    report.sendingShown();

    link.sendaddress(CMD_MEMADDR, address, true);
    if (session.expect(ACK, NoAckText)) {
        link.sendcommand(CMD_WRITEMEM);
        report.sendingMaximum(sendingMaximum(total));
        const qint64 n = data.size();
        const bool paced = link.sendpaced(
            data, [&](qint64 i) { report.sendingProgress(sendingValue(i, total), i + 1, n); });
        if (paced)
            session.endFrame(NoAck2Text);
        else
            session.fail(QString::fromLatin1(NoDc4Text));
    }

    report.busy(false);
    const Outcome outcome = session.finish();
    report.sendingClosed();
    return outcome;
}

} // namespace

std::optional<quint32> uploadAddress(const ImageBoxes &boxes, qint64 n, Reporter &report)
{
    const auto address = readBox(boxes.eepromAdd, EepromAddBox, 0, MaxAddress24, report);
    if (!address)
        return std::nullopt;
    if (n <= 0) {
        report.message(QStringLiteral("There is no image to send: load a bitmap with pixels "
                                      "first."));
        return std::nullopt;
    }
    const MemoryRange range = memoryRange(quint32(*address), n);
    if (!range.ok()) {
        report.message(range.refusal);
        return std::nullopt;
    }
    return range.first;
}

qint64 uploadBytes(const ImageDocument &document, bool compressed)
{
    if (!compressed)
        return flatSize(document.bmpdata());
    // The stream and the 0 that stands after it in compdata.
    const qint32 complen = document.complen();
    return complen > 0 && document.compdata().size() > complen ? complen + 1 : 0;
}

namespace {

// The upload both buttons' handlers make: the stream and its 0 with complen as the progress
// total (one less than the bytes sent), or the flattened bitmap with its own size.
Outcome send(Link &link, const ImageDocument &document, const ImageBoxes &boxes, bool compressed,
             Reporter &report)
{
    ExchangeSession session(link, report);
    if (!session.begin())
        return Outcome::NotStarted;
    const qint64 n = uploadBytes(document, compressed);
    const auto address = uploadAddress(boxes, n, report);
    if (!address)
        return Outcome::NotStarted;
    if (compressed)
        return upload(session, *address, document.compdata().left(n), document.complen(), report);
    return upload(session, *address, flatten(document.bmpdata()), n, report);
}

} // namespace

int sendingMaximum(qint64 total)
{
    return total <= 100 ? int(total) : 100;
}

int sendingValue(qint64 i, qint64 total)
{
    return total <= 100 ? int(i) : int(i / (total / 100 + 1));
}

Outcome sendcompressed(Link &link, const ImageDocument &document, const ImageBoxes &boxes,
                       Reporter &report)
{
    return send(link, document, boxes, true, report);
}

Outcome senduncompressed(Link &link, const ImageDocument &document, const ImageBoxes &boxes,
                         Reporter &report)
{
    return send(link, document, boxes, false, report);
}

Outcome sendimage(Link &link, const ImageDocument &document, const ImageBoxes &boxes,
                  Reporter &report)
{
    return boxes.compressed ? sendcompressed(link, document, boxes, report)
                            : senduncompressed(link, document, boxes, report);
}

Outcome transferimage(Link &link, const ImageBoxes &boxes, Reporter &report)
{
    ExchangeSession session(link, report);
    if (!session.begin())
        return Outcome::NotStarted;
    const auto display = readBox(boxes.displayAdd, DisplayAddBox, 0, MaxAddress24, report);
    if (!display)
        return Outcome::NotStarted;
    const auto memory = readBox(boxes.eepromAdd, EepromAddBox, 0, MaxAddress24, report);
    if (!memory)
        return Outcome::NotStarted;
    // Sizes travel as counts less one; the one comes off before the rounding.
    const auto width = readBox(boxes.blockX, BlockXBox, 1, MaxBlockSide, report, -1);
    if (!width)
        return Outcome::NotStarted;
    const auto height = readBox(boxes.blockY, BlockYBox, 1, MaxBlockSide, report, -1);
    if (!height)
        return Outcome::NotStarted;
    const quint8 copy = boxes.compressed ? CMD_SHOWPACKED : CMD_SHOWBLOCK;

    if (!session.open())
        return session.outcome();
    link.sendaddress(CMD_DISPADDR, quint32(*display), true);
    if (!session.expect(ACK, NoAckText))
        return session.finish();
    link.sendaddress(CMD_MEMADDR, quint32(*memory), false);
    if (!session.expect(ACK, NoAckText))
        return session.finish();
    link.sendcommand(copy);
    for (char b : le16(quint32(*width)) + le16(quint32(*height)))
        link.sendbyte(quint8(b));
    if (!session.expect(DC4, NoDc4TransferText))
        return session.finish();
    session.endFrame(NoAckText);
    return session.finish();
}

} // namespace tavik
