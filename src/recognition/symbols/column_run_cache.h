#pragma once
// The column runs a walk reads, kept per column: a walk that reads the
// same columns row after row (a wedge's point followed up its stroke, a
// stroke traced down its rows) reads a column's record again only once a
// row leaves the run read there last, and finds each column's record once.
// Only the columns a walk mostly reads are kept (the table is made for
// every walk, and a page's width of it cost more than it saved on a page of
// many small windows); the others are read plainly.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CColumnRunCache
{
public:
    // Keeping the columns from `left` up to `right` (exclusive) that lie on
    // the page.
    CColumnRunCache(const CRecognitionPage& page, int left, int right)
        : m_page(page), m_nLeft(std::max(left, 0)),
          m_Columns(static_cast<std::size_t>(std::max(std::min(right, page.Width()) - m_nLeft, 0)))
    {
    }

    // ColumnRunAt(page, x, y). The run holding a row is the same for every
    // row in it, so a row inside the run read last gets that run unread.
    PageRun At(int x, int y)
    {
        const int kept = x - m_nLeft;
        if (kept < 0 || kept >= static_cast<int>(m_Columns.size()))
            return ColumnRunAt(m_page, x, y);
        SColumn& column = m_Columns[static_cast<std::size_t>(kept)];
        // The empty runs read outside the page hold no row, so such a row
        // is always read again.
        if (y >= column.run.start && y < column.run.end)
            return column.run;
        if (!column.found) {
            column.record = ColumnRecord(m_page, x, PageColumnRuns(m_page));
            column.found = true;
        }
        const RecordRuns runs(column.record, m_page.Height(), column.hint);
        column.run = runs.At(y);
        column.hint = runs.Hint();
        return column.run;
    }

private:
    struct SColumn {
        const std::int16_t* record = nullptr;
        bool found = false;
        // The pair of the last read, where the next read's search starts.
        int hint = -1;
        PageRun run{};
    };
    const CRecognitionPage& m_page;
    int m_nLeft;
    std::vector<SColumn> m_Columns;
};
