#include "image/imagetransfer.h"

#include "app/module1.h"
#include "common/boxes.h"
#include "common/reporter.h"
#include "image/bmploader.h"

namespace tavik {

namespace {

const QString EepromAddBox = QStringLiteral("EEprom Add");
const QString DisplayAddBox = QStringLiteral("Display Add");
const QString BlockXBox = QStringLiteral("Block Size X");
const QString BlockYBox = QStringLiteral("Block Size Y");

// A message from the exchange, unless the program is closing under it.
void fail(Module1 &m, Reporter &report, const char *text)
{
    if (!m.aborted())
        report.message(QString::fromLatin1(text));
}

bool openPort(Module1 &m, Reporter &report)
{
    PortError error;
    if (m.setupport(&error))
        return true;
    report.message(Link::openErrorText(m.commport, error));
    return false;
}

// The upload proper, once every value has been checked. total is the progress total P.
Outcome upload(Module1 &m, quint32 address, const QByteArray &data, qint64 total, Reporter &report)
{
    if (!openPort(m, report))
        return Outcome::NotStarted;
    report.busy(true);
    report.sendingShown();

    bool ok = false;
    m.sendaddress(CMD_MEMADDR, address, true);
    if (m.getreply() != ACK) {
        fail(m, report, NoAckText);
    } else {
        m.sendstx();
        m.sendbyte(CMD_WRITEMEM);
        report.sendingMaximum(sendingMaximum(total));
        const qint64 n = data.size();
        const bool paced = m.sendpaced(
            data, [&](qint64 i) { report.sendingProgress(sendingValue(i, total), i + 1, n); });
        if (!paced) {
            fail(m, report, NoDc4UploadText);
        } else {
            m.sendetx();
            if (m.getreply() != ACK)
                fail(m, report, NoAck2Text);
            else
                ok = true;
        }
    }

    report.busy(false);
    m.closeport();
    report.sendingClosed();
    return ok ? Outcome::Done : Outcome::Failed;
}

// The checks every upload makes before the port is opened.
std::optional<quint32> uploadAddress(Module1 &m, const ImageBoxes &boxes, qint64 n,
                                     Reporter &report)
{
    if (!checkAddressBox(m, report))
        return std::nullopt;
    const auto address = readBox(boxes.eepromAdd, EepromAddBox, 0, MaxAddress24, report);
    if (!address)
        return std::nullopt;
    if (n <= 0) {
        report.message(QStringLiteral("There is no image to send: load a bitmap with pixels "
                                      "first."));
        return std::nullopt;
    }
    const qint64 last = *address + n - 1;
    if (last > qint64(MaxAddress24)) {
        report.message(QStringLiteral("The image does not fit in the module's memory: %1 bytes "
                                      "from address %2 would end at %3, beyond the last address "
                                      "16777215.")
                           .arg(n)
                           .arg(*address)
                           .arg(last));
        return std::nullopt;
    }
    return quint32(*address);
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

Outcome sendcompressed(Module1 &m, const ImageBoxes &boxes, Reporter &report)
{
    Exchange exchange(m);
    if (!exchange)
        return Outcome::NotStarted;
    // The stream and the 0 that stands after it in compdata.
    const qint64 n = m.complen > 0 && m.compdata.size() > m.complen ? m.complen + 1 : 0;
    const auto address = uploadAddress(m, boxes, n, report);
    if (!address)
        return Outcome::NotStarted;
    return upload(m, *address, m.compdata.left(n), m.complen, report);
}

Outcome senduncompressed(Module1 &m, const ImageBoxes &boxes, Reporter &report)
{
    Exchange exchange(m);
    if (!exchange)
        return Outcome::NotStarted;
    const qint64 n = qint64(m.bmpdata.Height) * m.bmpdata.RowBytes;
    const auto address = uploadAddress(m, boxes, n, report);
    if (!address)
        return Outcome::NotStarted;
    return upload(m, *address, flatten(m.bmpdata), n, report);
}

Outcome sendimage(Module1 &m, const ImageBoxes &boxes, Reporter &report)
{
    return boxes.compressed ? sendcompressed(m, boxes, report) : senduncompressed(m, boxes, report);
}

Outcome transferimage(Module1 &m, const ImageBoxes &boxes, Reporter &report)
{
    Exchange exchange(m);
    if (!exchange)
        return Outcome::NotStarted;
    if (!checkAddressBox(m, report))
        return Outcome::NotStarted;
    const auto display = readBox(boxes.displayAdd, DisplayAddBox, 0, MaxAddress24, report);
    if (!display)
        return Outcome::NotStarted;
    const auto memory = readBox(boxes.eepromAdd, EepromAddBox, 0, MaxAddress24, report);
    if (!memory)
        return Outcome::NotStarted;
    // Sizes travel as counts less one; the one comes off before the rounding.
    const auto width = readBox(boxes.blockX, BlockXBox, 1, 65536, report, -1);
    if (!width)
        return Outcome::NotStarted;
    const auto height = readBox(boxes.blockY, BlockYBox, 1, 65536, report, -1);
    if (!height)
        return Outcome::NotStarted;
    const quint8 copy = boxes.compressed ? CMD_SHOWPACKED : CMD_SHOWBLOCK;

    if (!openPort(m, report))
        return Outcome::NotStarted;
    bool ok = false;
    m.sendaddress(CMD_DISPADDR, quint32(*display), true);
    if (m.getreply() != ACK) {
        fail(m, report, NoAckText);
    } else {
        m.sendaddress(CMD_MEMADDR, quint32(*memory), false);
        if (m.getreply() != ACK) {
            fail(m, report, NoAckText);
        } else {
            m.sendstx();
            m.sendbyte(copy);
            for (char b : le16(quint32(*width)) + le16(quint32(*height)))
                m.sendbyte(quint8(b));
            if (m.getreply() != DC4) {
                fail(m, report, NoDc4TransferText);
            } else {
                m.sendetx();
                if (m.getreply() != ACK)
                    fail(m, report, NoAckText);
                else
                    ok = true;
            }
        }
    }
    m.closeport();
    return ok ? Outcome::Done : Outcome::Failed;
}

} // namespace tavik
