// The bracket around every structural change of a score: the change is made
// on a working copy in the journal's scratch version and becomes the score's
// new version, laid out again page by page, only when that layout succeeds.

#include "emf_doc.h"

#include "store/score_access.h"
#include "store/score_header.h"
#include "store/undo_journal.h"
#include "vovdoc/document_views.h"
#include "vovdoc/score_object.h"

int CEMFDoc::BeginScoreTransaction(CScoreCore& working)
{
    m_bTransactionFailed = 0;
    if (m_pHeader == nullptr)
        return 0;
    m_pScore->MakeCurrent();
    ScoreContext* scratch = PrepareScratch(m_pHeader);
    if (scratch == nullptr)
        return 0;
    working.AttachContext(scratch);
    if (CopyActiveToScratch(m_pHeader) == 0 || SyncScratchCursors(m_pHeader) == 0) {
        // No half copy is left behind for a caller that skips End.
        working.AttachContext(nullptr);
        FreeScratch(m_pHeader);
        return 0;
    }
    return 1;
}

int CEMFDoc::EndScoreTransaction(CScoreCore& working, bool redraw, ImagePageRecord* record)
{
    if (m_pHeader == nullptr || GetScratchScoreContext(m_pHeader) == nullptr)
        return 0;
    m_pScore->MakeCurrent();
    ScoreContext* version = JournalNewVersion(m_pHeader);
    if (version == nullptr) {
        working.AttachContext(nullptr);
        FreeScratch(m_pHeader);
        return 0;
    }
    m_pScore->AttachContext(version);
    CopySettingsFromScratch(m_pHeader);
    const int laidOut = m_pScore->LayoutPages(working, record);
    working.AttachContext(nullptr);
    if (FreeScratch(m_pHeader) == 0 || SyncActiveCursors(m_pHeader) == 0)
        return 0;
    int result = 1;
    if (laidOut == 0) {
        // The score goes back to the version before the change, and the
        // new version is forgotten so that Redo cannot bring it back.
        ScoreContext* previous = nullptr;
        Undo(m_pHeader, &previous);
        m_pScore->AttachContext(previous);
        DropNewestUndo(m_pHeader);
        m_bTransactionFailed = 1;
        result = 0;
    } else {
        SetModifiedFlag(true);
    }
    if (redraw)
        redrawViews();
    return result;
}

void CEMFDoc::redrawViews()
{
    if (m_pViews == nullptr)
        return;
    SPoint position{};
    const bool hasView = m_pViews->GetFirstViewScrollPosition(position);
    m_pViews->UpdateAllViews(kHintRedrawAll, ViewHintRecord{{0, 0, 0, 0}, 1, 1});
    if (!hasView)
        return;
    m_pViews->ScrollFirstView(position);
    m_pViews->ScrollOtherPane(position);
}
