/*
 * Answers the Error Check window's requests by going through the application object, its score
 * template and the editor state. Framework documents are turned into the score models they wrap,
 * and ShowPosition goes the other way, from a model back to its document and windows.
 */
#include "app/error_check_host.h"

#include "app/app.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/score_document.h"
#include "app/score_windows.h"
#include "editing/editor_state.h"
#include "view/ui/emf_view.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

// The editor state's bits of every edit mode.
constexpr std::uint32_t kEditModeMask = 0x30bff8;

} // namespace

CEMFDoc* CAppErrorCheckHost::ActiveScoreDocument()
{
    CApp* app = GetApp();
    // The cast gives null both when no document is active and when the active one is not a score.
    auto* score = app != nullptr ? dynamic_cast<CScoreDocument*>(app->GetActiveDocument()) : nullptr;
    return score != nullptr ? &score->GetModel() : nullptr;
}

std::vector<CEMFDoc*> CAppErrorCheckHost::OpenScoreDocuments()
{
    std::vector<CEMFDoc*> open;
    CApp* app = GetApp();
    // Without an application or a score template the list stays empty. The pointers are borrowed
    // from the template's documents.
    if (CDocTemplate* scores = app != nullptr ? app->GetDocTemplate(kDocKindScore) : nullptr)
        for (const auto& document : scores->GetDocuments())
            if (auto* score = dynamic_cast<CScoreDocument*>(document.get()))
                open.push_back(&score->GetModel());
    return open;
}

void CAppErrorCheckHost::LeaveEditModes()
{
    CEditorState& editor = TheEditorState();
    editor.SetModeBits(kEditModeMask, 0);
    editor.ClearToolChecks(true);
    editor.RefreshToolCursor(0);
}

void CAppErrorCheckHost::RedrawViews(CEMFDoc& doc)
{
    doc.UpdateAllViews(kHintRedrawAll, ViewHintRecord{});
}

void CAppErrorCheckHost::ShowPosition(CEMFDoc& doc)
{
    CScoreDocument* document = FindScoreDocument(doc);
    CEMFView* view = document != nullptr ? document->Windows().FindActiveView() : nullptr;
    // With no document, no active view or no position shown, the other windows are left as they
    // are.
    if (view == nullptr || !view->ShowRememberedPosition())
        return;
    // The other windows follow cursor 0 to the page and show the highlight.
    RedrawViews(doc);
}
