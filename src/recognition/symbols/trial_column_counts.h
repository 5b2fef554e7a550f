#pragma once
// The black counts of the columns beside a stem, read once for all of its
// trial heads: the trials of one side share their columns and differ only
// in their rows, so each column's runs are walked once, counting between
// every trial's top and bottom, and a trial's column profile is then summed
// from those counts instead of searching every column's runs again.

#include "platform/rect.h"

#include <cstdint>
#include <span>
#include <vector>

class CRecognitionPage;

class CTrialColumnCounts
{
public:
    // Reads columns [left, right) of the page's column runs, counting black
    // between each two neighbouring `edges` (rows, in any order, repeats
    // allowed). Columns or edges outside the page leave nothing read.
    void Read(const CRecognitionPage& page, int left, int right, std::vector<int> edges);

    // The black count of each column of `rect` into counts[0 .. width): what
    // ProjectRect gives for it. False, with `counts` untouched, when `rect`
    // is empty or its columns were not read or its top or bottom is not
    // one of the edges.
    bool Project(const LRect& rect, std::int16_t* counts) const;

private:
    int EdgeIndex(int row) const;

    int m_nLeft = 0;
    int m_nRight = 0;
    std::vector<int> m_Edges;
    // Column-major: the count of column left + c between edges s and s + 1
    // at c * spans + s.
    std::vector<int> m_Counts;
};

// The column profile of `rect` into `counts`: from `columns` when they hold
// it, else projected from the page's column runs as ProjectRect does.
void ProjectTrialColumns(const CRecognitionPage& page, const LRect& rect, std::int16_t* counts,
                         const CTrialColumnCounts* columns);
