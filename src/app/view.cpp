/*
 * Keeps a view in its document's list from construction until destruction, unless the document
 * detaches it first.
 */
#include "app/view.h"

#include "app/child_frame.h"
#include "app/document.h"

CView::CView(CDocument& document) : m_pDocument(&document)
{
    document.AddView(this);
}

CView::~CView()
{
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

CChildFrame* CView::CreateFrame()
{
    return new CChildFrame(this);
}
