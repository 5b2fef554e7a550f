/*
 * Reads a stave's records in order with at most one slur pending, counting the chords met in all
 * and those since that slur began. A slur that closes while one chord has been counted is removed
 * at once. A slur whose end is in the stave and which has one chord after its start when the stave
 * end comes is replaced by ties, made before the slur is removed. Both changes shift records, so
 * offsets found earlier are not used afterwards.
 */
#include "score_passes/system_end_slur_pass.h"

#include "editops/record_deletion.h"
#include "geometry/staff_metrics.h"
#include "layout/record_locators.h"
#include "layout/tie_notes.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stem_walks.h"
#include "vovdoc/score_object.h"

namespace
{

// The ties start where the stem walk stands this far left of the slur's
// start point (units).
constexpr int kTieStartLeftOfSlur = 10;
// TieNotes curves a tie above the notes for a negative direction.
constexpr int kTieAbove = -1;
constexpr int kTieBelow = 0;

} // namespace

int CSystemEndSlurPass::chordAtSlurStart(int slur)
{
    const CStaffMetrics metrics = StaffMetricsOf(Context(), m_nCursor, nullptr);
    // The origin is added to bring the slur's point to the coordinates of the walk. With the point
    // at 200 and the origin at 30, the first position at 220 or further right is taken.
    const int x = CurveView(At(slur)).m_aPoints[0].x + metrics.m_nOrgX - kTieStartLeftOfSlur;
    StemWalk walk;
    for (int more = walk.Init(&m_Score, m_nCursor, 0); more != 0; more = walk.Advance())
        if (walk.m_nX >= x)
            return walk.m_nChord;
    return -1;
}

int CSystemEndSlurPass::tieChord(int chord, int slur)
{
    // The side is read before the first tie is made, while the slur's offset still holds.
    const int direction = SlurSide(m_Score, m_nCursor, slur) == kCurveAbove ? kTieAbove : kTieBelow;
    int made = 0;
    StemWalk first;
    for (int more = first.Init(&m_Score, m_nCursor, chord); more != 0 && first.m_nChord == chord;
         more = first.Advance()) {
        if (first.m_nNote < 0)
            continue;
        // The partner walk is set up anew for each note, so nothing is left over from the previous
        // tie.
        StemWalk second;
        second.Init(&m_Score, m_nCursor, 0);
        second.Reset();
        const int note = first.m_nNote;
        if (TieNotes(m_Score, first, second, direction, nullptr, false) != 0)
            ++made;
        // A tie's records follow the note: walk on from the note itself.
        first.Init(&m_Score, m_nCursor, note);
    }
    return made;
}

// The end goes first: it lies behind the start, so removing it leaves the start's offset valid. An
// end of -1 fails the comparison and the start alone is removed.
void CSystemEndSlurPass::removeSlur(int slur, int end)
{
    if (end > slur)
        RemoveObjectBytes(&m_Score, m_nCursor, end);
    RemoveObjectBytes(&m_Score, m_nCursor, slur);
}

int CSystemEndSlurPass::Process()
{
    ScoreContext* context = Context();
    const int page = GetPageIndex(context, m_nCursor);
    const bool lastPage = page == GetPageCount(context, m_nCursor) - 1;
    const int system = GetSystemIndex(context, m_nCursor);
    const bool lastSystem = system == GetSystemCount(context, m_nCursor) - 1;
    // On a page other than the last, just the first and last systems are worked on: of five
    // systems, 0 and 4. On the last page all are.
    if (!lastPage && system != 0 && !lastSystem)
        return 1;
    int chords = 0;
    int pending = -1;
    int pendingEnd = -1;
    int chordsAfter = 0;
    for (int at = m_Scan.FindNext(0, nullptr); at >= 0; at = m_Scan.FindNext(at, nullptr)) {
        const std::uint8_t* record = At(at);
        if (HasTag(record, "slur")) {
            // A second slur while one is pending leaves the first pending.
            if (pending < 0) {
                pending = at;
                pendingEnd = -1;
                chordsAfter = 0;
            }
        } else if (HasTag(record, "vrte")) {
            ++chords;
            if (pending >= 0)
                ++chordsAfter;
            // A slur reaching over two or more chords is an ordinary one and is let go.
            if (chordsAfter > 1)
                pending = -1;
            // Above the page's last system only the stave's opening matters, so the walk stops at
            // the second chord.
            if (!lastSystem && chords == 2)
                break;
        } else if (HasTag(record, "slu-") && pending >= 0 &&
                   CurveView(record).m_wId == CurveView(At(pending)).m_wId) {
            if (chords == 1) {
                removeSlur(pending, at);
                pending = -1;
                at = 0; // the stave moved under the walk
                chords = 0;
                continue;
            }
            pendingEnd = at;
        } else if (HasTag(record, "send")) {
            if (pending >= 0 && pendingEnd >= 0 && chordsAfter == 1) {
                const std::uint16_t id = CurveView(At(pending)).m_wId;
                const int chord = chordAtSlurStart(pending);
                // The ties first: a slur whose ties could not be made stays.
                if (chord >= 0 && tieChord(chord, pending) > 0) {
                    // The new ties have added records to the stave, so the slur's start and end
                    // are found again by the id read beforehand.
                    for (int s = m_Scan.FindNext(0, "slur"); s >= 0; s = m_Scan.FindNext(s, "slur"))
                        if (CurveView(At(s)).m_wId == id) {
                            int e = m_Scan.FindNext(s, "slu-");
                            while (e >= 0 && CurveView(At(e)).m_wId != id)
                                e = m_Scan.FindNext(e, "slu-");
                            removeSlur(s, e);
                            break;
                        }
                }
            }
            break;
        }
    }
    return 1;
}
