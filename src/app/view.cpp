#include "app/view.h"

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
