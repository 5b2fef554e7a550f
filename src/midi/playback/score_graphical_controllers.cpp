/*
 * Joins a score's controllers to the manager of the velocity and tempo windows. The calls are
 * passed on to m_Manager, but ShowPlacedWindows posts its work to the view's event loop. For that
 * it needs the view and document kept by SetView.
 */
#include "score_graphical_controllers.h"

#include "view/ui/emf_view.h"

#include <QMetaObject>
#include <QPointer>

CScoreGraphicalControllers::CScoreGraphicalControllers(CScoreCore& score)
    : CScoreTempoControllers(score), m_Manager(score)
{
}

CScoreGraphicalControllers::~CScoreGraphicalControllers() = default;

void CScoreGraphicalControllers::SetMode(int display, int kind)
{
    m_Manager.SetMode(display, kind);
}

void CScoreGraphicalControllers::SetView(CEMFView* view, CEMFDoc* document)
{
    // A null view is passed to the manager but does not clear the kept pair, so ShowPlacedWindows
    // still knows where to post afterwards.
    if (view != nullptr) {
        m_pView = view;
        m_pDocument = document;
    }
    m_Manager.SetView(view, document);
}

void CScoreGraphicalControllers::HideWindows()
{
    m_Manager.HideWindows();
}

void CScoreGraphicalControllers::ShowPlacedWindows(int /*x*/, int /*y*/, bool /*lineStyle*/)
{
    if (m_pView == nullptr)
        return;
    // The QPointer turns null if the view is destroyed before the posted call runs.
    const QPointer<CEMFView> view(m_pView);
    CEMFDoc* document = m_pDocument;
    // The lambda holds a plain this, so it must test this weak pointer before it touches any
    // member.
    const std::weak_ptr<int> alive = m_pAlive;
    QMetaObject::invokeMethod(
        m_pView,
        [this, view, document, alive] {
            if (alive.expired() || view == nullptr)
                return;
            // The manager gets the view just for this work and gives it up again below. Calling
            // the manager directly leaves m_pView and m_pDocument alone.
            m_Manager.SetView(view.data(), document);
            m_Manager.ShowPlacedWindows();
            m_Manager.SetView(nullptr, nullptr);
        },
        Qt::QueuedConnection);
}

bool CScoreGraphicalControllers::UpdateControllers()
{
    return m_Manager.UpdateControllers();
}

void CScoreGraphicalControllers::ApplySettings()
{
    m_Manager.UseKindColours();
}

void CScoreGraphicalControllers::InvalidateControllers(ScorePos position)
{
    m_Manager.InvalidateControllers(position);
}

bool CScoreGraphicalControllers::UpdateWindows(CScoreCore& score, int refreshMidi,
                                               int clearModified)
{
    return m_Manager.UpdateWindows(&score, refreshMidi != 0, clearModified != 0);
}

void CScoreGraphicalControllers::DrawStaffBackground(CDC& dc, const LRect& band,
                                                     ScorePos position)
{
    // Images are drawn in the images mode alone; in other modes the band is left untouched here.
    if (m_Manager.Mode() == kControllerModeImages)
        m_Manager.DrawControllerImage(position, band, dc);
}

void CScoreGraphicalControllers::DrawStaffCurves(CDC& dc, const LRect& band, ScorePos position,
                                                 bool lineStyle)
{
    m_Manager.PlaceControllerWindow(position, band, dc, lineStyle);
}

ScoreControllersFactory GraphicalControllersFactory()
{
    // The lambda captures nothing, so it can be kept and called for any number of scores; each
    // caller owns the object it gets.
    return [](CScoreCore& score) -> std::unique_ptr<IScoreControllers> {
        return std::make_unique<CScoreGraphicalControllers>(score);
    };
}
