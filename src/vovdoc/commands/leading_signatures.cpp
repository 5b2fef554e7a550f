/*
 * Copies clefs and signatures from one stave to another, and uses that to give starting clefs to
 * staves whose parts a template changed. Records are first copied out of the source stave, then
 * inserted one by one into the target. ApplyTemplateClefs walks the system downwards and then
 * upwards, passing signatures from finished staves to neighbours without a start clef. Both walks
 * share the caller's done flags, so what the first completes can serve the second. Cursor 0 holds
 * the target stave and the work cursor the source.
 */
#include "vovdoc/commands/leading_signatures.h"

#include "editops/clef_edits.h"
#include "editops/selection_marks.h"
#include "editops/signature_zone.h"
#include "editops/stave_signatures.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/records/staff_records.h"
#include "store/score_host.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{


// Returns the kCopy flag of a record, or 0 for other types, which no mask in `kinds` can match.
int kindOf(const std::uint8_t* record)
{
    switch (GetObjectType(record)) {
    case OT_CLEF:
        return kCopyClefs;
    case OT_KYSG:
        return kCopyKeySignatures;
    case OT_TMSG:
        return kCopyTimeSignatures;
    case OT_BARL:
        return kCopyBarlines;
    default:
        return 0;
    }
}

// The records to copy, taken whole before the target changes.
std::vector<std::vector<std::uint8_t>> collect(ScoreContext* context, int source, int clefFlag,
                                               int kinds)
{
    std::vector<std::vector<std::uint8_t>> records;
    // The walk begins at the source cursor's current object, so the caller must place it. Other
    // kinds of record are passed over rather than ending the walk, which runs to OT_SEND or the
    // last object and leaves the cursor there.
    for (std::uint8_t* record = GetCurrentObject(context, source); record != nullptr;
         record = NextObject(context, source)) {
        if (GetObjectType(record) == OT_SEND)
            break;
        const int kind = kindOf(record);
        if ((kind & kinds) == 0)
            continue;
        std::vector<std::uint8_t> copy(record, record + GetObjectSize(record));
        if (kind == kCopyClefs) {
            auto* clef = reinterpret_cast<ClefRecord*>(copy.data());
            // Clef changes within the stave are not copied, only clefs without the change bit.
            if ((clef->m_bClef & kClefChange) != 0)
                continue;
            // A clefFlag of 0 turns each copied clef into a treble clef; any other value keeps its
            // kind. Only the copy is altered.
            if (clefFlag == 0)
                clef->m_bClef = kTrebleClef;
        }
        records.push_back(std::move(copy));
    }
    return records;
}

// One walk of ApplyTemplateClefs over the staves of cursor 0's system, with
// its source of signatures in cursor 3.
class CTemplateClefWalk
{
public:
    CTemplateClefWalk(IScoreHost& score, TemplateClefParts& parts)
        : m_Score(score), m_Parts(parts), m_pContext(score.GetContext())
    {
    }

    int StaffCount() const { return GetStaveCount(m_pContext, 0); }
    bool Done(int staff) const { return m_Parts.m_abDone[partOf(staff)]; }

    // Whether `staff` starts with a clef and signatures; cursor 3 is left
    // on the first of them when it does.
    bool HasSignatures(int staff)
    {
        // Cursor 0 is given a stave only when it has none. During a visit it therefore stays on
        // the target while the work cursor goes to the source.
        if (GetStaveIndex(m_pContext, 0) < 0 && !selectStaff(staff))
            return false;
        ResetCursor(m_pContext, kWorkCursor);
        if (!SelectPathOfCursor(m_pContext, kWorkCursor, 0))
            return false;
        UnselectStave(m_pContext, kWorkCursor);
        if (SelectStave(m_pContext, kWorkCursor, staff) == 0)
            return false;
        return GetStartClef(m_pContext, kWorkCursor) != 0 &&
               GetLeadingSignaturesSize(m_pContext, kWorkCursor) > 0;
    }
    // The walk starts with `staff` as its source, as if it had just visited it.
    void StartFrom(int staff)
    {
        m_nSource = HasSignatures(staff) ? staff : -1;
        m_bPreviousDone = Done(staff);
    }
    // Visits `staff`; false when the walk ends there.
    bool Visit(int staff, bool down)
    {
        // Returns false when the stave cannot be selected, or when the downward walk finds no
        // start clef on stave 0 and so has nothing to pass down.
        if (!selectStaff(staff))
            return false;
        const int part = partOf(staff);
        const bool startClef = GetStartClef(m_pContext, 0) != 0;
        if (down && staff == 0 && !startClef)
            return false;
        if (startClef) {
            // Only a stave of a finished part changes the source; one with a clef but an
            // unfinished part leaves the earlier source in use.
            if (m_Parts.m_abDone[part])
                m_nSource = HasSignatures(staff) ? staff : -1;
        } else if (m_Parts.m_abChanged[part] && m_bPreviousDone) {
            // A copy walks the source to its end: it is found again each time.
            if (m_nSource >= 0 && HasSignatures(m_nSource))
                CopyLeadingSignatures(m_Score, 0, kWorkCursor, 0, kCopySignatures);
            else
                InsertStartClef(m_Score, kTrebleClef);
            // Marking the part done lets the next stave continue the chain. If stave 0 is done
            // with signatures and staves 1 and 2 are changed parts without clefs, stave 1 copies
            // from 0, and stave 2 then also copies from 0.
            m_Parts.m_abDone[part] = true;
        }
        m_bPreviousDone = m_Parts.m_abDone[part];
        return true;
    }

private:
    int partOf(int staff) const
    {
        // A missing table or a stave outside it counts as part 0, and larger part numbers are
        // capped at kMaxParts - 1, so the result can index the part flags.
        const SystemStaffTable* table = GetStaffTable(m_pContext, 0);
        if (table == nullptr || staff < 0 || staff >= table->m_nCount)
            return 0;
        return std::min<int>(table->m_aEntries[staff].m_bPart, kMaxParts - 1);
    }
    bool selectStaff(int staff)
    {
        UnselectStave(m_pContext, 0);
        return SelectStave(m_pContext, 0, staff) != 0;
    }

