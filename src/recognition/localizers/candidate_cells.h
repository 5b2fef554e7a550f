#pragma once
// CCandidateCells: the band scan's index of its candidates by the page
// cells their boxes cover, so that a new candidate is held only against
// the candidates that share a cell with it, not against every candidate
// of the page. Boxes are closed ({left, top, right, bottom} all inside);
// two closed boxes that share a pixel share a cell. Boxes reaching off the
// page count in its edge cells.

#include "platform/rect.h"

#include <vector>

class CCandidateCells
{
public:
    // Empties the index over a page of `width` x `height` pixels.
    void Reset(int width, int height);

    void Add(int index, const LRect& box);
    void Remove(int index, const LRect& box);
    // The candidate `from`, whose box is `box`, becomes `to`.
    void Renumber(int from, int to, const LRect& box);

    // Calls `visit(index)` for every candidate sharing a cell with `box`,
    // some more than once, in no set order.
    template <class Visit> void ForEachNear(const LRect& box, Visit visit) const
    {
        const Span span = Cover(box);
        for (int row = span.row0; row <= span.row1; ++row)
            for (int column = span.column0; column <= span.column1; ++column)
                for (const int index : m_cells[static_cast<std::size_t>(row * m_columns + column)])
                    visit(index);
    }

private:
    struct Span {
        int column0;
        int column1;
        int row0;
        int row1;
    };
    Span Cover(const LRect& box) const;

    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::vector<int>> m_cells; // row by row
};
