/*
 * Sets the selected bit on the chords and notes that a symbol covers, and later takes such bits
 * off again. MarkObjectSpan chooses between two walks by the record's tag: a tie chain is followed
 * through its id, while other symbols are matched against the chords' x. Both walks gather one
 * stave-relative box, which is moved to page coordinates once at the end. The marks live only in
 * the record flags, so CollectSpanMarks clears each set bit it meets without knowing who set it.
 */
#include "layout/span_marks.h"

#include "layout/rect_union.h"
#include "layout/row_kinds.h"
#include "layout/span_limits.h"
#include "layout/stave_records.h"
#include "store/lrect.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"

namespace
{

bool isTieRecord(const std::uint8_t* record)
{
    return IsTag(record, "tieb") || IsTag(record, "tie-");
}

LRect boxOf(const std::uint8_t* record)
{
    return BoxOf(*reinterpret_cast<const VovObject*>(record));
}

int markTieChain(IScoreHost& score, int row, int offset, LRect& out, int& marked)
{
    int result = 1;
    // The walk starts at the head of the stave, not at `offset`, because the chord and note a tie
    // record belongs to stand before it in the stream. A new chord forgets the note, so a tie
    // record with no note since its chord marks nothing.
    const std::uint8_t* chord = nullptr;
    std::uint8_t* note = nullptr;
    int id = -1;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (IsChordTag(record)) {
            chord = record;
            note = nullptr;
        } else if (IsTag(record, "not~")) {
            note = record;
        } else if (isTieRecord(record) && at >= offset &&
                   (at == offset || static_cast<std::int16_t>(CurveView(record).m_wId) == id)) {
            if (chord != nullptr && note != nullptr) {
                JoinRect(out, boxOf(chord));
                RecordHeaderOf(note).m_bFlags |= kObjSelected;
                ++marked;
                ++result;
            }
            // The record at `offset` supplies the id that later records must match. Until then `at
            // >= offset` keeps earlier ties out, so the initial -1 is not compared.
            id = static_cast<std::int16_t>(CurveView(record).m_wId);
            if (IsTag(record, "tie-"))
                return false;
        }
        return true;
    });
    return result;
}

// The span of a symbol other than a tie chain, in stave x.
void spanOf(IScoreHost& score, int row, int offset, const std::uint8_t* record, int& start,
            int& end)
{
    start = SpanStartX(score, row, offset);
    end = SpanEndX(score, row, offset);
    // One end may fall on x -1 by itself, so the box is used only when both ends report that there
    // is no curve.
    if (start == -1 && end == -1) {
        const LRect box = boxOf(record);
        start = box.left;
        end = box.right;
    }
}

int markCoveredChords(IScoreHost& score, int row, int offset, const std::uint8_t* symbol,
                      LRect& out, int& marked)
{
    int start = 0;
    int end = 0;
    spanOf(score, row, offset, symbol, start, end);
    int result = 1;
    bool inside = false;
    ForEachStaveRecord(score, row, [&](int, std::uint8_t* record) {
        if (IsTag(record, "vrte")) {
            const auto* chord = reinterpret_cast<const VovObject*>(record);
            const int x = chord->m_rcBox.left + chord->m_nAnchorDx;
            // For a span of 100..200, a chord at x 100 is left out and one at 200 is marked. The
            // first chord past the end stops the walk, which relies on chords standing in the
            // stream by rising x.
            if (x <= start)
                return true;
            if (x > end)
                return false;
            inside = true;
            JoinRect(out, boxOf(record));
            RecordHeaderOf(record).m_bFlags |= kObjSelected;
            ++marked;
            ++result;
        } else if (inside && IsTag(record, "stem")) {
            RecordHeaderOf(record).m_bFlags |= kObjSelected;
        }
        return true;
    });
    return result;
}

void toPage(IScoreHost& score, int row, LRect& rect)
{
    // An empty box stays as it is, so "nothing marked" does not turn into a point at the stave's
    // corner.
    if (rect.IsEmpty())
        return;
    if (const StaveHeader* header = GetStaveHeader(score.GetContext(), row))
        rect.Offset(header->m_rcStaff.left, header->m_rcStaff.top);
}

} // namespace

int MarkObjectSpan(IScoreHost& score, int row, int offset, LRect* out, int& marked)
{
    marked = 0;
    LRect area{};
    const std::uint8_t* record = StaveBytes(score, row, offset);
    int result = 1;
    if (record != nullptr && isTieRecord(record))
        result = markTieChain(score, row, offset, area, marked);
    else if (record != nullptr)
        result = markCoveredChords(score, row, offset, record, area, marked);
    toPage(score, row, area);
    if (out != nullptr)
        *out = area;
    return result;
}

int CollectSpanMarks(IScoreHost& score, int row, LRect& out)
{
    out = {};
    int count = 0;
    ForEachStaveRecord(score, row, [&](int, std::uint8_t* record) {
        if ((RecordHeaderOf(record).m_bFlags & kObjSelected) == 0)
            return true;
        RecordHeaderOf(record).m_bFlags &= static_cast<std::uint8_t>(~kObjSelected);
        // The bit is already cleared here, so chords and continuation parts lose their mark
        // without being counted. One marked chord with one marked stem gives a count of 1 and a
        // result of 2.
        if (!IsTag(record, "vrte") && !IsContinuation(record)) {
            JoinRect(out, boxOf(record));
            ++count;
        }
        return true;
    });
    toPage(score, row, out);
    return count + 1;
}
