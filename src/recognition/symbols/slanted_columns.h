#pragma once
// The columns of a slanted band read over and over: each column's record
// and row offset along a beam's slope found once, the bands measured over
// them, and the running sums of a range of rows that a line search's
// bands share. Page pixels, y downwards.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/rounding.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The columns x .. x + n - 1 on the page with their records and their
// rows' offsets along `slope`, found once for the slanted bands measured
// over them; each column's counts start where its last count was read.
class CSlantedColumns
{
public:
    CSlantedColumns(const CRecognitionPage& page, int x, int n, double slope)
        : m_nHeight(page.Height())
    {
        ColumnRecordWalk walk(page);
        const int first = std::max(x, 0);
        const int end = std::min(x + n, page.Width());
        m_aColumns.reserve(static_cast<std::size_t>(std::max(end - first, 0)));
        for (int column = first; column < end; ++column)
            m_aColumns.push_back({walk.At(column), RoundHalfUp((column - x) * slope), -1});
    }

    // Running sums of the black rows [from, to) of every column (each row
    // moved by its column's offset), so that a band inside them is
    // measured with two reads a column: a line search measures some twenty
    // bands a few rows apart over the same columns.
    void SumRows(int from, int to)
    {
        m_nSumFrom = from;
        m_nSumRows = std::max(to - from, 0);
        const std::size_t stride = static_cast<std::size_t>(m_nSumRows) + 1;
        m_aSums.assign(m_aColumns.size() * stride, 0);
        for (std::size_t i = 0; i < m_aColumns.size(); ++i) {
            const Column& column = m_aColumns[i];
            if (column.pRecord == nullptr)
                continue;
            const std::int16_t* b = RunBoundaries(column.pRecord);
            const int pairs = RunPairs(column.pRecord);
            const int first = from + column.nOffset;
            int k =
                run_lookup::FirstPairEndingAfter(column.pRecord, std::clamp(first, 0, m_nHeight));
            int* sums = m_aSums.data() + i * stride;
            int black = 0;
            for (int j = 0; j < m_nSumRows; ++j) {
                const int row = first + j;
                if (row >= 0 && row < m_nHeight) {
                    while (k < pairs && b[2 * k + 1] <= row)
                        ++k;
                    if (k < pairs && b[2 * k] <= row)
                        ++black;
                }
                sums[j + 1] = black;
            }
        }
    }

    // MeasureSlantedRuns over these columns from row y.
    int Measure(int y, int height, std::int16_t* counts, int& min, int& max, int& mean)
    {
        min = max = mean = 0;
        int measured = 0;
        int sum = 0;
        const bool summed =
            m_nSumRows > 0 && y >= m_nSumFrom && y + height <= m_nSumFrom + m_nSumRows;
        const std::size_t stride = static_cast<std::size_t>(m_nSumRows) + 1;
        for (Column& column : m_aColumns) {
            int black = 0;
            if (column.pRecord != nullptr && summed) {
                const int* sums = m_aSums.data() + static_cast<std::size_t>(measured) * stride;
                black = sums[y + height - m_nSumFrom] - sums[y - m_nSumFrom];
            } else if (column.pRecord != nullptr) {
                const int top = std::clamp(y + column.nOffset, 0, m_nHeight);
                const int bottom = std::clamp(y + column.nOffset + height, 0, m_nHeight);
                black = CountBlackInRecordNear(top, bottom, column.pRecord, column.nHint);
            }
            counts[measured] = static_cast<std::int16_t>(black);
            min = measured == 0 ? black : std::min(min, black);
            max = std::max(max, black);
            sum += black;
            ++measured;
        }
        if (measured > 0)
            mean = (sum + measured / 2) / measured;
        return measured;
    }

private:
    struct Column {
        const std::int16_t* pRecord;
        int nOffset;
        int nHint;
    };
    int m_nHeight;
    std::vector<Column> m_aColumns;
    // SumRows's rows and sums, column after column (none before it runs).
    int m_nSumFrom = 0;
    int m_nSumRows = 0;
    std::vector<int> m_aSums;
};
