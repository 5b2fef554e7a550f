#include "app/child_frame.h"

#include "app/doc_template.h"
#include "app/document.h"
#include "app/view.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CView* view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    if (CDocument* document = view->GetDocument(); document != nullptr)
        setWindowTitle(QString::fromStdString(document->GetTitle()));
}

CView* CChildFrame::GetView() const
{
    return dynamic_cast<CView*>(widget());
}

CDocument* CChildFrame::GetDocument() const
{
    const CView* view = GetView();
    return view != nullptr ? view->GetDocument() : nullptr;
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    CDocument* document = GetDocument();
    if (document == nullptr || document->GetViews().size() > 1) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The last view: the document goes with it, once its changes are safe.
    // The template removes this frame itself.
    event->ignore();
    if (document->SaveModified())
        document->GetDocTemplate().CloseDocument(*document);
}
