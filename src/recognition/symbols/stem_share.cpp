// Two stems over the same heads: how well each stem fits its heads, the
// heads both claim, and a stem shortened to a break in its line.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stave_params.h"

#include <algorithm>

namespace
{

// A long stem is longer than 4/7 of the staff height, (4H + 6) / 7 (pixels).
constexpr int kLongStemSevenths = 4;
// A head overlaps another by a fifth of its width (pixels, of this head's width)...
constexpr int kShareWidthFraction = 5;
// ...and a sixth of its height (pixels, of this head's height).
constexpr int kShareHeightFraction = 6;
// A stem reaches a head by more than a sixth of the head's height, rounded up (pixels).
constexpr int kReachHeightFraction = 6;

} // namespace

int CLocStem::ShareScore(const CLocStaveParams& params, const CLocStem& other) const
{
    const int h = params.m_nStaffHeight;
    const int s = (h + 2) / 4;
    int score = m_rcStem.Height() > (kLongStemSevenths * h + 6) / 7 ? 1 : 0;
    const int above = m_rcHeads.top - m_rcStem.top;
    const int below = m_rcStem.bottom - m_rcHeads.bottom;
    const bool fitsDown = above < s && below > s && m_nRight >= m_nLeft;
    const bool fitsUp = above > s && below < s && m_nLeft >= m_nRight;
    const bool crossesFlag = m_bDown == 0 && below > s && other.m_bDown != 0 && other.m_nFlags > 0 &&
                             RectsMeet(m_rcStem, other.m_rcFlag);
    if (fitsDown || fitsUp || crossesFlag)
        ++score;
    return score;
}

int CLocStem::ShortenTo(int top, int bottom)
{
    bool changed = false;
    if (top > m_rcStem.top) {
        m_rcStem.top = top;
        changed = true;
    }
    if (bottom < m_rcStem.bottom) {
        m_rcStem.bottom = bottom;
        changed = true;
    }
    if (!changed || m_nNotes == 0)
        return 0;
    bool removed = false;
    for (int k = m_nNotes - 1; k >= 0; --k) {
        const LRect& head = m_Note[static_cast<std::size_t>(k)].m_rcHead;
        const int d = (head.Height() + kReachHeightFraction / 2) / kReachHeightFraction;
        if (head.top + d >= m_rcStem.bottom || head.bottom - d <= m_rcStem.top) {
            RemoveNote(k);
            removed = true;
        }
    }
    if (removed && m_nNotes > 0)
        UpdateBounds(1);
    return removed ? 1 : 0;
}

int CLocStem::MatchSharedHeads(CLocStem& other, const LRect& area, std::array<int, kStemNoteSlots>& mine,
                               std::array<int, kStemNoteSlots>& theirs, int& shared, int& conflicts, int& lowPos,
                               int& highPos)
{
    mine.fill(0);
    theirs.fill(0);
    shared = 0;
    conflicts = 0;
    bool overlapping = false;
    bool mineChanged = false;
    bool theirsChanged = false;
    for (int i = 0; i < m_nNotes; ++i) {
        CLocNote& head = m_Note[static_cast<std::size_t>(i)];
        if (!RectsMeet(head.m_rcHead, area))
            continue;
        for (int j = 0; j < other.m_nNotes; ++j) {
            CLocNote& theirHead = other.m_Note[static_cast<std::size_t>(j)];
            const LRect common = IntersectRect(head.m_rcHead, theirHead.m_rcHead);
            if (common.IsEmpty() || common.Width() * kShareWidthFraction < head.m_rcHead.Width() ||
                common.Height() * kShareHeightFraction < head.m_rcHead.Height())
                continue;
            overlapping = true;
            if (head.m_nPos != theirHead.m_nPos) {
                if (mine[static_cast<std::size_t>(i)] == 0) {
                    mine[static_cast<std::size_t>(i)] = 2;
                    ++conflicts;
                }
                if (theirs[static_cast<std::size_t>(j)] == 0)
                    theirs[static_cast<std::size_t>(j)] = 2;
                continue;
            }
            mine[static_cast<std::size_t>(i)] = 1;
            theirs[static_cast<std::size_t>(j)] = 1;
            lowPos = shared == 0 ? head.m_nPos : std::min(lowPos, head.m_nPos);
            highPos = shared == 0 ? head.m_nPos : std::max(highPos, head.m_nPos);
            ++shared;
            // The accidental one of them found belongs to both.
            if (head.m_nAcc != kNoAccidental && theirHead.m_nAcc == kNoAccidental) {
                theirHead.m_nAcc = head.m_nAcc;
                theirHead.m_rcAcc = head.m_rcAcc;
                theirsChanged = true;
            } else if (head.m_nAcc == kNoAccidental && theirHead.m_nAcc != kNoAccidental) {
                head.m_nAcc = theirHead.m_nAcc;
                head.m_rcAcc = theirHead.m_rcAcc;
                mineChanged = true;
            }
            break;
        }
    }
    if (mineChanged)
        UpdateBounds(1);
    if (theirsChanged)
        other.UpdateBounds(1);
    return overlapping ? 1 : 0;
}
