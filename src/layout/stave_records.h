#pragma once
// What the placement code shares about the stave a cursor selects: its
// records by offset, checked against the stream, its metrics, and a scope that
// puts a cursor back where it stood.

#include "geometry/staff_metrics.h"
#include "store/records/record_view.h"
#include "store/score_tree.h"
#include "store/vov_object.h"

#include <cstdint>

class IScoreHost;

// The record at `offset` of the stave the cursor selects, when it lies whole
// within the used stream; null otherwise (no stave, negative offset).
VovObject* StaveRecord(IScoreHost& score, int cursor, int offset);
// The same as bytes.
std::uint8_t* StaveBytes(IScoreHost& score, int cursor, int offset);

// The unscaled metrics of the cursor's stave.
CStaffMetrics StaveMetrics(IScoreHost& score, int cursor);

// The 16-bit signed value at `index` of a record, and its store.
std::int16_t ReadInt16(const std::uint8_t* record, int index);
void WriteInt16(std::uint8_t* record, int index, int value);

// Saves a cursor's selection and iteration when made and restores them when
// destroyed, however the scope ends.
class CCursorKeep
{
public:
    CCursorKeep(IScoreHost& score, int cursor);
    ~CCursorKeep();
    CCursorKeep(const CCursorKeep&) = delete;
    CCursorKeep& operator=(const CCursorKeep&) = delete;

private:
    IScoreHost& m_Score;
    int m_nCursor;
    CursorMark m_Mark{};
};

// The cursor's stave's stream and the bytes of it in use; a null stream
// and 0 without a stave.
struct StaveSpan {
    std::uint8_t* m_pStream = nullptr;
    int m_nUsed = 0;
};
StaveSpan StaveSpanOf(IScoreHost& score, int cursor);
// The record at `offset` of a stave's span, as StaveBytes checks it: for a
// caller reading many records of one stave that looks the stave up once.
std::uint8_t* SpanBytes(const StaveSpan& span, int offset);

// Calls visit(offset, record) for every record of the cursor's stave in
// stream order, while visit returns true. The stave is looked up once: visit
// may change records but not the stave's size.
template <typename Visit> void ForEachStaveRecord(IScoreHost& score, int cursor, Visit&& visit)
{
    const StaveSpan span = StaveSpanOf(score, cursor);
    for (int at = 0; at + 8 <= span.m_nUsed;) {
        std::uint8_t* record = span.m_pStream + at;
        if (RecordSizeOf(record) < 8 || at + RecordSizeOf(record) > span.m_nUsed ||
            !visit(at, record))
            return;
        at += RecordSizeOf(record);
    }
}

// Whether two boxes share an area (touching edges do not count).
bool BoxesMeet(const LRect& a, const LRect& b);
// The box of a record that has one, widened to LRect, and the box stored
// (each side cut to 16 bits).
LRect BoxOf(const VovObject& record);
void StoreBox(VovObject& record, const LRect& box);
