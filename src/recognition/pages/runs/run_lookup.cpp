/*
 * Finds the record of a row or column, then the run or black count at a position in it. A record
 * is reached by a direct offset when the caller's base is the page's own indexed buffer, otherwise
 * by the group offset and a walk over record lengths. The reads then search for the first boundary
 * pair ending after the position, and the helpers in run_lookup turn that pair into a clipped run
 * or a count.
 */
#include "recognition/pages/runs/run_lookup.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>

namespace
{

template <class Word> Word* RecordAt(int position, int lines, Word* base)
{
    if (base == nullptr || position < 0 || position >= lines)
        return nullptr;
    Word* record = base + StripRecordOffset(base, position);
    for (int step = position & 15; step > 0; --step)
        record = NextRunRecord(record);
    return record;
}

// The record of `position` in the set at `base`: one read when `base` is
// `set`'s buffer and its records are indexed, else the walk from the index.
template <class Word> Word* RecordIn(const CRunSet& set, int position, int lines, Word* base)
{
    // The set's offsets describe its own buffer only; with any other base they could point into
    // the middle of a record. A negative offset falls through to the walk.
    if (base != nullptr && base == set.Base() && position >= 0 && position < lines) {
        const std::int32_t offset = set.RecordOffset(position);
        if (offset >= 0)
            return base + offset;
    }
    return RecordAt(position, lines, base);
}

// The run of line `line` of `set` (one of `lines`) holding `pos`, clipped
// to `limit`, as FindRunInRow and GetRunAt give it: in an indexed set the
// record is one read away and the search starts at the set's pair index.
int FindRunInLine(const CRunSet& set, int lines, int line, std::int16_t& pos, std::int16_t& end, int limit)
{
    if (line < 0 || line >= lines || set.Base() == nullptr || pos < 0) {
        pos = end = 0;
        return 1;
    }
    // Must come before the index is used: the pair entries are valid only for positions within the
    // line.
    if (pos >= limit) {
        pos = end = static_cast<std::int16_t>(limit);
        return 1;
    }
    const std::uint16_t* entries = line < set.IndexedLines() ? set.PairEntries(line) : nullptr;
    if (entries != nullptr) {
        const std::int16_t* record = set.IndexedRecord(line);
        return run_lookup::RunAtPair(pos, end, record, limit,
                                     run_lookup::IndexedPairEndingAfter(record, entries, pos));
    }
    const std::int16_t* record = RecordIn(set, line, lines, set.Base());
    return run_lookup::RunAtPair(pos, end, record, limit, run_lookup::FirstPairEndingAfter(record, pos));
}

} // namespace

const std::int16_t* RowRecord(const CRecognitionPage& page, int y, const std::int16_t* base)
{
    return RecordIn(page.RowRuns(), y, page.Height(), base);
}

std::int16_t* RowRecord(const CRecognitionPage& page, int y, std::int16_t* base)
{
    return RecordIn(page.RowRuns(), y, page.Height(), base);
}

const std::int16_t* ColumnRecord(const CRecognitionPage& page, int x, const std::int16_t* base)
{
    return RecordIn(page.ColumnRuns(), x, page.Width(), base);
}

std::int16_t* ColumnRecord(const CRecognitionPage& page, int x, std::int16_t* base)
{
    return RecordIn(page.ColumnRuns(), x, page.Width(), base);
}

std::int16_t* PageRowRuns(CRecognitionPage& page)
{
    return page.RowRuns().Base();
}

std::int16_t* PageColumnRuns(CRecognitionPage& page)
{
    return page.ColumnRuns().Base();
}

const std::int16_t* PageRowRuns(const CRecognitionPage& page)
{
    return page.RowRuns().Base();
}

const std::int16_t* PageColumnRuns(const CRecognitionPage& page)
{
    return page.ColumnRuns().Base();
}

int FindRunInRecord(std::int16_t& pos, std::int16_t& end, const std::int16_t* record, int limit)
{
    // With no earlier read to start from, -1 forces the full binary search, and the updated hint
    // is dropped.
    int hint = -1;
    return FindRunInRecordNear(pos, end, record, limit, hint);
}

int FindRunInRow(const CRecognitionPage& page, std::int16_t& x, std::int16_t& end, int y)
{
    return FindRunInLine(page.RowRuns(), page.Height(), y, x, end, page.Width());
}

int GetRunAt(const CRecognitionPage& page, int x, std::int16_t& y, std::int16_t& end)
{
    return FindRunInLine(page.ColumnRuns(), page.Width(), x, y, end, page.Height());
}

int CountBlackInRecord(int from, int to, const std::int16_t* record)
{
    const std::int16_t* b = RunBoundaries(record);
    const int pairs = RunPairs(record);
    // A blank row still holds one pair, with both boundaries at the row's length, so b[0] and the
    // last boundary can be read and the count is 0.
    if (to <= from || to <= b[0] || from >= b[2 * pairs - 1])
        return 0;
    return run_lookup::CountBlackFrom(run_lookup::FirstPairEndingAfter(record, from), from, to, record);
}

void CountBlackInSpans(std::span<const int> edges, std::span<int> counts, const std::int16_t* record)
{
    // Cleared before the checks, so every early return leaves zeros.
    std::fill(counts.begin(), counts.end(), 0);
    if (edges.size() < 2 || counts.size() + 1 < edges.size())
        return;
    const std::int16_t* b = RunBoundaries(record);
    const int pairs = RunPairs(record);
    const int from = edges.front();
    const int to = edges.back();
    if (to <= from || to <= b[0] || from >= b[2 * pairs - 1])
        return;
    std::size_t span = 0;
    // With edges 0, 10, 20 and a black run [5, 15), the first piece adds 5 to counts[0], then
    // start moves to 10 and the second adds 5 to counts[1].
    for (int k = run_lookup::FirstPairEndingAfter(record, from); k < pairs && b[2 * k] < to; ++k) {
        int start = std::max<int>(b[2 * k], from);
        const int end = std::min<int>(b[2 * k + 1], to);
        while (start < end) {
            // Starts only ascend, so `span` never has to go back. The scan stays within the edges
            // because start is below `to`, the last edge; a span of equal edges is skipped and
            // keeps 0.
            while (edges[span + 1] <= start)
                ++span;
            const int stop = std::min(end, edges[span + 1]);
            counts[span] += stop - start;
            start = stop;
        }
    }
}
