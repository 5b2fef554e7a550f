#include "app/document.h"

#include "app/view.h"
#include "platform/path_parts.h"

#include <QMdiSubWindow>
#include <algorithm>

CDocument::CDocument(CDocTemplate& docTemplate) : m_Template(docTemplate)
{
}

CDocument::~CDocument()
{
    for (CView* view : m_aViews)
        view->DetachDocument();
}

void CDocument::SetTitle(std::string title)
{
    m_strTitle = std::move(title);
    UpdateFrameTitles();
}

void CDocument::SetPathName(const std::string& path)
{
    m_strPathName = path;
    SetTitle(platform::GetFileTitlePart(path));
}

void CDocument::AddView(CView* view)
{
    if (std::find(m_aViews.begin(), m_aViews.end(), view) == m_aViews.end())
        m_aViews.push_back(view);
}

void CDocument::RemoveView(CView* view)
{
    std::erase(m_aViews, view);
}

void CDocument::UpdateAllViews(CView* sender)
{
    for (CView* view : m_aViews) {
        if (view != sender)
            view->update();
    }
}

void CDocument::UpdateFrameTitles()
{
    const QString title = QString::fromStdString(m_strTitle);
    for (CView* view : m_aViews) {
        if (QWidget* frame = view->parentWidget(); frame != nullptr)
            frame->setWindowTitle(title);
    }
}
