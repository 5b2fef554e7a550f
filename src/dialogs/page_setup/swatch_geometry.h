#pragma once
// The page preview's arithmetic: the page scaled to fit a client area,
// centred, and a client point taken back to page units.

struct SwatchRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct SwatchPlacement {
    // Client pixels per page unit.
    double scale = 0;
    // The page in client coordinates.
    SwatchRect page;
};

// The page of `pageWidth` x `pageHeight` units in a client of `clientWidth`
// x `clientHeight` pixels: 95 % of the smaller of the two scales, the
// rectangle cut to whole pixels and centred (an odd pixel goes right and
// down). A page without size has scale 0 and an empty rectangle.
SwatchPlacement ComputePageRect(int pageWidth, int pageHeight, int clientWidth, int clientHeight);

// The page units of client point (x, y) under `placement`, cut toward zero;
// points left of or above the page give negative values. (0, 0) when the
// scale is 0.
void PointToPage(const SwatchPlacement& placement, int x, int y, int& pageX, int& pageY);

// The margin lines of margins (left, top, right, bottom) in page units:
// x of the left and right lines, y of the top and bottom ones, each kept on
// the page.
struct SwatchLines {
    int left, top, right, bottom;
};
SwatchLines MarginLines(const SwatchPlacement& placement, const SwatchRect& margins);
