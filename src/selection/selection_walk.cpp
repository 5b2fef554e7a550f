/*
 * Places the work cursor on a page and turns stored system and staff rectangles into the page
 * geometry the selection walks use.
 */
#include "selection/selection_walk.h"

#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "vovdoc/edit_score.h"

bool SelectRowPage(CEditScore& score, int row)
{
    ResetCursor(score.GetContext(), kSelectionWork);
    // Any result other than page level counts as having no page.
    return score.CopyCursorPosition(kSelectionWork, row, SL_PAGE) == SL_PAGE;
}

LRect SystemPageRect(const ScoreSystem& system)
{
    return {system.m_rcSystem.left, system.m_rcSystem.top, system.m_rcSystem.right,
            system.m_rcSystem.bottom};
}

SPoint StaveOriginOf(const std::uint8_t* staveBlock)
{
    const auto* header = reinterpret_cast<const StaveHeader*>(staveBlock);
    return {header->m_rcStaff.left, header->m_rcStaff.top};
}
