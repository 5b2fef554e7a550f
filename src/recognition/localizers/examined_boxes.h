#pragma once
// CExaminedBoxes: the rectangles a recogniser has examined, by stave, and
// whether a new one lies inside one of its stave's (borders included). A
// rectangle inside another has its top-left corner in it, so only the
// rectangles covering the page cell of that corner are held against it,
// not every rectangle of the page; one drawn back to front or upside down
// is held against all.

#include "platform/rect.h"
#include "recognition/localizers/candidate_cells.h"

#include <vector>

class CExaminedBoxes
{
public:
    // For a page of `width` x `height` pixels.
    CExaminedBoxes(int width, int height);

    void Add(const LRect& rect, int staff);
    // Whether `rect` lies inside a rectangle added for `staff`.
    bool HoldsInside(const LRect& rect, int staff) const;

private:
    struct Box {
        LRect rect;
        int staff;
    };
    bool InsideBox(const LRect& rect, int staff, const Box& box) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<Box> m_boxes;
    CCandidateCells m_cells;
};
