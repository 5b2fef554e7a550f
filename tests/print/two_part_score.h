#pragma once
// A score of two score parts, of 3 and 4 pages, for the print run: page 3
// (the first part's last) lies in landscape, and every page has its own
// count of systems (part 1: 3, 1, 2; part 2: 3, 4, 1, 2), so that a printed
// page shows which page of the score it is. The first page's first staff
// holds a hairpin, drawn in the voice colours, and a trill in the music
// font.

#include "page_drawing_fixture.h"

#include <QImage>
#include <vector>

struct TwoPartScore : PageDrawing {
    TwoPartScore();
    // Page `page` of score part `part` drawn offscreen at `ratio`, with the
    // renderer's options as they are.
    QImage Render(int part, int page, CScaleRatio ratio);
};

// The systems of each page, in print order.
inline const std::vector<int> kSystemsPerPage = {3, 1, 2, 3, 4, 1, 2};
// The trill's kind: its glyph alone.
inline constexpr std::uint8_t kTrillKind = 1;
// Print page 3 is landscape.
inline constexpr int kLandscapePrintPage = 3;

// Rows (y) of an image holding a dark run longer than half its width: the
// staff lines.
std::vector<int> StaffLineRows(const QImage& image);
