#include "recognition/localizers/candidate_cells.h"

#include <algorithm>
#include <cstddef>

namespace
{

// A cell is 64 pixels square: a few note heads at 300 dpi, so that most
// candidates cover one to four cells.
constexpr int kCellSide = 64;

} // namespace

void CCandidateCells::Reset(int width, int height)
{
    m_columns = std::max(width, 1) / kCellSide + 1;
    m_rows = std::max(height, 1) / kCellSide + 1;
    m_cells.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), {});
}

CCandidateCells::Span CCandidateCells::Cover(const LRect& box) const
{
    const auto cell = [](int v, int cells) { return std::clamp(v / kCellSide, 0, cells - 1); };
    // A box upside down or back to front covers its edges' range all the
    // same, so that any box sharing a pixel with its corners shares a cell.
    const int left = std::max(std::min(box.left, box.right), 0);
    const int top = std::max(std::min(box.top, box.bottom), 0);
    return {cell(left, m_columns), cell(std::max(box.left, box.right), m_columns),
            cell(top, m_rows), cell(std::max(box.top, box.bottom), m_rows)};
}

void CCandidateCells::Add(int index, const LRect& box)
{
    const Span span = Cover(box);
    for (int row = span.row0; row <= span.row1; ++row)
        for (int column = span.column0; column <= span.column1; ++column)
            m_cells[static_cast<std::size_t>(row * m_columns + column)].push_back(index);
}

void CCandidateCells::Remove(int index, const LRect& box)
{
    const Span span = Cover(box);
    for (int row = span.row0; row <= span.row1; ++row)
        for (int column = span.column0; column <= span.column1; ++column) {
            std::vector<int>& cell = m_cells[static_cast<std::size_t>(row * m_columns + column)];
            const auto at = std::find(cell.begin(), cell.end(), index);
            if (at == cell.end())
                continue;
            *at = cell.back();
            cell.pop_back();
        }
}

void CCandidateCells::Renumber(int from, int to, const LRect& box)
{
    const Span span = Cover(box);
    for (int row = span.row0; row <= span.row1; ++row)
        for (int column = span.column0; column <= span.column1; ++column) {
            std::vector<int>& cell = m_cells[static_cast<std::size_t>(row * m_columns + column)];
            std::replace(cell.begin(), cell.end(), from, to);
        }
}
