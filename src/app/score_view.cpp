#include "app/score_view.h"

#include "app/app.h"
#include "app/empty_score_view.h"
#include "app/main_frame.h"
#include "app/score_document.h"
#include "view/ui/emf_view.h"
#include "view/ui/zoom_wnd.h"
#include "view/zoom_table.h"

#include <QLabel>
#include <QVBoxLayout>

namespace
{

// Pane n (1..4) of the main frame's status bar, after the message pane.
void setStatusPane(int pane, const QString& text)
{
    CApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    QLabel* label = frame != nullptr ? frame->GetStatusPane(pane - 1) : nullptr;
    if (label == nullptr)
        return;
    label->setText(text);
    label->repaint();
}

} // namespace

CScoreView::CScoreView(CScoreDocument& document, std::uint32_t* modeFlags)
    : CView(document), m_pWindow(std::make_unique<CEMFView>(document.GetModel(), modeFlags, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pWindow.get());
    setMinimumSize(120, 120);
    m_pWindow->m_onFirstPaint = [this] { ReportFirstPaint(GetDocument()); };
    m_pWindow->m_onStatusPane = setStatusPane;
    registerCommands();
}

CScoreView::~CScoreView() = default;

void CScoreView::DetachDocument()
{
    CView::DetachDocument();
    m_pWindow.reset();
}

void CScoreView::OnActivateView()
{
    if (m_pWindow != nullptr)
        m_pWindow->OnActivateView();
}

void CScoreView::registerCommands()
{
    OnCommandRange(
        kZoomCommandFirst, kZoomCommandFirst + static_cast<int>(g_zoomTable.size()) - 1,
        [this](int id) {
            if (m_pWindow != nullptr)
                m_pWindow->OnZoomCommand(id);
        },
        [this](CCmdUI& ui) {
            ui.Enable(m_pWindow != nullptr);
            ui.SetRadio(m_pWindow != nullptr &&
                        m_pWindow->PageView().ZoomIndex() == ui.GetID() - kZoomCommandFirst);
        });
    // The page commands of the View menu, enabled while there is a page to
    // go to in their direction; the buttons below the scroll bar do the same.
    OnCommand(
        ID_PREVIOUS_PAGE,
        [this] {
            if (m_pWindow != nullptr)
                m_pWindow->OnPreviousPage();
        },
        [this](CCmdUI& ui) {
            ui.Enable(m_pWindow != nullptr && !m_pWindow->PageView().IsFirstPage());
        });
    OnCommand(
        ID_NEXT_PAGE,
        [this] {
            if (m_pWindow != nullptr)
                m_pWindow->OnNextPage();
        },
        [this](CCmdUI& ui) {
            ui.Enable(m_pWindow != nullptr && !m_pWindow->PageView().IsLastPage());
        });
    OnCommand(
        ID_GO_TO,
        [this] {
            if (m_pWindow != nullptr)
                m_pWindow->OnGoTo();
        },
        [this](CCmdUI& ui) { ui.Enable(m_pWindow != nullptr); });
    OnCommandRange(
        ID_ZOOM_NONE, ID_ZOOM_WINDOW,
        [this](int id) {
            if (m_pWindow != nullptr)
                m_pWindow->OnZoomWindowCommand(id);
        },
        [this](CCmdUI& ui) {
            const bool enabled = m_pWindow != nullptr && m_pWindow->ZoomCommandEnabled();
            ui.Enable(enabled);
            const bool on = enabled && m_pWindow->ZoomCommandChecked(ui.GetID());
            if (ui.GetID() == ID_ZOOM_WINDOW)
                ui.SetCheck(on ? 1 : 0);
            else
                ui.SetRadio(on);
        });
}
