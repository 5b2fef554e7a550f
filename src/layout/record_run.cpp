/*
 * Moves a run of records by rotating the stream's bytes in place, once a walk from the stream's
 * start has shown that both offsets are record boundaries. All refusals come before the rotate, so
 * a 0 leaves the stream and the cursors untouched. The cursor exchange comes last and takes the
 * same three bounds, since cursors must follow the bytes they named.
 */
#include "layout/record_run.h"

#include "layout/stave_records.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stave_cursors.h"

#include <algorithm>

namespace
{

// Whether `offset` is the start of a record of the stream, or its end.
bool isRecordStart(const StaveSpan& span, int offset)
{
    int at = 0;
    while (at < offset && at + 8 <= span.m_nUsed && span.m_pStream[at + 4] >= 8)
        at += span.m_pStream[at + 4];
    return at == offset && offset <= span.m_nUsed;
}

} // namespace

int MoveRecordRun(IScoreHost& score, int row, int from, int to, int count)
{
    if (count <= 0 || from <= 0 || to <= 0)
        return 0;
    const StaveSpan span = StaveSpanOf(score, row);
    if (span.m_pStream == nullptr || !isRecordStart(span, from) || !isRecordStart(span, to))
        return 0;
    int end = from;
    for (int n = 0; n < count; ++n) {
        if (end + 8 > span.m_nUsed || span.m_pStream[end + 4] < 8 ||
            end + span.m_pStream[end + 4] > span.m_nUsed)
            return 0;
        end += span.m_pStream[end + 4];
    }
    if (to > from && to < end)
        return 0;
    if (to == from || to == end)
        return 1;
    // The two adjacent ranges [first, middle) and [middle, last) exchange.
    const int first = std::min(from, to);
    // A run at 40 to 60 going to 100 gives the bounds 40, 60, 100; going to 10 it gives 10, 40,
    // 60.
    const int middle = to > from ? end : from;
    const int last = to > from ? to : end;
    std::rotate(span.m_pStream + first, span.m_pStream + middle, span.m_pStream + last);
    ExchangeStaveCursors(*GetScoreCursor(score.GetContext(), row), first, middle, last);
    return 1;
}
