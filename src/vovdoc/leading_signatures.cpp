/*
 * Gives a stave its opening clef, key, time and barline records, either copied from another stave
 * or, where there are none to take, as a single new treble clef. TakeLeadingSignatures chooses
 * between the two by the size of the leading signatures at the work cursor. Copying runs in two
 * passes: whole records are gathered from the source, then inserted one by one at the target in
 * the same order.
 */
#include "vovdoc/leading_signatures.h"

#include "editops/clef_edits.h"
#include "editops/signature_zone.h"
#include "editops/stave_signatures.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_host.h"

#include <cstring>
#include <vector>

namespace
{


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
    // Reading starts at the source cursor's current object, not at the first one, so the caller
    // must place that cursor beforehand.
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
            // Clefs flagged as a change are left out. With a clefFlag of 0 the others become
            // treble clefs, the whole m_bClef value being overwritten.
            if ((clef->m_bClef & kClefChange) != 0)
                continue;
            if (clefFlag == 0)
                clef->m_bClef = kTrebleClef;
        }
        records.push_back(std::move(copy));
    }
    return records;
}

} // namespace

int CopyLeadingSignatures(IScoreHost& score, int target, int source, int clefFlag, int kinds)
{
    ScoreContext* context = score.GetContext();
    const auto records = collect(context, source, clefFlag, kinds);
    if (records.empty() || FirstObject(context, target) == nullptr)
        return 0;
    // The copies go in at the second object of the target, or past it when it is a barline.
    std::uint8_t* at = NextObject(context, target);
    if (at != nullptr && GetObjectType(at) == OT_BARL)
        NextObject(context, target);
    int copied = 0;
    for (const auto& record : records) {
        // Read before the insertion, so that offset + size is the place just after the new record:
        // 40 and 12 give 52, where the next copy goes.
        const int offset = GetObjectOffset(context, target);
        const int size = static_cast<int>(record.size());
        std::uint8_t* space = InsertObjectSpace(context, target, size);
        if (space == nullptr)
            break;
        std::memcpy(space, record.data(), record.size());
        GoToObject(context, target, offset + size);
        ++copied;
    }
    return copied;
}

int InsertStartClef(IScoreHost& score, int kind)
{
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
    // The positive size also serves as the clef flag, so the source's own clefs are kept.
    if (size > 0)
        CopyLeadingSignatures(score, 0, kWorkCursor, size, kCopySignatures);
    else
        InsertStartClef(score, kTrebleClef);
}
