#pragma once
// The pages of a print run and the scale they go onto paper at. Pages are
// numbered from 1, either over the score part the view shows or, when every
// score part is printed, over all score parts in order (a score of parts of
// 3 and 4 pages prints pages 1 to 7, page 5 being the second part's page 2).
// Qt-free.

#include "geometry/scale_ratio.h"
#include "store/score_tree.h"

// Pages are printed at 97 % of their size, so that the printer's unprintable
// edge does not cut the margins.
inline constexpr int kPrintPercent = 97;

struct PrintRange {
    int m_nViewPart = 0;     // the view's score part, from 0
    bool m_bAllParts = false; // the pages of every score part
    int m_nMinPage = 1;
    int m_nMaxPage = 0;       // 0: nothing to print
};

// The range of the view's score part, or of every score part.
PrintRange MakePrintRange(ScoreContext* context, int viewPart, bool allParts);

// Selects print page `page` (from 1) of the range in the cursor; false,
// with the cursor as it was, when the score holds no such page.
bool SelectPrintPage(ScoreContext* context, int cursor, const PrintRange& range, int page);

// The ratio from page units to the printer's: the smaller of its two
// resolutions times 97 (at least 1) over the page's resolution times 100
// (1 when the page has none).
CScaleRatio PrintScaleRatio(int dpiX, int dpiY, int pageResolution);
