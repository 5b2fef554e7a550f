// The last check of a chord before its marks are searched and it is handed
// over: what is left of it must look like a chord with its stem on the
// right side, and the stem is cut back to its heads.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/chord_marks.h"
#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stave_params.h"

#include <algorithm>

namespace
{

// A short stem, under 3/4 of the staff height, (3H + 2) / 4 (pixels)...
constexpr int kShortStemQuarters = 3;
// ...is too short at 3/8 of it or less, (3H + 4) / 8 (pixels).
constexpr int kTooShortEighths = 3;
// A lone head within a quarter of the staff height of the free end, (H + 2) / 4 (pixels).
constexpr int kFreeEndQuarters = 1;
// Heads under the flag lie within 1.5 head heights of the free end (halves of a head height).
constexpr int kFlagReachHalfHeads = 3;

// Rows from the head to the stem's free end.
int DistanceToFreeEnd(const CLocStem& stem, const LRect& head)
{
    return stem.m_bDown != 0 ? stem.m_rcStem.bottom - head.bottom : head.top - stem.m_rcStem.top;
}

// Filled heads the flag covers over more than half their height near the
// free end are the flag's own strokes; one head always stays.
void DropHeadsInFlag(CLocStem& stem)
{
    for (int k = stem.m_nNotes - 1; k >= 0 && stem.m_nNotes > 1; --k) {
        const CLocNote& head = stem.m_Note[static_cast<std::size_t>(k)];
        const LRect common = IntersectRect(head.m_rcHead, stem.m_rcFlag);
        if (head.m_bFilled != 0 && common.Height() * 2 > head.m_rcHead.Height() &&
            2 * DistanceToFreeEnd(stem, head.m_rcHead) < kFlagReachHalfHeads * head.m_rcHead.Height())
            stem.RemoveNote(k);
    }
    stem.OrderNoteHeads();
}

} // namespace

int CLocStem::CheckAndTrim(const CRecognitionPage& page, const CLocStaveParams& params, bool bowings)
{
    const int h = params.m_nStaffHeight;
    DecideDirection();
    RemoveStrayHeads(nullptr);
    if (m_nNotes == 0)
        return 1;

    int filled = 0;
    for (int k = 0; k < m_nNotes; ++k)
        filled += m_Note[static_cast<std::size_t>(k)].m_bFilled != 0 ? 1 : 0;
    if (filled > 0 && filled < m_nNotes) {
        RemoveHeadsByFill(1);
        filled = m_nNotes;
    }
    OrderNoteHeads();
    RecalcHeadRects();

    const int length = m_rcStem.Height();
    if (length < (kShortStemQuarters * h + 2) / 4) {
        const int above = m_rcHeads.top - m_rcStem.top;
        const int below = m_rcStem.bottom - m_rcHeads.bottom;
        if (m_bDown != 0 ? above > below : below > above)
            return 1;
    }
    if (m_nNotes == 1 && DistanceToFreeEnd(*this, m_rcHeads) < (kFreeEndQuarters * h + 2) / 4)
        return 1;
    m_bFilled = filled > 0 ? 1 : 0;
    if (length <= (kTooShortEighths * h + 4) / 8)
        return 1;

    DecideDots();
    if (filled > 1 && m_nFlags > 0)
        DropHeadsInFlag(*this);

    // A stem reaching past its heads on the side away from its free end is
    // cut there; one that ends inside its last head (as printed stems do,
    // at the head's middle) keeps its end.
    bool cut = false;
    if (m_nNotes > 0) {
        RecalcHeadRects();
        if (m_bDown != 0 && m_rcStem.top < m_rcHeads.top) {
            m_rcStem.top = m_rcHeads.top;
            cut = true;
        } else if (m_bDown == 0 && m_rcStem.bottom > m_rcHeads.bottom) {
            m_rcStem.bottom = m_rcHeads.bottom;
            cut = true;
        }
    }
    if (cut)
        UpdateBounds(1);

    FindNoteMarks(page, params, bowings);
    if ((m_dwMarks & (kMarkTenutoAbove | kMarkTenutoBelow)) != 0 && m_nLedger > 0)
        MatchPendingMarks(m_rcLedger, params);
    return 0;
}
