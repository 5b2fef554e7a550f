// The staves of a page filled with stems: the stroke candidates collected
// per stretch, loaded into the stave stores, copied into a neighbouring
// stave they reach into, and traced; the system boundaries between staves.

#include "recognition/localizers/loc_interface.h"

#include "recognition/localizers/loc_passes.h"
#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_passes.h"
#include "recognition/symbols/loc_exceptions.h"
#include "store/score_cursor.h"
#include "store/score_tree.h"

#include <vector>

namespace
{

// The copy rule weighs the gap below a stave in tenths: 3 of them, rounded.
constexpr int kGapTenthsReached = 3;
constexpr int kTenthsRounding = 5;
constexpr int kTenths = 10;

bool Usable(const CLocalizer& localizer, int i)
{
    const CLocStave* stave = localizer.AllocatedStave(i);
    if (stave == nullptr)
        return false;
    const CLocStaveParams& params = stave->m_Params;
    // A staff of fewer than 2 breakpoints has no slope to follow.
    return params.m_bSet != 0 && params.m_pStaff != nullptr && params.m_pStaff->BreakCount >= 2;
}

// A copy of `stem` into stave t; a stave already full takes no copy.
void CopyStem(CLocStave& target, CLocStem& stem)
{
    try {
        target.InsertStemSorted(stem);
    } catch (const CLocExc_NoEmptyStem&) {
        // The neighbour is full: the stem stays in its own stave only.
    }
}

void CopyIntoNeighbours(CLocalizer& localizer, int s)
{
    CLocStave& stave = localizer.StaveInUse(s);
    const CLocStaveParams& own = stave.m_Params;
    const int count = stave.GetStemCount();
    for (int k = 0; k < count; ++k) {
        CLocStem& stem = stave.m_Stems[k];
        if (stem.m_bCopied != 0)
            continue;
        const int x = stem.m_rcStem.left;
        const int top = stem.m_rcStem.top;
        const int bottom = stem.m_rcStem.bottom;
        const int h = own.m_nStaffHeight;
        if (s > 0 && Usable(localizer, s - 1)) {
            CLocStave& above = localizer.StaveInUse(s - 1);
            const int staffTop = TopLineAt(own, x);
            const int bottomAbove = TopLineAt(above.m_Params, x) + above.m_Params.m_nStaffHeight;
            if (top < (staffTop + bottomAbove + 1) / 2 &&
                (bottom < staffTop + h / 2 || top < bottomAbove + above.m_Params.m_nStaffHeight / 2))
                CopyStem(above, stem);
        }
        if (s < localizer.AttemptedStaves() - 1 && Usable(localizer, s + 1)) {
            CLocStave& below = localizer.StaveInUse(s + 1);
            const int staffBottom = TopLineAt(own, x) + h;
            const int topBelow = TopLineAt(below.m_Params, x);
            if (staffBottom + ((topBelow - staffBottom) * kGapTenthsReached + kTenthsRounding) / kTenths < bottom &&
                (staffBottom - h / 2 < top || topBelow - below.m_Params.m_nStaffHeight / 2 < bottom))
                CopyStem(below, stem);
        }
    }
}

} // namespace

int LocMergeRects(CLocalizer& localizer, const CRecognitionPage& page, const StaffRowSet& rows,
                  const SignWorkBuffers& lists, const SRect& above, const SRect& staff, const SRect& below,
                  int stave)
{
    CLocStemCollector& collector = localizer.StemCollector();
    collector.SetStave(stave);
    collector.SetSignSearch(&localizer);
    const StemCollectorStaves staves{rows.m_pPrevious, rows.m_pStaff, rows.m_pNext};
    return collector.Collect(page, localizer.KnownRegions(), staves, lists.m_Projection,
                             lists.m_Profile, above, staff, below);
}

namespace
{

// The page driver's work lists, in list order, then the current staff's
// block, as the transfer buffers of every stave.
void LendWorkLists(CLocalizer& localizer, const SignWorkBuffers& lists)
{
    const std::span<std::int16_t> spans[] = {lists.m_Strokes,     lists.m_AboveColumns, lists.m_StaffColumns,
                                             lists.m_BelowColumns, lists.m_Projection, lists.m_Profile,
                                             lists.m_ChordDiagrams, lists.m_Excluded,   lists.m_StaffBlocks,
                                             lists.m_GapBlocks,    lists.m_StaffBlock};
    TransferBuffers buffers{};
    for (std::size_t i = 0; i < buffers.size(); ++i)
        buffers[i] = spans[i].data();
    localizer.LendTransferBuffers(buffers);
}

} // namespace

int LocLoadStemCandidates(CLocalizer& localizer, const CRecognitionPage& page, int stave,
                          const SignWorkBuffers& lists)
{
    LendWorkLists(localizer, lists);
    CLocStemCollector& collector = localizer.StemCollector();
    collector.RemoveContained();
    try {
        CLocStave& store = localizer.GetStave(stave);
        if (store.m_Params.m_bSet == 0)
            throw CLocExc_BadStaveParams();
        // Only the collector's rectangles of this stave are loaded.
        const int count = collector.Stave() == stave ? collector.Count() : 0;
        std::vector<std::int16_t> candidates;
        candidates.reserve(1 + 4 * static_cast<std::size_t>(count));
        candidates.push_back(static_cast<std::int16_t>(count));
        for (int i = 0; i < count; ++i) {
            const SRect& r = collector.Rect(i);
            candidates.insert(candidates.end(), {r.left, r.top, r.right, r.bottom});
        }
        store.AddStemCandidates(page, localizer.LentBuffers(), candidates);
    } catch (const CLocExc&) {
        // The loading of this stave ends; what was loaded stays.
    }
    return 1;
}

void LocPrepareStaves(CLocalizer& localizer, const CRecognitionPage& page)
{
    for (int s = 0; s < localizer.AttemptedStaves(); ++s)
        if (Usable(localizer, s))
            CopyIntoNeighbours(localizer, s);
    for (int s = 0; s < localizer.CountStaves(); ++s) {
        try {
            localizer.StaveInUse(s).TraceStemBeams(page);
        } catch (const CLocExc&) {
            break;
        }
    }
    LocLinkBeams(localizer, page);
}

void LocMarkSystemBoundaries(CLocalizer& localizer, ScoreContext* context, int cursor)
{
    UnselectSystem(context, cursor);
    int a = 0;
    const int systems = GetSystemCount(context, cursor);
    for (int index = 0; index < systems && SelectSystem(context, cursor, index) != 0; ++index) {
        const int count = GetStaveCount(context, cursor);
        UnselectSystem(context, cursor);
        if (a < 0 || a >= kLocMaxStaves || count < 1 || a + count >= kLocMaxStaves)
            break;
        localizer.GetStaveLinkFlags(a).m_bPrevInSystem = 0;
        localizer.GetStaveLinkFlags(a + count - 1).m_bNextInSystem = 0;
        a += count;
    }
}

int LocMeanHeadWidth(const CLocalizer& localizer)
{
    const int staves = localizer.CountStaves();
    if (staves == 0)
        return 0;
    int sum = 0;
    for (int s = 0; s < staves; ++s)
        sum += localizer.StaveInUse(s).m_Params.m_nHeadWidthB;
    if (sum <= 0)
        return sum;
    return sum / staves;
}
