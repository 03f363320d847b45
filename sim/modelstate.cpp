// The model's state as JSON, for tavik-sim's state file and the tests.

#include "sim/modulemodel.h"

#include <QJsonArray>

namespace tavik::sim {

namespace {

QJsonObject displayJson(const DisplayGeometry &g)
{
    return QJsonObject{
        {QStringLiteral("width"), g.width},
        {QStringLiteral("height"), g.height},
        {QStringLiteral("depth"), g.depth},
        {QStringLiteral("rowBytes"), qint64(g.rowBytes)},
    };
}

QJsonObject frameJson(const FrameRecord &f)
{
    return QJsonObject{
        {QStringLiteral("address"), f.address},
        {QStringLiteral("command"), f.command},
        {QStringLiteral("args"), QString::fromLatin1(f.args.toHex())},
        {QStringLiteral("argCount"), f.argCount},
        {QStringLiteral("replies"), QString::fromLatin1(f.replies.toHex())},
        {QStringLiteral("replyCount"), f.replyCount},
        {QStringLiteral("complete"), f.complete},
        {QStringLiteral("accepted"), f.accepted},
        {QStringLiteral("answered"), f.answered},
        {QStringLiteral("abandoned"), f.abandoned},
    };
}

} // namespace

QJsonObject ModuleModel::stateJson() const
{
    QJsonArray regs;
    for (quint8 r : registers)
        regs.append(r);

    QJsonArray ranges;
    for (const auto &[start, end] : writtenRanges()) {
        ranges.append(QJsonObject{
            {QStringLiteral("address"), qint64(start)},
            {QStringLiteral("length"), qint64(end - start)},
            {QStringLiteral("hex"), QString::fromLatin1(memory(start, end - start).toHex())},
        });
    }

    QJsonArray blocks;
    for (const BlockRecord &b : m_blocks) {
        blocks.append(QJsonObject{
            {QStringLiteral("display"), qint64(b.display)},
            {QStringLiteral("memory"), qint64(b.memory)},
            {QStringLiteral("width"), qint64(b.width)},
            {QStringLiteral("height"), qint64(b.height)},
            {QStringLiteral("packed"), b.packed},
            {QStringLiteral("length"), qint64(b.landed)},
            {QStringLiteral("hex"),
             QString::fromLatin1(
                 displayBlock(b.display, b.width, b.height, JsonBlockBytes).toHex())},
        });
    }

    const QJsonObject text{
        {QStringLiteral("size"), m_text.size},
        {QStringLiteral("foreground"), m_text.foreground},
        {QStringLiteral("background"), m_text.background},
        {QStringLiteral("x"), m_text.x},
        {QStringLiteral("y"), m_text.y},
        {QStringLiteral("column"), m_text.column},
        {QStringLiteral("row"), m_text.row},
        {QStringLiteral("hex"), QString::fromLatin1(m_text.codes.toHex())},
        {QStringLiteral("text"), QString::fromLatin1(m_text.codes)},
        {QStringLiteral("clears"), m_text.clears},
    };

    QJsonArray frames;
    for (const FrameRecord &f : m_frames)
        frames.append(frameJson(f));

    return QJsonObject{
        {QStringLiteral("registers"), regs},
        {QStringLiteral("moduleBaud"), moduleBaud()},
        {QStringLiteral("lineBaud"), m_lineBaud},
        {QStringLiteral("received"), m_received},
        {QStringLiteral("memoryAddress"), qint64(m_memoryAddress)},
        {QStringLiteral("memory"), ranges},
        {QStringLiteral("display"), displayJson(geometry())},
        {QStringLiteral("displayAddress"), qint64(m_displayAddress)},
        {QStringLiteral("blocks"), blocks},
        {QStringLiteral("blockCount"), m_blockCount},
        {QStringLiteral("text"), text},
        {QStringLiteral("inits"), m_initCount},
        {QStringLiteral("frames"), frames},
        {QStringLiteral("frameCount"), m_frameCount},
        {QStringLiteral("notes"), QJsonArray::fromStringList(m_notes)},
    };
}

} // namespace tavik::sim
