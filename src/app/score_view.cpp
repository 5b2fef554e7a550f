#include "app/score_view.h"

#include "app/empty_score_view.h"
#include "app/score_document.h"
#include "view/ui/emf_view.h"

#include <QVBoxLayout>

CScoreView::CScoreView(CScoreDocument& document, std::uint32_t* modeFlags)
    : CView(document), m_pWindow(std::make_unique<CEMFView>(document.GetModel(), modeFlags, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pWindow.get());
    setMinimumSize(120, 120);
    m_pWindow->m_onFirstPaint = [this] { ReportFirstPaint(GetDocument()); };
}

CScoreView::~CScoreView() = default;

void CScoreView::DetachDocument()
{
    CView::DetachDocument();
    m_pWindow.reset();
}
