#pragma once
// Small reads of the page's runs that the stroke helpers share: the row run
// or column run through a pixel, with its colour.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// A run [start, end) and whether it is black.
struct PageRun {
    int start = 0;
    int end = 0;
    bool black = false;

    int Width() const { return end - start; }
};

// The run of row y through x.
inline PageRun RowRunAt(const CRecognitionPage& page, int x, int y)
{
    std::int16_t start = static_cast<std::int16_t>(x);
    std::int16_t end = 0;
    const int white = FindRunInRow(page, start, end, y);
    return {start, end, white == 0};
}

// The run of column x through row y.
inline PageRun ColumnRunAt(const CRecognitionPage& page, int x, int y)
{
    std::int16_t start = static_cast<std::int16_t>(y);
    std::int16_t end = 0;
    const int white = GetRunAt(page, x, start, end);
    return {start, end, white == 0};
}

// Whether row y holds black between columns left and right (exclusive).
inline bool RowHasInk(const CRecognitionPage& page, int left, int right, int y)
{
    if (y < 0 || y >= page.Height())
        return false;
    for (int x = std::max(0, left); x < std::min(right, page.Width());) {
        const PageRun r = RowRunAt(page, x, y);
        if (r.black)
            return true;
        x = std::max(x + 1, r.end);
    }
    return false;
}

// The runs of one record of a run set, read up to `limit` (the page's
// Height for a column, its Width for a row): At(pos) is FindRunInRecord
// with a position outside the page white, as the page readers give it,
// each read starting from the last one's place. The first read starts from
// `hint`, the place of a read of a neighbouring record (the next column of
// a walk mostly has its runs where the last had them); Hint() gives the
// last read's place to the next record.
class RecordRuns
{
public:
    RecordRuns(const std::int16_t* record, int limit, int hint = -1)
        : m_pRecord(record), m_nLimit(limit), m_nHint(hint)
    {
    }

    PageRun At(int pos) const
    {
        if (m_pRecord == nullptr || pos < 0)
            return {0, 0, false};
        if (pos >= m_nLimit)
            return {m_nLimit, m_nLimit, false};
        std::int16_t start = static_cast<std::int16_t>(pos);
        std::int16_t end = 0;
        const int white = FindRunInRecordNear(start, end, m_pRecord, m_nLimit, m_nHint);
        return {start, end, white == 0};
    }

    int Hint() const { return m_nHint; }

private:
    const std::int16_t* m_pRecord;
    int m_nLimit;
    // The pair of the last read: the next read, mostly the run above or
    // below it, starts there.
    mutable int m_nHint;
};

// The runs of one column, its record found once for several reads: At(y)
// is ColumnRunAt(page, x, y).
class ColumnRuns : public RecordRuns
{
public:
    ColumnRuns(const CRecognitionPage& page, int x)
        : RecordRuns(ColumnRecord(page, x, PageColumnRuns(page)), page.Height())
    {
    }
    // Over a record found already (null for a column outside the page),
    // its first read starting from `hint`.
    ColumnRuns(const CRecognitionPage& page, const std::int16_t* record, int hint = -1)
        : RecordRuns(record, page.Height(), hint)
    {
    }
};

// The runs of one row, its record found once: At(x) is RowRunAt(page, x, y).
class RowRuns : public RecordRuns
{
public:
    RowRuns(const CRecognitionPage& page, int y) : RecordRuns(RowRecord(page, y, PageRowRuns(page)), page.Width()) {}
};

// The records of a run set in order: each found from the last by one step,
// the first of each group of 16 through the index, as the page's own lookup
// (RowRecord, ColumnRecord) finds it.
class RunRecordWalk
{
public:
    using Finder = const std::int16_t* (*)(const CRecognitionPage&, int, const std::int16_t*);

    // Over the `count` records of the run set at `base` (a page's RowRuns or
    // ColumnRuns), each found alone by `find`.
    RunRecordWalk(const CRecognitionPage& page, const std::int16_t* base, Finder find, int count)
        : m_page(page), m_pBase(base), m_find(find), m_nCount(count)
    {
    }

    // The record at `i` (null outside the set); i only grows from call to
    // call, by 1 to step.
    const std::int16_t* At(int i)
    {
        if (i == m_nAt + 1 && (i & 15) != 0 && m_pRecord != nullptr && i < m_nCount)
            m_pRecord = NextRunRecord(m_pRecord);
        else
            m_pRecord = m_find(m_page, i, m_pBase);
        m_nAt = i;
        return m_pRecord;
    }

private:
    const CRecognitionPage& m_page;
    const std::int16_t* m_pBase;
    Finder m_find;
    int m_nCount;
    const std::int16_t* m_pRecord = nullptr;
    int m_nAt = -2;
};

// The column records of a page from left to right: At(x) is
// ColumnRecord(page, x, ...).
class ColumnRecordWalk : public RunRecordWalk
{
public:
    explicit ColumnRecordWalk(const CRecognitionPage& page)
        : RunRecordWalk(page, PageColumnRuns(page), ColumnRecord, page.Width())
    {
    }
};

// The row and column records of a page, each found once, for a reader
// that looks up many runs while the page's runs stay as they are (a
// recogniser over one pass of a page's candidates): Row(x, y) is
// RowRunAt(page, x, y) and Column(x, y) is ColumnRunAt(page, x, y)
// without the walk to the record at each read.
class PageRunIndex
{
public:
    explicit PageRunIndex(const CRecognitionPage& page)
        : m_nWidth(page.Width()), m_nHeight(page.Height()),
          m_Rows(Records(page, page.Height(), PageRowRuns(page), RowRecord)),
          m_Columns(Records(page, page.Width(), PageColumnRuns(page), ColumnRecord))
    {
    }

    // The record of row y; null outside the page.
    const std::int16_t* RowRecordAt(int y) const
    {
        return y < 0 || y >= m_nHeight ? nullptr : m_Rows[static_cast<std::size_t>(y)];
    }
    // The record of column x; null outside the page.
    const std::int16_t* ColumnRecordAt(int x) const
    {
        return x < 0 || x >= m_nWidth ? nullptr : m_Columns[static_cast<std::size_t>(x)];
    }
    PageRun Row(int x, int y) const { return RecordRuns(RowRecordAt(y), m_nWidth).At(x); }
    PageRun Column(int x, int y) const { return RecordRuns(ColumnRecordAt(x), m_nHeight).At(y); }

private:
    static std::vector<const std::int16_t*> Records(const CRecognitionPage& page, int count,
                                                    const std::int16_t* base, RunRecordWalk::Finder find)
    {
        std::vector<const std::int16_t*> records(static_cast<std::size_t>(std::max(count, 0)), nullptr);
        RunRecordWalk walk(page, base, find, count);
        for (int i = 0; i < count; ++i)
            records[static_cast<std::size_t>(i)] = walk.At(i);
        return records;
    }

    int m_nWidth;
    int m_nHeight;
    std::vector<const std::int16_t*> m_Rows;
    std::vector<const std::int16_t*> m_Columns;
};
