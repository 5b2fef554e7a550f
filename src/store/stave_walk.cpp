#include "stave_walk.h"

#include "stave_block.h"
#include "vov_object.h"

#include <algorithm>

namespace
{

// Locks a child block for the length of one visit.
template <typename Node, typename Visit> void visitLocked(HBLOCK handle, Visit visit)
{
    if (auto* node = static_cast<Node*>(platform::BlockLock(handle))) {
        visit(*node);
        platform::BlockUnlock(handle);
    }
}

} // namespace

void ForEachStaveBlock(ScoreContext& context, const std::function<void(std::uint8_t* block)>& visit)
{
    for (int p = 0; p < context.m_nScorePartCount; ++p) {
        visitLocked<ScorePart>(context.m_ahScoreParts[p], [&](ScorePart& part) {
            for (int g = 0; g < part.m_nPageCount; ++g) {
                visitLocked<ScorePage>(part.m_ahPages[g], [&](ScorePage& page) {
                    for (int s = 0; s < page.m_nSystemCount; ++s) {
                        visitLocked<ScoreSystem>(page.m_ahSystems[s], [&](ScoreSystem& system) {
                            for (int t = 0; t < system.m_nStaveCount; ++t) {
                                const HBLOCK stave = system.m_ahStaves[t];
                                if (auto* block =
                                        static_cast<std::uint8_t*>(platform::BlockLock(stave))) {
                                    visit(block);
                                    platform::BlockUnlock(stave);
                                }
                            }
                        });
                    }
                });
            }
        });
    }
}

void ForEachStaveRecord(ScoreContext& context,
                        const std::function<void(const std::uint8_t* record)>& visit)
{
    ForEachStaveBlock(context, [&](std::uint8_t* block) {
        const StaveHeader* header = StaveHeaderOf(block);
        const std::uint8_t* stream = StaveStreamOf(block);
        const int used = std::min<int>(header->m_nUsed, header->m_nSize - kStaveHeaderSize);
        for (int offset = 0; offset + 5 <= used;) {
            const std::uint8_t* record = stream + offset;
            if (GetObjectType(record) < 0) {
                ++offset;
                continue;
            }
            if (offset + record[4] <= used)
                visit(record);
            offset += std::max<int>(record[4], 1);
        }
    });
}
