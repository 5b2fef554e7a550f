/*
 * Decides whether the held object may stay where it has been dragged and, if not, how far to push
 * it back horizontally. CheckDragLimits picks one test by the record's tag, and the special cases
 * come first: a free clef and a chord with a partner on the other staff would otherwise fall into
 * the general neighbour test. The helpers share one convention, returning 1 with the correction
 * left at zero, or 0 with the correction filled in.
 */
#include "selection/drag_limits.h"

#include "layout/chord_move_room.h"
#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "selection/shape_kinds.h"
#include "store/chord_cursor.h"
#include "store/records/record_view.h"
#include "store/tagged_cursors.h"
#include "vovdoc/edit_score.h"

#include <algorithm>
#include <climits>

namespace
{

// A clef whose code has bit 7 set stands outside the order of the staff's
// signs: it is only kept inside the staff.
constexpr std::uint8_t kFreeClef = 0x80;

bool isNeighbour(const std::uint8_t* record)
{
    return IsChordTag(record) || IsTag(record, "clef") || IsTag(record, "kysg") ||
           IsTag(record, "tmsg") || IsTag(record, "barl");
}

// Keeps the left edge inside the staff: 0 <= left < width.
int checkLikeText(int left, int width, SPoint& correction)
{
    // In a staff 1000 wide, a left edge at 1010 gives -11 and comes back to 999, the last allowed
    // position.
    if (left >= 0 && left < width)
        return 1;
    correction = {left < 0 ? -left : width - 1 - left, 0};
    return 0;
}

int checkWithinStaff(int left, int right, int width, SPoint& correction)
{
    // The left edge is tested first, so an object out on both sides is aligned to 0. With width
    // 1000 and right 1020 the move is -21, which puts the right edge at 999.
    if (left >= 0 && right < width)
        return 1;
    correction = {left < 0 ? -left : width - right - 1, 0};
    return 0;
}

// A chord, grace chord, clef or signature between its neighbours.
int checkBetweenNeighbours(CEditScore& score, int held, const LRect& box, SPoint& correction)
{
    // The box from the start of the drag is the fallback position when a neighbour already reached
    // beyond it.
    const LRect start = HeldBox(score.Interaction().Shape());
    const std::uint8_t* heldRecord = StaveBytes(score, kShapeRow, held);
    const bool chord = IsChordTag(heldRecord);
    int before = INT_MIN;
    int after = INT_MAX;
    bool inGroup = false;
    ForEachStaveRecord(score, kShapeRow, [&](int at, std::uint8_t* record) {
        if (at == held) {
            inGroup = chord;
            return true;
        }
        // The held chord's own parts are skipped until the first record that is not one of them.
        if (inGroup && IsChordGroupPart(record))
            return true;
        inGroup = false;
        if (!isNeighbour(record))
            return true;
        const auto* object = reinterpret_cast<const VovObject*>(record);
        // Neighbours before the held record are all scanned for the furthest right edge. After it,
        // only the first neighbour counts, and the walk stops there.
        if (at < held) {
            before = std::max<int>(before, object->m_rcBox.right);
            return true;
        }
        const int left = IsTag(record, "vrte") ? CChordCursor(&score, kShapeRow, at).GetLeftX()
                                               : object->m_rcBox.left;
        if (box.right >= left)
            after = left;
        return false;
    });
    // With a neighbour ending at 200 and box.left at 190, a drag begun at 230 is corrected by 11,
    // to 201. Begun at 195, it is corrected by 5, back to its start. The left side wins when both
    // sides overlap.
    if (before != INT_MIN && box.left <= before) {
        correction = {before >= start.left ? start.left - box.left : before + 1 - box.left, 0};
        return 0;
    }
    if (after != INT_MAX) {
        correction = {after <= start.right ? start.right - box.right : after - 1 - box.right, 0};
        return 0;
    }
    return 1;
}

// A chord joined to the other staff's chord must fit between the neighbours
// of both staves.
bool hasTwoStaveArpeggio(CEditScore& score, int chord)
{
    // The partner search works through the work cursor, so that cursor is kept around it.
    const CCursorKeep keep(score, kWorkCursor);
    return FindPartnerChord(score, kShapeRow, chord) >= 0;
}

} // namespace

int CheckDragLimits(CEditScore& score, SPoint& correction)
{
    correction = {};
    const int held = score.Interaction().Shape().m_nHeldObject;
    const VovObject* object = StaveRecord(score, kShapeRow, held);
    // With no record at the held offset there is nothing to limit, and the position counts as
    // allowed.
    if (object == nullptr)
        return 1;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(object);
    const int width = StaveMetrics(score, kShapeRow).m_nWidth;
    const LRect box = BoxOf(*object);
    if (IsTag(bytes, "text"))
        return checkLikeText(box.left, width, correction);
    if (IsTag(bytes, "clef") && (ClefView(bytes).m_bClef & kFreeClef) != 0)
        return checkLikeText(box.left, width, correction);
    if (IsTag(bytes, "arpg")) {
        const CArpeggioCursor arpeggio(&score, kShapeRow, held);
        int dx = 0;
        if (arpeggio.CheckFit(HeldBox(score.Interaction().Shape()), dx))
            return 1;
        correction = {dx, 0};
        return 0;
    }
    if (IsTag(bytes, "vrte") && hasTwoStaveArpeggio(score, held)) {
        int dx = 0;
        if (CheckChordMoveRoom(score, kShapeRow, held, HeldBox(score.Interaction().Shape()), &dx) == 0) {
            correction = {dx, 0};
            return 0;
        }
        return checkLikeText(box.left, width, correction);
    }
    if (IsChordTag(bytes) || IsTag(bytes, "clef") || IsTag(bytes, "kysg") ||
        IsTag(bytes, "tmsg")) {
        if (checkBetweenNeighbours(score, held, box, correction) == 0)
            return 0;
        // A chord may have no neighbour on one side, so its left edge is also held inside the
        // staff.
        return IsChordTag(bytes) ? checkLikeText(box.left, width, correction) : 1;
    }
    if (IsTag(bytes, "barl")) {
        // A barline is judged by its anchor x alone, passed as both edges, so its box may reach
        // past the staff.
        const int x = box.left + object->m_nAnchorDx;
        return checkWithinStaff(x, x, width, correction);
    }
    return checkWithinStaff(box.left, box.right, width, correction);
}
