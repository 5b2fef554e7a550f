#pragma once
// CCandidateGrid: the pair pass's index of candidate boxes by the grid cell
// of their top-left corner, so that a candidate is held only against the
// ones whose union with it can fit the pass's square, not against every
// candidate of the page. The boxes must not move while the grid is read.

#include "platform/rect.h"

#include <span>
#include <vector>

class CCandidateGrid
{
public:
    // Indexes `boxes` by the corners of those with left <= right and top
    // <= bottom; a box upside down or back to front is kept apart and
    // always named by Near.
    CCandidateGrid(std::span<const LRect> boxes, int limit);

    // Fills `out`, ascending, with the indices above `after` of every box
    // whose union with `box` can fit a square of `limit` pixels (left within
    // [box.right - limit, box.left + limit], top likewise; a box outside
    // those ranges makes a union wider or higher than `limit`), and with
    // some that cannot: the caller tests each one named.
    void Near(const LRect& box, int after, std::vector<int>& out) const;

private:
    // The cell holding coordinate `v` from `origin`; -1 before the grid.
    int CellOf(int v, int origin) const;

    int m_limit = 0;
    int m_cell = 1;
    int m_left = 0; // the grid's origin: the least left and top indexed
    int m_top = 0;
    int m_columns = 0;
    int m_rows = 0;
    // Cell c's boxes are m_entries[m_cellStart[c] .. m_cellStart[c + 1]),
    // ascending (cells row by row).
    std::vector<int> m_cellStart;
    std::vector<int> m_entries;
    std::vector<int> m_inverted; // ascending
};
