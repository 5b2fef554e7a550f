/*
 * Walks a score from its parts through pages and systems down to the staves, and on to the records
 * in each stave's stream. Each walk builds on the one before: the record walk takes its blocks
 * from the block walk, which locks the handles that the handle walk gives. The visitor runs inside
 * these nested callbacks, so a block or record pointer should not be kept after it returns.
 */
#include "stave_walk.h"

#include "locked_node.h"
#include "stave_block.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>

void ForEachStaveHandle(ScoreContext& context, const std::function<void(HBLOCK stave)>& visit)
{
    ForEachLockedChild<ScorePart>(
        context.m_ahScoreParts, context.m_nScorePartCount, [&](ScorePart& part) {
            ForEachLockedChild<ScorePage>(part.m_ahPages, part.m_nPageCount, [&](ScorePage& page) {
                ForEachLockedChild<ScoreSystem>(page.m_ahSystems, page.m_nSystemCount,
                                                [&](ScoreSystem& system) {
                                                    for (int t = 0; t < system.m_nStaveCount; ++t)
                                                        visit(system.m_ahStaves[t]);
                                                });
            });
        });
}

void ForEachStaveBlock(ScoreContext& context, const std::function<void(std::uint8_t* block)>& visit)
{
    ForEachStaveHandle(context, [&](HBLOCK stave) {
        WithLockedNode<std::uint8_t>(stave, [&](std::uint8_t& block) { visit(&block); });
    });
}

void ForEachRecordInBlock(std::uint8_t* block, const std::function<void(std::uint8_t* record)>& visit)
{
    const StaveHeader* header = StaveHeaderOf(block);
    std::uint8_t* stream = StaveStreamOf(block);
    const int used = std::min<int>(header->m_nUsed, header->m_nSize - kStaveHeaderSize);
    for (int offset = 0; offset + 5 <= used;) {
        std::uint8_t* record = stream + offset;
        // Bytes of no known kind are stepped over one at a time until a record is recognised
        // again.
        if (GetObjectType(record) < 0) {
            ++offset;
            continue;
        }
        // A record running past the used bytes is not visited: with 100 used, one of 20 bytes at
        // 90 is left out and the walk ends.
        if (offset + RecordSizeOf(record) <= used)
            visit(record);
        // The size is read again after the visit, so a visitor that changes it changes the step. A
        // size of 0 still moves on by one byte.
        offset += std::max<int>(RecordSizeOf(record), 1);
    }
}

void ForEachStaveRecord(ScoreContext& context,
                        const std::function<void(const std::uint8_t* record)>& visit)
{
    ForEachStaveBlock(context, [&](std::uint8_t* block) {
        ForEachRecordInBlock(block, [&](std::uint8_t* record) { visit(record); });
    });
}
