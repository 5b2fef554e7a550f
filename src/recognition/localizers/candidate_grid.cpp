/*
 * Sorts boxes into square cells by their top-left corner with a counting sort, then finds the
 * later boxes near a given one. The constructor counts the boxes of each cell, then places their
 * indices, so that a cell is a slice of one flat array. Near gathers the slices within reach, adds
 * the inverted boxes and sorts the result.
 */
#include "recognition/localizers/candidate_grid.h"

#include <algorithm>
#include <cstddef>

namespace
{

// The grid has at most this many cells a side: a cell grows past the pass's
// limit when the boxes spread further (it only makes Near name more boxes).
constexpr int kMostCellsASide = 256;

bool Upright(const LRect& r)
{
    return r.left <= r.right && r.top <= r.bottom;
}

} // namespace

CCandidateGrid::CCandidateGrid(std::span<const LRect> boxes, int limit) : m_limit(limit)
{
    int right = 0;
    int bottom = 0;
    bool any = false;
    for (const LRect& r : boxes) {
        if (!Upright(r))
            continue;
        m_left = any ? std::min(m_left, r.left) : r.left;
        m_top = any ? std::min(m_top, r.top) : r.top;
        // Takes the left edge, not the right, since only corners need a cell.
        right = any ? std::max(right, r.left) : r.left;
        bottom = any ? std::max(bottom, r.top) : r.top;
        any = true;
    }
    if (any) {
        const int spread = std::max(right - m_left, bottom - m_top);
        // With limit 40 and spread 20000 a cell is 20000 / 256 + 1 = 79 wide, so 254 columns
        // suffice.
        m_cell = std::max({limit, 1, spread / kMostCellsASide + 1});
        m_columns = (right - m_left) / m_cell + 1;
        m_rows = (bottom - m_top) / m_cell + 1;
    }
    const auto cellOf = [&](const LRect& r) {
        return static_cast<std::size_t>(CellOf(r.top, m_top) * m_columns + CellOf(r.left, m_left));
    };
    // Without upright boxes this is a single 0, and Near's cell loops never run.
    m_cellStart.assign(static_cast<std::size_t>(m_columns * m_rows) + 1, 0);
    for (const LRect& r : boxes)
        if (Upright(r))
            ++m_cellStart[cellOf(r) + 1];
    for (std::size_t c = 1; c < m_cellStart.size(); ++c)
        m_cellStart[c] += m_cellStart[c - 1];
    m_entries.resize(static_cast<std::size_t>(m_cellStart.back()));
    std::vector<int> next(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!Upright(boxes[i])) {
            m_inverted.push_back(static_cast<int>(i));
            continue;
        }
        m_entries[static_cast<std::size_t>(next[cellOf(boxes[i])]++)] = static_cast<int>(i);
    }
}

int CCandidateGrid::CellOf(int v, int origin) const
{
    // Division truncates towards zero: -5 / 64 would give cell 0.
    return v < origin ? -1 : (v - origin) / m_cell;
}

void CCandidateGrid::Near(const LRect& box, int after, std::vector<int>& out) const
{
    out.clear();
    // For limit 40 and a box from 100 to 110, lefts from 70 to 140 qualify.
    const int column0 = std::max(CellOf(box.right - m_limit, m_left), 0);
    const int column1 = std::min(CellOf(box.left + m_limit, m_left), m_columns - 1);
    const int row0 = std::max(CellOf(box.bottom - m_limit, m_top), 0);
    const int row1 = std::min(CellOf(box.top + m_limit, m_top), m_rows - 1);
    for (int row = row0; row <= row1; ++row)
        for (int column = column0; column <= column1; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row * m_columns + column);
            for (int k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k)
                if (m_entries[static_cast<std::size_t>(k)] > after)
                    out.push_back(m_entries[static_cast<std::size_t>(k)]);
        }
    for (const int i : m_inverted)
        if (i > after)
            out.push_back(i);
    // Cells are read row by row, which mixes the indices.
    std::sort(out.begin(), out.end());
}
