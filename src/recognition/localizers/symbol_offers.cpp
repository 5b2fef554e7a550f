// One candidate offered to the recognisers in their order: rests (a flag
// hook that came apart joined back; none fused to a chord's heads), whole
// notes off the staff, a thin
// vertical stroke of an arpeggio, dynamics marks. The first that takes it
// consumes it.

#include "recognition/localizers/candidate_scanner.h"

#include "recognition/localizers/localizer.h"
#include "recognition/localizers/dynamics_recognizer.h"
#include "recognition/localizers/outside_note_collector.h"
#include "recognition/symbols/loc_stave.h"
#include "recognition/symbols/loc_stem.h"
#include "recognition/symbols/ledger_note_recognizer.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/rest_recognizer.h"
#include "recognition/symbols/wavy_stroke.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The period limit of the thin-stroke test is a quarter staff height.
constexpr int kStrokePeriodDivisor = 4;

// A rest's ink ending closer than a quarter spacing before a chord's heads
// is an accidental fused to them (scans close the gap), never a rest:
// engraving keeps a rest at least half a spacing clear of the next head.
constexpr int kRestHeadGapDivisor = 4;

bool IsFlaggedRest(int restClass)
{
    return restClass >= kRestEighth && restClass <= kRest64th;
}

} // namespace

int CCandidateScanner::FindHookAbove(const LRect& rect) const
{
    const int half = rect.Width() / 2;
    for (int k = 0; k < static_cast<int>(m_Candidates.size()); ++k) {
        const SRect& c = m_Candidates[static_cast<std::size_t>(k)];
        if (!IsActive(c))
            continue;
        const LRect other = Extent(c);
        if (other.bottom <= rect.top && other.left >= rect.left - half && other.right <= rect.right + half &&
            rect.top - other.bottom < rect.Height() / 2)
            return k;
    }
    return -1;
}

bool CCandidateScanner::OfferToRests(LRect& rect, int staff)
{
    LRect copy = rect;
    int joined = -1;
    int restClass = 0;
    bool taken = false;
    for (;;) {
        int callClass = 0;
        int score = 0;
        if (RecognizeRestAt(copy, staff, callClass, score) == 0)
            break;
        LRect stroke{};
        if (callClass == kRestQuarter && !m_pRests->HasQuarterStroke(copy) &&
            IsArpeggioStroke(rect, staff, stroke))
            break;
        taken = true;
        restClass = callClass;
        rect = copy;
        if (joined >= 0)
            Consume(joined);
        if (!IsFlaggedRest(callClass))
            break;
        joined = FindHookAbove(copy);
        if (joined < 0)
            break;
        const LRect hook = Extent(m_Candidates[static_cast<std::size_t>(joined)]);
        copy = {std::min(copy.left, hook.left), std::min(copy.top, hook.top), std::max(copy.right, hook.right),
                std::max(copy.bottom, hook.bottom)};
    }
    if (!taken || EndsAtChordHeads(rect, staff))
        return false;
    try {
        AddRest(staff, rect, restClass);
    } catch (const CLocExc&) {
        // The rest is lost, but its ink was a rest: nobody else may take it.
    }
    return true;
}

bool CCandidateScanner::EndsAtChordHeads(const LRect& rect, int staff) const
{
    const CLocStave* stave = m_localizer.AllocatedStave(staff);
    if (stave == nullptr || staff >= std::clamp(m_table.Count, 0, kMaxPageStaves))
        return false;
    const int gap = m_table.Staves[staff].LineSpacing / kRestHeadGapDivisor;
    for (int i = 0; i < stave->m_nStems; ++i) {
        const LRect& heads = stave->m_Stems[static_cast<std::size_t>(i)].m_rcHeads;
        if (heads.IsEmpty() || heads.bottom <= rect.top || heads.top >= rect.bottom)
            continue;
        if (rect.left < heads.left && rect.right > heads.left - gap)
            return true;
    }
    return false;
}

int CCandidateScanner::RecognizeRestAt(LRect& rect, int staff, int& restClass, int& score)
{
    return m_pRests->RecognizeRest(rect, staff, restClass, score);
}

void CCandidateScanner::AddRest(int staff, const LRect& rect, int restClass)
{
    m_localizer.GetStave(staff);
    m_localizer.Rests().AddItem(staff, rect, restClass);
}

bool CCandidateScanner::OfferToOutsideNotes(LRect& rect, int staff)
{
    try {
        const CLocStaveParams& params = m_localizer.GetStave(staff).m_Params;
        int code = 0;
        if (!m_pOutsideNotes->RecognizeOutsideStaffNote(rect, staff, code, params))
            return false;
    } catch (const CLocExc&) {
        return false;
    }
    try {
        TakeOutsideNotes(staff, *m_pOutsideNotes);
    } catch (const CLocExc&) {
        // The heads are lost; the candidate was notes all the same.
    }
    return true;
}

void CCandidateScanner::TakeOutsideNotes(int staff, const CLedgerNoteRecognizer& recognizer)
{
    if (m_pNotes != nullptr)
        m_pNotes->Add(staff, recognizer);
}

bool CCandidateScanner::IsArpeggioStroke(const LRect& rect, int staff, LRect& stroke)
{
    if ((m_dwFlags & kScanThinStrokes) == 0)
        return false;
    int staffHeight = 0;
    try {
        staffHeight = m_localizer.GetStave(staff).m_Params.m_nStaffHeight;
    } catch (const CLocExc&) {
        return false;
    }
    SRect narrowed{};
    SetSRect(narrowed, rect.left, rect.top, rect.right, rect.bottom);
    if (IsWavyStroke(m_page, narrowed, m_ColumnProfile.values.get(), m_ColumnProfile.capacity,
                     staffHeight / kStrokePeriodDivisor) == 0)
        return false;
    stroke = {narrowed.left, narrowed.top, narrowed.right, narrowed.bottom};
    return true;
}

bool CCandidateScanner::OfferAsThinStroke(LRect& rect, int staff)
{
    // The table holds the stroke, not the candidate: a candidate that took
    // in the stem of the chord beside the stroke would put the arpeggio
    // over that stem, and the chord would not be found right of it.
    LRect stroke{};
    if (!IsArpeggioStroke(rect, staff, stroke))
        return false;
    m_localizer.AddArpeggioCandidate(staff, stroke);
    return true;
}

bool CCandidateScanner::OfferToDynamics(LRect& rect, int staff)
{
    return m_pDynamics->Recognize(rect, staff);
}

bool CCandidateScanner::ClassifySymbolCandidate(LRect& rect)
{
    const int staff = NearestStaff(rect);
    if (m_pRests != nullptr && OfferToRests(rect, staff))
        return true;
    if (m_pOutsideNotes != nullptr && OfferToOutsideNotes(rect, staff))
        return true;
    // A head between two staves may lie nearer the staff it does not belong
    // to: a head on five ledger lines above a piano system's lower staff is
    // nearer the upper staff, whose side of the gap holds no ledger line.
    // The staff across the gap has its turn.
    if (const int across = StaffAcrossGap(rect, staff);
        m_pOutsideNotes != nullptr && across >= 0 && OfferToOutsideNotes(rect, across))
        return true;
    if ((m_dwFlags & kScanThinStrokes) != 0 && OfferAsThinStroke(rect, staff))
        return true;
    return m_pDynamics != nullptr && OfferToDynamics(rect, staff);
}
