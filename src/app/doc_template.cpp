/*
 * Creates, holds and closes the documents of one kind. Opening runs the document factory, lets the
 * document start empty or load its file, and only then takes ownership and asks the host for a
 * frame around a new view. Closing goes the other way: the document is told, its frames leave the
 * host, it is destroyed, and the host is notified. Asking to save is a separate step that callers
 * must run before closing, because closing never asks.
 */
#include "app/doc_template.h"

#include "app/child_frame.h"
#include "app/document.h"
#include "app/view.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

#include <algorithm>

namespace
{

constexpr int IDS_TEMPLATE_CAPTION = 57344;

} // namespace

CDocTemplate::CDocTemplate(int kind, int stringId, DocumentFactory documents, ViewFactory views,
                           int unavailableTextId)
    : m_nKind(kind), m_nStringId(stringId), m_fnDocuments(std::move(documents)),
      m_fnViews(std::move(views)), m_nUnavailableTextId(unavailableTextId)
{
}

CDocTemplate::~CDocTemplate() = default;

// Skips one line feed per index and returns the text up to the next. With "\nVOV\nVOV Files",
// index 0 gives an empty text, 1 gives "VOV", 2 gives "VOV Files" and 3 is past the end, so empty.
std::string CDocTemplate::GetDocString(int index) const
{
    std::string_view text = platform::LoadString(m_nStringId);
    for (int i = 0; i < index; ++i) {
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos)
            return {};
        text.remove_prefix(lf + 1);
    }
    return std::string{text.substr(0, text.find('\n'))};
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string& path, bool visible)
{
    // A missing factory and a factory that returns null take the same path: a message with the
    // file's name, and no document.
    std::unique_ptr<CDocument> document = IsAvailable() ? m_fnDocuments(*this) : nullptr;
    if (document == nullptr) {
        platform::Message message;
        message.textId = m_nUnavailableTextId;
        message.captionId = IDS_TEMPLATE_CAPTION;
        message.icon = platform::MsgIcon::Information;
        message.detail = path;
        platform::ShowMessage(message);
        return nullptr;
    }
    if (path.empty()) {
        // The title uses the count plus one, but the count grows only after the document accepts.
        // A refused document therefore uses up no number, and the next attempt gets the same
        // title.
        document->SetTitle(GetDocString(1) + std::to_string(m_nUntitledCount + 1));
        if (!document->OnNewDocument())
            return nullptr;
        ++m_nUntitledCount;
    } else {
        if (!document->OnOpenDocument(path))
            return nullptr;
        document->SetPathName(path);
    }
    CDocument* opened = document.get();
    // From here the template owns the document; on the earlier returns the local pointer destroys
    // it. The raw pointer taken above stays valid, since growth of the vector moves only the
    // owning pointers.
    m_aDocuments.push_back(std::move(document));
    // Without a host or a view factory the document still opens, just with no frame.
    if (visible && m_pHost != nullptr && m_fnViews) {
        if (CView* view = m_fnViews(*opened))
            m_pHost->AddChildFrame(view);
    }
    return opened;
}

bool CDocTemplate::SaveAllModified()
{
    // A document may close while it is asked; walk a copy.
    std::vector<CDocument*> documents;
    for (const auto& document : m_aDocuments)
        documents.push_back(document.get());
    for (CDocument* document : documents) {
        // Holds compares addresses only, so a pointer to a document that has closed meanwhile is
        // tested without being dereferenced, and skipped.
        if (Holds(document) && !document->SaveModified())
            return false;
    }
    return true;
}

void CDocTemplate::CloseAllDocuments()
{
    // Each pass removes the last document, so the list shrinks until the loop ends.
    while (!m_aDocuments.empty())
        CloseDocument(*m_aDocuments.back());
}

void CDocTemplate::CloseDocument(CDocument& document)
{
    const auto found = std::find_if(m_aDocuments.begin(), m_aDocuments.end(),
                                    [&](const auto& held) { return held.get() == &document; });
    // A document this template does not hold is left alone.
    if (found == m_aDocuments.end())
        return;
    document.OnCloseDocument();
    // Works on a copy of the view list, so removing frames cannot disturb the loop.
    const std::vector<CView*> views = document.GetViews();
    for (CView* view : views) {
        if (auto* frame = dynamic_cast<CChildFrame*>(view->parentWidget());
            frame != nullptr && m_pHost != nullptr)
            m_pHost->RemoveChildFrame(frame);
    }
    {
        // The document goes now; its views, detached, go with their frames.
        const std::unique_ptr<CDocument> closing = std::move(*found);
        // The entry leaves the list before the document is destroyed at the end of this block, so
        // its destructor runs with the template no longer holding it. The reference passed in must
        // not be used after that.
        m_aDocuments.erase(found);
    }
    if (m_pHost != nullptr)
        m_pHost->OnDocumentClosed();
}

bool CDocTemplate::Holds(const CDocument* document) const
{
    return std::any_of(m_aDocuments.begin(), m_aDocuments.end(),
                       [&](const auto& held) { return held.get() == document; });
}
