#pragma once

#include "common/reporter.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tavik {

class ImageDocument;
class Link;

// A block's width and height travel as 16-bit counts less one: 1..65536.
inline constexpr qint64 MaxBlockSide = 65536;

// What the image exchanges read from the main window at the moment of the click.
struct ImageBoxes {
    QString eepromAdd;       // "EEprom Add": memory address in the module, 0..16777215
    QString displayAdd;      // "Display Add": display address, 0..16777215
    QString blockX;          // "Block Size" X: block width in bytes, 1..65536
    QString blockY;          // "Block Size" Y: block height in rows, 1..65536
    bool compressed = false; // "Use compressed data."
};

// The checks every upload makes before the port is opened, for n bytes from the "EEprom Add"
// box: the box's range, an image with bytes, and the memory it takes. A refusal is reported and
// gives nothing; else the address.
std::optional<quint32> uploadAddress(const ImageBoxes &boxes, qint64 n, Reporter &report);

// The bytes "Send image to EEprom" stores of the document: the compressed stream and the 0 after
// it, or the flattened bitmap, Height x RowBytes; 0 when there is nothing to store.
qint64 uploadBytes(const ImageDocument &document, bool compressed);

// "Send image to EEprom": stores the document's compressed stream (compdata, complen + 1 bytes:
// the stream and the 0 after it) or its flattened bitmap in the module's memory from the
// "EEprom Add" address, in one memory-write frame paced by a DC4 for every complete 64 data
// bytes. Every value is checked before the port is opened; a bad one is refused with a message
// and nothing is sent.
Outcome sendcompressed(Link &link, const ImageDocument &document, const ImageBoxes &boxes,
                       Reporter &report);
Outcome senduncompressed(Link &link, const ImageDocument &document, const ImageBoxes &boxes,
                         Reporter &report);
Outcome sendimage(Link &link, const ImageDocument &document, const ImageBoxes &boxes,
                  Reporter &report);

// "Transfer image to display": has the module copy the block of "Block Size" from the
// "EEprom Add" address to the "Display Add" address, expanding it on the way when
// "Use compressed data." is ticked. Reads the boxes only, never the loaded image.
Outcome transferimage(Link &link, const ImageBoxes &boxes, Reporter &report);

// The progress bar of the "Sending..." window over a total of P bytes: its maximum, and its
// value after data byte i (from 0).
int sendingMaximum(qint64 total);
int sendingValue(qint64 i, qint64 total);

inline constexpr const char *NoAck2Text = "Communication error no ack2 !";
inline constexpr const char *NoDc4TransferText = "Communication error no DC4!";

} // namespace tavik
