/*
 * Keeps a document's title, path and list of views in step with the windows that show them, and
 * controls how it closes. Views are held as plain pointers: they are added and removed through
 * AddView and RemoveView, and the destructor detaches those still listed. A new path passes
 * through SetTitle, which pushes the title on to every view's frame. The close command only queues
 * the work; the queued step asks SaveModified before the template closes the document.
 */
#include "app/document.h"

#include "app/child_frame.h"
#include "app/doc_template.h"
#include "app/view.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace
{

constexpr int ID_FILE_CLOSE = 57602;
constexpr int IDS_ASK_TO_SAVE = 61712; // "Save changes to %1?"
constexpr int IDS_SAVE_CAPTION = 57344;

} // namespace

CDocument::CDocument(CDocTemplate& docTemplate) : m_Template(docTemplate)
{
    // File > Close: after the question about unsaved changes, the document
    // and all its windows go. That happens once the command is over, since
    // this handler belongs to the document; should the window be gone by
    // then, nothing happens.
    OnCommand(ID_FILE_CLOSE, [this] {
        if (m_aViews.empty())
            return;
        // The timer holds the frame rather than `this`, and asks it for its document again when it
        // fires.
        const QPointer<QWidget> frame = m_aViews.front()->parentWidget();
        QTimer::singleShot(0, frame, [frame] {
            auto* child = dynamic_cast<CChildFrame*>(frame.data());
            CDocument* document = child != nullptr ? child->GetDocument() : nullptr;
            if (document != nullptr && document->SaveModified())
                document->GetDocTemplate().CloseDocument(*document);
        });
    });
}

CDocument::~CDocument()
{
    for (CView* view : m_aViews)
        view->DetachDocument();
}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    platform::Message question;
    question.textId = IDS_ASK_TO_SAVE;
    question.captionId = IDS_SAVE_CAPTION;
    question.buttons = platform::MsgButtons::YesNoCancel;
    question.icon = platform::MsgIcon::Warning;
    // A document without a path is named by its title in the question.
    question.args = {GetPathName().empty() ? GetTitle() : platform::GetFileTitlePart(GetPathName())};
    const platform::MsgAnswer answer = platform::ShowMessage(question);
    if (answer == platform::MsgAnswer::No)
        return true;
    // Cancel, like any answer other than Yes or No, keeps the document open.
    if (answer != platform::MsgAnswer::Yes)
        return false;
    return SaveForClose();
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
    // A view added twice is listed once, so UpdateAllViews repaints it once.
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
