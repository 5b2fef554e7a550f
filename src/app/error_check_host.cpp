#include "app/error_check_host.h"

#include "app/app.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/score_document.h"
#include "app/score_windows.h"
#include "editing/editor_state.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

// The editor state's bits of every edit mode.
constexpr std::uint32_t kEditModeMask = 0x30bff8;

CScoreDocument* documentOf(CEMFDoc& doc)
{
    CApp* app = GetApp();
    CDocTemplate* scores = app != nullptr ? app->GetDocTemplate(kDocKindScore) : nullptr;
    if (scores == nullptr)
        return nullptr;
    for (const auto& document : scores->GetDocuments())
        if (auto* score = dynamic_cast<CScoreDocument*>(document.get());
            score != nullptr && &score->GetModel() == &doc)
            return score;
    return nullptr;
}

} // namespace

CEMFDoc* CAppErrorCheckHost::ActiveScoreDocument()
{
    CApp* app = GetApp();
    auto* score = app != nullptr ? dynamic_cast<CScoreDocument*>(app->GetActiveDocument()) : nullptr;
    return score != nullptr ? &score->GetModel() : nullptr;
}

std::vector<CEMFDoc*> CAppErrorCheckHost::OpenScoreDocuments()
{
    std::vector<CEMFDoc*> open;
    CApp* app = GetApp();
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
    CScore* score = doc.GetScore();
    CScoreDocument* document = documentOf(doc);
    if (score == nullptr || document == nullptr)
        return;
    const ErrorCheckPosition& at = score->m_ErrorCheck;
    SRect stave{};
    {
        const CCursorGuard guard(score, kWorkCursor, false);
        if (score->SelectScorePart(kWorkCursor, at.m_nScorePart) == 0 ||
            score->SelectPage(kWorkCursor, at.m_nPage) == 0 ||
            score->SelectSystem(kWorkCursor, at.m_nSystem) == 0 ||
            score->SelectStave(kWorkCursor, at.m_nStave) == 0 ||
            score->GetStaveRect(kWorkCursor, stave) == 0)
            return;
    }
    score->SelectScorePart(0, at.m_nScorePart);
    score->SelectPage(0, at.m_nPage);
    RedrawViews(doc);
    const int height = stave.bottom - stave.top;
    document->Windows().ScrollFirstView(SPoint{stave.left, stave.top - height});
}
