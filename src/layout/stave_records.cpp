/*
 * Finds and checks records in the object stream of the stave a cursor selects. Lookups by offset
 * end in SpanBytes, which holds the bounds checks. The pointers returned lead into the stream
 * itself, so a write through them changes the score.
 */
#include "layout/stave_records.h"

#include "store/lrect.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/staff_row.h"

#include <algorithm>
#include <cstring>

std::uint8_t* StaveBytes(IScoreHost& score, int cursor, int offset)
{
    return SpanBytes(StaveSpanOf(score, cursor), offset);
}

std::uint8_t* SpanBytes(const StaveSpan& span, int offset)
{
    // The first eight bytes must fit before the record's size may be read: with 100 bytes in use,
    // offset 92 passes and 93 does not.
    if (span.m_pStream == nullptr || offset < 0 || offset + 8 > span.m_nUsed)
        return nullptr;
    std::uint8_t* record = span.m_pStream + offset;
    if (RecordSizeOf(record) < 8 || offset + RecordSizeOf(record) > span.m_nUsed)
        return nullptr;
    return record;
}

StaveSpan StaveSpanOf(IScoreHost& score, int cursor)
{
    ScoreContext* context = score.GetContext();
    const StaveHeader* header = GetStaveHeader(context, cursor);
    if (header == nullptr)
        return {};
    return {GetObjectStream(context, cursor), header->m_nUsed};
}

VovObject* StaveRecord(IScoreHost& score, int cursor, int offset)
{
    return reinterpret_cast<VovObject*>(StaveBytes(score, cursor, offset));
}

CStaffMetrics StaveMetrics(IScoreHost& score, int cursor)
{
    return StaffMetricsOf(score.GetContext(), cursor, nullptr);
}

std::int16_t ReadInt16(const std::uint8_t* record, int index)
{
    // The index may be odd, so the bytes are copied rather than read through a misaligned pointer.
    std::int16_t value;
    std::memcpy(&value, record + index, 2);
    return value;
}

void WriteInt16(std::uint8_t* record, int index, int value)
{
    // Only the low 16 bits survive: 70000 is stored as 4464.
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(record + index, &v, 2);
}

CCursorKeep::CCursorKeep(IScoreHost& score, int cursor) : m_Score(score), m_nCursor(cursor)
{
    // The score is held by reference and used again on destruction, so it must outlive this
    // object.
    SaveCursor(m_Score.GetContext(), m_nCursor, m_Mark);
}

CCursorKeep::~CCursorKeep()
{
    RestoreCursor(m_Score.GetContext(), m_nCursor, m_Mark);
}

bool BoxesMeet(const LRect& a, const LRect& b)
{
    // A box without width or height meets nothing, even when it lies inside the other.
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

LRect BoxOf(const VovObject& record)
{
    return {record.m_rcBox.left, record.m_rcBox.top, record.m_rcBox.right, record.m_rcBox.bottom};
}

void StoreBox(VovObject& record, const LRect& box)
{
    record.m_rcBox = ToSRect(box);
}
