#pragma once
// The runs a walk reads, kept per line (column or row): a walk that reads
// the same columns row after row (a wedge's point followed up its stroke, a
// stroke traced down its rows), or the same rows column after column (a
// wedge's stroke traced along its columns), reads a line's record again
// only once a position leaves the run read there last, and finds each
// line's record once. Only the lines a walk mostly reads are kept (the
// table is made for every walk, and a page's width of it cost more than it
// saved on a page of many small windows); the others are read plainly.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Rows: At(x, y) is RowRunAt(page, x, y), rows kept. Columns: At(x, y) is
// ColumnRunAt(page, x, y), columns kept.
template <bool Rows> class CLineRunCache
{
public:
    // Keeping the lines from `first` up to `last` (exclusive) that lie on
    // the page.
    CLineRunCache(const CRecognitionPage& page, int first, int last)
        : m_page(page), m_nFirst(std::max(first, 0)),
          m_Lines(static_cast<std::size_t>(std::max(std::min(last, Lines(page)) - m_nFirst, 0)))
    {
    }

    // The run holding a position is the same for every position in it, so
    // a position inside the run read last gets that run unread.
    PageRun At(int x, int y)
    {
        const int line = Rows ? y : x;
        const int pos = Rows ? x : y;
        const int kept = line - m_nFirst;
        if (kept < 0 || kept >= static_cast<int>(m_Lines.size()))
            return Rows ? RowRunAt(m_page, x, y) : ColumnRunAt(m_page, x, y);
        SLine& entry = m_Lines[static_cast<std::size_t>(kept)];
        // The empty runs read outside the page hold no position, so such a
        // position is always read again.
        if (pos >= entry.run.start && pos < entry.run.end)
            return entry.run;
        if (!entry.found) {
            entry.record = Rows ? RowRecord(m_page, line, PageRowRuns(m_page))
                                : ColumnRecord(m_page, line, PageColumnRuns(m_page));
            entry.found = true;
        }
        const RecordRuns runs(entry.record, Rows ? m_page.Width() : m_page.Height(), entry.hint);
        entry.run = runs.At(pos);
        entry.hint = runs.Hint();
        return entry.run;
    }

private:
    static int Lines(const CRecognitionPage& page) { return Rows ? page.Height() : page.Width(); }

    struct SLine {
        const std::int16_t* record = nullptr;
        bool found = false;
        // The pair of the last read, where the next read's search starts.
        int hint = -1;
        PageRun run{};
    };
    const CRecognitionPage& m_page;
    int m_nFirst;
    std::vector<SLine> m_Lines;
};

using CColumnRunCache = CLineRunCache<false>;
using CRowRunCache = CLineRunCache<true>;
