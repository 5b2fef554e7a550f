/*
 * Copies the title texts and the header fields of each score part between a version and a
 * ScoreHeads record, in both directions. Each part's node is reached through WithLockedNode, and
 * parts are matched by index alone.
 */
#include "store/score_heads.h"

#include "store/locked_node.h"

#include <algorithm>
#include <cstring>

void TakeScoreHeads(const ScoreContext& context, ScoreHeads& heads)
{
    std::memcpy(heads.m_szTitle, context.m_szTitle, sizeof heads.m_szTitle);
    std::memcpy(heads.m_szSubtitle, context.m_szSubtitle, sizeof heads.m_szSubtitle);
    const int count = std::clamp<int>(context.m_nScorePartCount, 0, kMaxScoreParts);
    heads.m_nScoreParts = static_cast<std::int16_t>(count);
    for (int index = 0; index < count; ++index) {
        ScorePartHead& head = heads.m_aParts[index];
        // Clearing the head first keeps nothing from an earlier use of the record, even if the
        // part's node is not read.
        head = ScorePartHead{};
        WithLockedNode<ScorePart>(context.m_ahScoreParts[index], [&head](const ScorePart& part) {
            head.m_wTop = part.m_wWord;
            head.m_bVisibility = part.m_bHeaderVisibility;
            head.m_bFlags = part.m_bFlags & kScorePartHeaderFlags;
            std::memcpy(head.m_szName, part.m_szName, sizeof head.m_szName);
        });
    }
}

void PutScoreHeads(ScoreContext& context, const ScoreHeads& heads)
{
    std::memcpy(context.m_szTitle, heads.m_szTitle, sizeof context.m_szTitle);
    std::memcpy(context.m_szSubtitle, heads.m_szSubtitle, sizeof context.m_szSubtitle);
    // With five parts in the version and three in the record, the first three are written and the
    // others keep their heads.
    const int count = std::min<int>({context.m_nScorePartCount, heads.m_nScoreParts, kMaxScoreParts});
    for (int index = 0; index < count; ++index) {
        const ScorePartHead& head = heads.m_aParts[index];
        WithLockedNode<ScorePart>(context.m_ahScoreParts[index], [&head](ScorePart& part) {
            part.m_wWord = head.m_wTop;
            part.m_bHeaderVisibility = head.m_bVisibility;
            // The old header bits are masked out first, so a flag that is clear in the record ends
            // up clear in the part; OR alone could only set it.
            part.m_bFlags = static_cast<std::uint8_t>((part.m_bFlags & ~kScorePartHeaderFlags) |
                                                      head.m_bFlags);
            std::memcpy(part.m_szName, head.m_szName, sizeof part.m_szName);
        });
    }
}
