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

// The runs of one record of a run set, read up to `limit` (the page's
// Height for a column, its Width for a row): At(pos) is FindRunInRecord
// with a position outside the page white, as the page readers give it,
// each read starting from the last one's place.
class RecordRuns
{
public:
    RecordRuns(const std::int16_t* record, int limit) : m_pRecord(record), m_nLimit(limit) {}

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

private:
    const std::int16_t* m_pRecord;
    int m_nLimit;
    // The pair of the last read: the next read, mostly the run above or
    // below it, starts there.
    mutable int m_nHint = -1;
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
    // Over a record found already (null for a column outside the page).
    ColumnRuns(const CRecognitionPage& page, const std::int16_t* record) : RecordRuns(record, page.Height()) {}
};

// The runs of one row, its record found once: At(x) is RowRunAt(page, x, y).
class RowRuns : public RecordRuns
{
public:
    RowRuns(const CRecognitionPage& page, int y) : RecordRuns(RowRecord(page, y, PageRowRuns(page)), page.Width()) {}
};

// The column records of a page from left to right: each found from the
// last by one step, as ColumnRecord finds it, the first of each group of 16
// through the index.
class ColumnRecordWalk
{
public:
    explicit ColumnRecordWalk(const CRecognitionPage& page) : m_page(page), m_pBase(PageColumnRuns(page)) {}

    // The record of column x (null outside the page); x only grows from
    // call to call, by 1 to step.
    const std::int16_t* At(int x)
    {
        if (x == m_nX + 1 && (x & 15) != 0 && m_pRecord != nullptr && x < m_page.Width())
            m_pRecord += m_pRecord[0];
        else
            m_pRecord = ColumnRecord(m_page, x, m_pBase);
        m_nX = x;
        return m_pRecord;
    }

private:
    const CRecognitionPage& m_page;
    const std::int16_t* m_pBase;
    const std::int16_t* m_pRecord = nullptr;
    int m_nX = -2;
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
    PageRun Row(int x, int y) const { return RecordRuns(RowRecordAt(y), m_nWidth).At(x); }
    PageRun Column(int x, int y) const
    {
        const std::int16_t* record = x < 0 || x >= m_nWidth ? nullptr : m_Columns[static_cast<std::size_t>(x)];
        return RecordRuns(record, m_nHeight).At(y);
    }

private:
    using Finder = const std::int16_t* (*)(const CRecognitionPage&, int, const std::int16_t*);

    // Each record from the one before it, the first of each group of 16
    // through the index, as the page's own lookup finds it.
    static std::vector<const std::int16_t*> Records(const CRecognitionPage& page, int count,
                                                    const std::int16_t* base, Finder find)
    {
        std::vector<const std::int16_t*> records(static_cast<std::size_t>(std::max(count, 0)), nullptr);
        const std::int16_t* record = nullptr;
        for (int i = 0; i < count; ++i) {
            record = (i & 15) == 0 || record == nullptr ? find(page, i, base) : record + record[0];
            records[static_cast<std::size_t>(i)] = record;
        }
        return records;
    }

    int m_nWidth;
    int m_nHeight;
    std::vector<const std::int16_t*> m_Rows;
    std::vector<const std::int16_t*> m_Columns;
};
