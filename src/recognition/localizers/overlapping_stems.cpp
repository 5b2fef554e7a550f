// Stems of one stave whose chords overlap: two stems claiming the same
// heads, a stem line running through a neighbour's accidental, a flag read
// as a neighbour's hollow heads; the stem that loses goes, and accidentals
// two chords share stay with one of them.

#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_passes.h"

#include "recognition/symbols/chord_marks.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_rects.h"

namespace
{

// The tenuto marks a chord keeps until it knows its ledger lines.
constexpr std::uint32_t kPendingMarks = kMarkTenutoAbove | kMarkTenutoBelow;

// The first of the three comparisons that settles the pair; `which` names
// the stem to remove (1 for q, 0 for r). 0 when none settles it.
int SettlePair(const CRecognitionPage& page, CLocStem& q, CLocStem& r, int& which, const CLocStaveParams& params)
{
    if (q.ResolveSharedHeads(page, r, which, params) != 0)
        return 1;
    if (q.TrimAtAccidentals(r, which, params) != 0)
        return 1;
    return q.DropHeadsUnderFlag(r, which, params);
}

// Compares the stem at `i` with the stems after it while they can still
// reach it. False when the stem at `i` was removed (the next stem now
// stands at `i`).
bool ResolveStem(CLocalizer& localizer, const CRecognitionPage& page, int stave, int i)
{
    CLocStave& store = localizer.GetStave(stave);
    const CLocStaveParams& params = store.m_Params;
    const int h = params.m_nStaffHeight;
    for (int j = i + 1; j < store.GetStemCount();) {
        CLocStem& q = store.GetStem(i);
        CLocStem& r = store.GetStem(j);
        if (r.m_rcBounds.right < q.m_rcBounds.left - h)
            break;
        MatchPendingMarksBoth(q, r, params);
        if (!RectsMeet(q.m_rcBounds, r.m_rcBounds)) {
            ++j;
            continue;
        }
        int which = 0;
        if (SettlePair(page, q, r, which, params) != 0) {
            if (which != 0) {
                localizer.RemoveStemFromStave(stave, i);
                return false;
            }
            localizer.RemoveStemFromStave(stave, j);
            continue;
        }
        q.DropSharedAccidentals(r, params);
        ++j;
    }
    return true;
}

} // namespace

void MatchPendingMarksBoth(CLocStem& q, CLocStem& r, const CLocStaveParams& params)
{
    if ((q.m_dwMarks & kPendingMarks) != 0 && r.m_nLedger > 0)
        q.MatchPendingMarks(r.m_rcLedger, params);
    if ((r.m_dwMarks & kPendingMarks) != 0 && q.m_nLedger > 0)
        r.MatchPendingMarks(q.m_rcLedger, params);
}

void ResolveOverlappingStems(CLocalizer& localizer, const CRecognitionPage& page)
{
    const int staves = localizer.CountStaves();
    for (int k = 0; k < staves; ++k) {
        for (int i = 0; i < localizer.GetStave(k).GetStemCount();) {
            bool kept = true;
            try {
                kept = ResolveStem(localizer, page, k, i);
            } catch (const CLocExc&) {
                // The scan for this stem ends; the next stem follows.
            }
            if (kept)
                ++i;
        }
    }
}
