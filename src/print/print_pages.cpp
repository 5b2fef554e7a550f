/*
 * Turns print page numbers into a selected score part and page, and works out the range and scale
 * of a run. The range comes first; its mode then decides whether a number counts within one score
 * part or over the whole score. Counting moves the work cursor and puts it back, while a
 * successful selection leaves the caller's cursor on the page.
 */
#include "print/print_pages.h"

#include "store/score_cursor.h"
#include "store/stave_scans.h"

#include <algorithm>

PrintRange MakePrintRange(ScoreContext* context, int viewPart, bool allParts)
{
    PrintRange range;
    range.m_nViewPart = viewPart;
    range.m_bAllParts = allParts;
    if (allParts) {
        range.m_nMaxPage = std::max(CountScorePages(context), 0);
        return range;
    }
    // The work cursor of walks counts the pages and is put back.
    CursorMark saved{};
    SaveCursor(context, kWorkCursor, saved);
    ResetCursor(context, kWorkCursor);
    if (SelectScorePart(context, kWorkCursor, viewPart) != 0)
        range.m_nMaxPage = std::max(GetPageCount(context, kWorkCursor), 0);
    RestoreCursor(context, kWorkCursor, saved);
    return range;
}

bool SelectPrintPage(ScoreContext* context, int cursor, const PrintRange& range, int page)
{
    if (page < range.m_nMinPage || page > range.m_nMaxPage)
        return false;
    int part = range.m_nViewPart;
    int index = page - 1;
    if (range.m_bAllParts) {
        const int found = GetScorePartOfPage(context, page - 1);
        if (found < 0)
            return false;
        // The part is in the high half and the page within it in the low half, both from 0. With
        // parts of 3 and 4 pages, page 5 is looked up as 4 and comes back as 0x00010001: part 1,
        // index 1.
        part = found >> 16;
        index = found & 0xFFFF;
    }
    CursorMark saved{};
    SaveCursor(context, cursor, saved);
    ResetCursor(context, cursor);
    if (SelectScorePart(context, cursor, part) != 0 && SelectPage(context, cursor, index) != 0)
        return true;
    RestoreCursor(context, cursor, saved);
    return false;
}

CScaleRatio PrintScaleRatio(int dpiX, int dpiY, int pageResolution)
{
    CScaleRatio ratio;
    // For 600 by 1200 dpi and a page at 300 this gives 58200 over 30000, so 300 page units become
    // 582 dots.
    ratio.m_nNum = std::max(std::min(dpiX, dpiY) * kPrintPercent, 1);
    ratio.m_nDen = pageResolution > 0 ? pageResolution * 100 : 1;
    return ratio;
}
