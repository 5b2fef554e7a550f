/*
 * Remembers examined rectangles and answers whether a new one lies inside one of the same stave.
 * Boxes are kept in a vector, and a cell grid holds their indices so that a query tests few of
 * them.
 */
#include "recognition/localizers/examined_boxes.h"

#include <algorithm>
#include <cstddef>

CExaminedBoxes::CExaminedBoxes(int width, int height) : m_width(width), m_height(height) {}

void CExaminedBoxes::Add(const LRect& rect, int staff)
{
    // The cells are made with the first rectangle: a recogniser of a retry
    // examines few or none.
    if (m_boxes.empty())
        m_cells.Reset(m_width, m_height);
    // The index is the box's position in m_boxes, so it is taken before the push.
    m_cells.Add(static_cast<int>(m_boxes.size()), rect);
    m_boxes.push_back({rect, staff});
}

bool CExaminedBoxes::InsideBox(const LRect& rect, int staff, const Box& box) const
{
    return box.staff == staff && rect.left >= box.rect.left && rect.right <= box.rect.right &&
           rect.top >= box.rect.top && rect.bottom <= box.rect.bottom;
}

bool CExaminedBoxes::HoldsInside(const LRect& rect, int staff) const
{
    if (m_boxes.empty())
        return false;
    if (rect.left > rect.right || rect.top > rect.bottom)
        return std::any_of(m_boxes.begin(), m_boxes.end(),
                           [&](const Box& box) { return InsideBox(rect, staff, box); });
    bool inside = false;
    // A box that contains the rectangle also covers its top-left corner, so looking near that
    // point is enough.
    m_cells.ForEachNear(LRect{rect.left, rect.top, rect.left, rect.top}, [&](int i) {
        inside = inside || InsideBox(rect, staff, m_boxes[static_cast<std::size_t>(i)]);
    });
    return inside;
}
