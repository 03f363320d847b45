// The module model's frame parser on traffic from the host, with the first byte choosing how:
//
//   - arbitrary bytes, fed a byte at a time at the model's own line speed, with a fault chosen by
//     the first byte. Nothing may crash, every byte draws at most a reply and an extra byte, the
//     module never goes deaf, and its logs stay within their limits however much comes in;
//   - valid frames of every command built from the input, each to the module's own address, the
//     common address 0 or another module's. A frame for this module draws exactly the replies the
//     command's pacing asks for, byte by byte, and ACK after its end pair, and does its work: its
//     data lands at its address, its registers take their values, its settings take effect. A
//     frame for another module draws nothing and changes nothing.

#include "fuzzcheck.h"
#include "link/protocol.h"
#include "registers/registermap.h"
#include "sim/modulemodel.h"

#include <map>

using namespace tavik;
using tavik::fuzz::check;
using tavik::sim::FrameRecord;
using tavik::sim::ModuleModel;

namespace {

// Small, so a few frames already wrap every log.
constexpr int LogLimit = 3;

// The first byte: the low five bits number the reply the fault hits, the top three choose it.
void chooseFault(ModuleModel &model, quint8 choice)
{
    const int at = choice & 0x1F;
    switch (choice >> 5) {
    case 0:
        model.faults.noReplyAt = at;
        break;
    case 1:
        model.faults.nakAt = at;
        break;
    case 2:
        model.faults.wrongAt = at;
        break;
    case 3:
        model.faults.extraAt = at;
        break;
    case 4:
        model.faults.hangupAfter = at;
        break;
    default:
        break; // no fault
    }
}

// The first byte's top three bits that choose valid frames instead of arbitrary bytes.
constexpr int FramesMode = 7;

// What the module holds as the frames so far have left it, kept here from what they ask for.
struct Expected {
    std::array<quint8, RegisterCount> registers{};
    std::map<quint32, quint8> memory; // written bytes; the rest reads FF
    quint32 writePointer = 0;
    quint32 memoryAddress = 0;
    quint32 displayAddress = 0;
    quint8 x = 0, y = 0, size = 0, foreground = 15, background = 0;
    QByteArray codes; // the character codes since the last clear
    int clears = 0;
    int inits = 0;
    qint64 blocks = 0;
};

quint32 address24(const QByteArray &args)
{
    return quint8(args[0]) | quint32(quint8(args[1])) << 8 | quint32(quint8(args[2])) << 16;
}

// One frame's bytes on the wire, each with the replies the module owes right after it.
struct WireByte {
    quint8 byte;
    QByteArray replies;
};

// The frame, and what it does to expected as the module takes it.
QList<WireByte> frameFor(const CommandInfo &command, quint8 address, bool answered, bool leadPair,
                         const QByteArray &args, Expected &e)
{
    QList<WireByte> wire;
    if (leadPair)
        wire << WireByte{ETX, {}} << WireByte{ETX, {}};
    wire << WireByte{STX, {}} << WireByte{address, {}} << WireByte{command.code, {}};
    const auto owe = [&](quint8 reply) {
        if (answered)
            wire.last().replies.append(char(reply));
    };
    if (command.pacing == Pacing::AfterCommand)
        owe(DC4);
    for (qsizetype k = 0; k < args.size(); ++k) {
        const auto b = quint8(args[k]);
        wire << WireByte{b, {}};
        if (b == ETX)
            wire << WireByte{FILL, {}};
        const qsizetype n = k + 1; // arguments in so far
        switch (command.pacing) {
        case Pacing::PerBlock:
            if (n % PaceBlock == 0)
                owe(DC4);
            break;
        case Pacing::PerArgument:
            if (n > headBytes(command.arguments))
                owe(DC4);
            break;
        case Pacing::ValuePerIndex:
            owe(b < RegisterCount ? e.registers[b] : 0);
            break;
        case Pacing::AfterArguments:
            if (n == fixedBytes(command.arguments))
                owe(DC4);
            break;
        case Pacing::AckOnly:
        case Pacing::AfterCommand:
            break;
        }
        if (!answered)
            continue;
        // Bytes stored and registers written as they come.
        if (command.code == CMD_WRITEMEM) {
            e.memory[e.writePointer] = b;
            e.writePointer = (e.writePointer + 1) & MaxAddress24;
        } else if (command.code == CMD_WRITEREGS && k > 0 &&
                   quint64(args[0] & 0xFF) + k - 1 < RegisterCount) {
            e.registers[size_t(quint8(args[0]) + k - 1)] = b;
        } else if (command.code == CMD_TEXT) {
            e.codes.append(char(b));
        }
    }
    wire << WireByte{ETX, {}} << WireByte{ETX, {}};
    owe(ACK);
    if (!answered)
        return wire;
    // Settings at the ACK.
    switch (command.code) {
    case CMD_DISPADDR:
        e.displayAddress = address24(args);
        break;
    case CMD_MEMADDR:
        e.memoryAddress = e.writePointer = address24(args);
        break;
    case CMD_TEXTPOS:
        e.x = quint8(args[0]);
        e.y = quint8(args[1]);
        break;
    case CMD_ATTR:
        e.size = quint8(args[0]);
        e.foreground = quint8(args[1]);
        e.background = quint8(args[2]);
        break;
    case CMD_CLEAR:
        e.codes.clear();
        ++e.clears;
        break;
    case CMD_INIT:
        ++e.inits;
        break;
    case CMD_SHOWBLOCK:
    case CMD_SHOWPACKED:
        ++e.blocks;
        break;
    default:
        break;
    }
    return wire;
}

// The module against what the frames asked of it.
void checkState(const ModuleModel &model, const Expected &e, const CommandInfo &command,
                const QByteArray &args, bool answered, quint32 writtenFrom)
{
    check(model.registers == e.registers, "the registers hold what was written to them");
    check(model.memoryAddress() == e.memoryAddress && model.displayAddress() == e.displayAddress,
          "the memory and display addresses are the ones last set");
    const ModuleModel::CharacterMode &text = model.text();
    check(text.x == e.x && text.y == e.y, "the writing position is the one last set");
    check(text.size == e.size && text.foreground == e.foreground && text.background == e.background,
          "the attributes are the ones last set");
    check(text.codes == e.codes.right(ModuleModel::TextLogBytes) && text.clears == e.clears,
          "the character codes are the ones sent since the last clear");
    check(model.initCount() == e.inits, "every initialise counts");
    check(model.blockCount() == e.blocks, "every block copy counts");
    if (!answered)
        return;
    if (command.code == CMD_WRITEMEM) {
        // This frame's bytes, each at its address.
        for (qsizetype k = 0; k < args.size(); ++k) {
            const quint32 at = (writtenFrom + quint32(k)) & MaxAddress24;
            check(model.memoryAt(at) == e.memory.at(at), "the data lands at its address");
        }
    }
    if (command.code == CMD_SHOWBLOCK || command.code == CMD_SHOWPACKED) {
        const sim::BlockRecord &block = model.blocks().last();
        check(block.display == e.displayAddress && block.memory == e.memoryAddress &&
                  block.width == (quint8(args[0]) | quint32(quint8(args[1])) << 8) + 1 &&
                  block.height == (quint8(args[2]) | quint32(quint8(args[3])) << 8) + 1 &&
                  block.packed == (command.code == CMD_SHOWPACKED),
              "a block is copied from the memory address to the display address");
        const sim::DisplayGeometry display = model.geometry();
        if (!block.packed && block.width <= display.rowBytes &&
            e.displayAddress < display.bytes()) {
            // Its first row, as the memory holds it, where no later row overlaps it.
            const quint32 n = std::min(block.width, display.bytes() - e.displayAddress);
            for (quint32 k = 0; k < n; ++k) {
                const auto written = e.memory.find((e.memoryAddress + k) & MaxAddress24);
                const quint8 byte = written == e.memory.end() ? 0xFF : written->second;
                check(model.displayAt(e.displayAddress + k) == byte,
                      "a block's first row lands at the display address");
            }
        }
    }
}

void frames(const uint8_t *data, size_t size)
{
    ModuleModel model;
    Expected e;
    e.registers = model.registers;
    for (size_t i = 0; i < size;) {
        // A command, an address (common, this module's, another module's) and a lead pair or
        // not; then the arguments: as many as the command has, or a count and that many.
        const uint8_t op = data[i++];
        const CommandInfo &command = CommandTable[op % CommandTable.size()];
        const int to = op / CommandTable.size() % 3;
        const bool leadPair = op / CommandTable.size() / 3 % 2 != 0;
        const int fixed = fixedBytes(command.arguments);
        qsizetype count = fixed;
        if (fixed == AnyCount) {
            if (i >= size)
                break;
            count = std::max<qsizetype>(data[i++], headBytes(command.arguments));
        }
        if (i + size_t(count) > size)
            break;
        const QByteArray args(reinterpret_cast<const char *>(data + i), count);
        i += size_t(count);

        const quint8 own = e.registers[ModuleAddressIndex];
        const quint8 other = own == MaxModuleAddress ? 1 : quint8(own + 1);
        const quint8 address = to == 0 ? 0 : to == 1 ? own : other;
        const bool answered = to != 2;
        const quint32 writtenFrom = e.writePointer;
        const qint64 framesBefore = model.frameCount();
        for (const WireByte &w : frameFor(command, address, answered, leadPair, args, e)) {
            check(model.moduleBaud() > 0, "the module always has a speed");
            model.setLineBaud(model.moduleBaud());
            check(model.feed(w.byte) == w.replies,
                  answered
                      ? "a frame for the module draws the replies its command's pacing asks for"
                      : "a frame for another module draws nothing");
        }
        check(model.frameCount() == framesBefore + 1, "the frame is logged once");
        const FrameRecord &frame = model.frames().last();
        check(frame.complete && frame.address == address && frame.command == command.code &&
                  frame.answered == answered && frame.accepted == answered &&
                  frame.argCount == args.size(),
              "the frame is logged as it went");
        checkState(model, e, command, args, answered, writtenFrom);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] >> 5 == FramesMode) {
        frames(data + 1, size - 1);
        return 0;
    }
    ModuleModel model;
    model.setLogLimit(LogLimit);
    chooseFault(model, data[0]);

