/*
 * Forwards the steps of a view's paint to the score's controllers: preparing them, shifting where
 * they draw, and laying them out at the end. The score is fetched from the document at each step,
 * and a step does nothing when there is none.
 */
#include "controller_view_paint.h"

#include "midi/playback/ct_manager.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

CControllerViewPaint::CControllerViewPaint(CEMFView& view, CEMFDoc& document)
    : m_View(view), m_Document(document)
{
}

void CControllerViewPaint::BeginControllerPaint()
{
    CScore* score = m_Document.GetScore();
    if (score == nullptr)
        return;
    const ViewDrawOptions& options = m_View.Staves().m_Options;
    score->PrepareControllers(options.m_bControllers,
                              (options.m_wOptions & kViewShowActiveStaff) != 0, &m_View,
                              &m_Document);
    // Starts each paint without a shift left over from the last one.
    SetDrawOffset(0, 0);
}

void CControllerViewPaint::SetDrawOffset(int x, int y)
{
    CScore* score = m_Document.GetScore();
    if (CGrCtManager* manager = score != nullptr ? ManagerOf(*score) : nullptr)
        manager->SetOffset(x, y);
}

void CControllerViewPaint::EndControllerPaint(CDC& /*dc*/)
{
    if (CScore* score = m_Document.GetScore())
        score->LayoutControllers(m_View.Staves().m_Options.m_bControllers, 0, 0);
}
