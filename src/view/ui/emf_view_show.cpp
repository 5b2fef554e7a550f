// The score view brought to a place of the score: a point of cursor 0's
// page, the stave the Error Check stopped at, the system a structure dialog
// stands on; and the drawing option that highlights that system while such
// a dialog is open.

#include "view/ui/emf_view.h"

#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>

void CEMFView::SetOptionAndRedraw(int option, bool redraw)
{
    m_pPage->m_nOptionWord = option;
    if (!redraw)
        return;
    m_pPage->m_nViewFlags |= kViewFlagRedrawSurface;
    viewport()->update();
}

void CEMFView::ShowDocPoint(int x, int y)
{
    const auto show = [x, y](CEMFView& view) {
        CPageView& page = *view.m_pPage;
        page.Layout(view.clientSize());
        const bool canScroll =
            page.Scroll().Y().Enabled() ||
            (page.m_nTrueScroll == kTrueScrollHorizontal && page.Scroll().X().Enabled());
        if (canScroll)
            page.ScrollToPage(page.m_nCursor, page.Ratio().Scale(x), page.Ratio().Scale(y));
        view.afterMove();
    };
    show(*this);
    if (m_pOtherPane != nullptr)
        show(*m_pOtherPane);
}

bool CEMFView::ShowRememberedPosition()
{
    CScore* score = m_Document.GetScore();
    if (score == nullptr)
        return false;
    const ErrorCheckPosition& at = score->m_ErrorCheck;
    const int cursor = m_pPage->m_nCursor;
    SRect stave{};
    if (score->SelectScorePart(cursor, at.m_nScorePart) == 0 ||
        score->SelectPage(cursor, at.m_nPage) == 0 ||
        score->SelectSystem(cursor, at.m_nSystem) == 0 ||
        score->SelectStave(cursor, at.m_nStave) == 0 || score->GetStaveRect(cursor, stave) == 0)
        return false;
    score->SelectScorePart(0, at.m_nScorePart);
    score->SelectPage(0, at.m_nPage);
    const int height = stave.bottom - stave.top;
    ShowDocPoint(stave.left, stave.top - height);
    return true;
}

bool CEMFView::ShowCurrentSystem()
{
    CScore* score = m_Document.GetScore();
    SRect system{};
    if (score == nullptr || score->GetSystemRect(0, system) == 0)
        return false;
    // The current stave's band, where one is selected, is what the dialog
    // points at; otherwise the system's own top.
    SRect stave{};
    const int top = score->GetStaveRect(0, stave) != 0 ? stave.top : system.top;
    ShowDocPoint(0, std::max(top, 0));
    return true;
}
