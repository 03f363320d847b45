// The module model's frame parser on arbitrary traffic from the host, fed a byte at a time at the
// model's own line speed, with a fault chosen by the first byte. Nothing may crash, every byte
// draws at most a reply and an extra byte, the module never goes deaf, and its logs stay within
// their limits however much comes in.

#include "fuzzcheck.h"
#include "sim/modulemodel.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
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