    qint64 fed = 0;
    for (size_t i = 1; i < size && !model.hangupDue(); ++i) {
        check(model.moduleBaud() > 0, "the module always has a speed");
        model.setLineBaud(model.moduleBaud());
        const QByteArray replies = model.feed(data[i]);
        ++fed;
        check(replies.size() <= 2, "a byte draws at most a reply and an extra byte");
    }
    check(model.receivedCount() == fed, "every byte is counted");

    check(model.frames().size() <= LogLimit && model.blocks().size() <= LogLimit &&
              model.notes().size() <= LogLimit,
          "no log holds more than its limit");
    check(model.frameCount() >= model.frames().size() &&
              model.blockCount() >= model.blocks().size() &&
              model.noteCount() >= model.notes().size(),
          "the counts include every kept entry");
    for (const FrameRecord &frame : model.frames()) {
        check(frame.args.size() <= FrameRecord::LoggedBytes &&
                  frame.replies.size() <= FrameRecord::LoggedBytes,
              "a frame keeps at most LoggedBytes of its bytes");
        check(frame.argCount >= frame.args.size() && frame.replyCount >= frame.replies.size(),
              "a frame's counts are whole");
        check(frame.argCount <= fed, "a frame has no more arguments than bytes came in");
    }
    check(model.text().codes.size() <= ModuleModel::TextLogBytes,
          "the character-mode output keeps its last TextLogBytes codes");
    check(!model.stateJson().isEmpty(), "the state can be written");
    return 0;
}