    IScoreHost& m_Score;
    TemplateClefParts& m_Parts;
    ScoreContext* m_pContext;
    int m_nSource = -1;
    bool m_bPreviousDone = false;
};

} // namespace

int CopyLeadingSignatures(IScoreHost& score, int target, int source, int clefFlag, int kinds)
{
    ScoreContext* context = score.GetContext();
    const auto records = collect(context, source, clefFlag, kinds);
    if (records.empty() || FirstObject(context, target) == nullptr)
        return 0;
    // Insertion starts after the stave's first object, and after a barline too when one follows
    // directly.
    std::uint8_t* at = NextObject(context, target);
    if (at != nullptr && GetObjectType(at) == OT_BARL)
        NextObject(context, target);
    int copied = 0;
    for (const auto& record : records) {
        const int offset = GetObjectOffset(context, target);
        const int size = static_cast<int>(record.size());
        std::uint8_t* space = InsertObjectSpace(context, target, size);
        if (space == nullptr)
            break;
        std::memcpy(space, record.data(), record.size());
        // Stepping past the new record keeps the source order: 12 bytes inserted at offset 20 put
        // the next record at 32.
        GoToObject(context, target, offset + size);
        ++copied;
    }
    // May be less than the number collected, because the loop stops when space cannot be made.
    return copied;
}

int InsertStartClef(IScoreHost& score, int kind)
{
    // Works on the stave of cursor 0, placing the clef one staff space to the right of its origin.
    // The record is looked up again by offset and checked to be a clef before its glyph is placed.
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const SPoint at{metrics.m_nOrgX + metrics.m_nSpace, metrics.m_nOrgY};
    const int offset = InsertClefAt(score.GetContext(), at, kind);
    const VovObject* record = offset >= 0 ? StaveRecord(score, 0, offset) : nullptr;
    if (record == nullptr || GetObjectType(record) != OT_CLEF)
        return -1;
    PlaceObjectGlyph(score, offset, record->m_rcBox.left, 0);
    return offset;
}

void TakeLeadingSignatures(IScoreHost& score)
{
    const int size = GetLeadingSignaturesSize(score.GetContext(), kWorkCursor);
    // The size is above 0 here and doubles as clefFlag, so clefs keep their kind, unlike the
    // copies made in the template walk.
    if (size > 0)
        CopyLeadingSignatures(score, 0, kWorkCursor, size, kCopySignatures);
    else
        InsertStartClef(score, kTrebleClef);
}

void ApplyTemplateClefs(IScoreHost& score, TemplateClefParts& parts)
{
    ScoreContext* context = score.GetContext();
    CTemplateClefWalk down(score, parts);
    const int staves = down.StaffCount();
    if (staves == 0)
        return;
    int first = 0;
    // A finished top stave with signatures is taken as the source without a visit, and the walk
    // starts at stave 1.
    if (down.Done(0) && down.HasSignatures(0)) {
        down.StartFrom(0);
        first = 1;
    }
    for (int staff = first; staff < staves && down.Visit(staff, true); ++staff) {
    }

    CTemplateClefWalk up(score, parts);
    const int last = staves - 1;
    int from = last - 1;
    // The bottom stave is never visited on the way up; it can only be the source. If its part is
    // done but it has no signatures to offer, the upward walk is dropped.
    if (up.Done(last)) {
        if (!up.HasSignatures(last)) {
            UnselectStave(context, 0);
            return;
        }
        up.StartFrom(last);
    }
    // With staves 0 and 1 changed and without clefs, and stave 2 done with signatures, the
    // downward walk stops at once and this one fills stave 1, then stave 0.
    for (int staff = from; staff >= 0 && up.Visit(staff, false); --staff) {
    }
    // Cursor 0 is left on the system with no stave selected, as on the early exit above.
    UnselectStave(context, 0);
}
