/*
 * Adapts the framework's document events to the score model: open, save and the mode-driven new
 * step all end in a call on the model or on a seam that is given it. The constructor lends the
 * model pointers to hosts that are members of the same document. The mode word is shared with the
 * application, so its request bits are consumed here. Commands pass through a busy check first,
 * and a Close refused there comes back by timer through the same check.
 */
#include "app/score_document.h"

#include "app/app.h"
#include "app/app_mode_flags.h"
#include "app/app_seams.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/score_midi_seam.h"
#include "app/view.h"
#include "editing/editor_state.h"
#include "vovdoc/score_object.h"

#include <QTimer>

namespace
{

constexpr int kFileCloseCommand = 57602;
constexpr int kBusyCloseRetryMs = 50; // how often a deferred Close looks again

} // namespace

// The score object tests the same bit of the run-time mode word for its
// insert tone.
static_assert(kModeInsertTone == kRunModeMouseNoteEntry);

CScoreDocument::CScoreDocument(CDocTemplate& docTemplate, const ScoreDocumentContext& context)
    : CDocument(docTemplate), m_Context(context),
      m_FileHost(*this, context.pModeFlags, context.pDialogs, context.pBackupNotice)
{
    registerDocumentCommands();
    m_Model.m_pFileHost = &m_FileHost;
    m_Model.m_pAutoSaveHost = &m_FileHost;
    m_Model.m_pPageImageDialogs = &m_PageImageDialogs;
    // The first score document brings back the palettes the last one to
    // close put away, at their places.
    if (docTemplate.GetDocuments().empty())
        TheEditorState().SavePaletteLayout(false);
}

CScoreDocument::~CScoreDocument()
{
    // Works on a copy of the list, so a view that leaves it while detaching cannot upset the loop.
    const std::vector<CView*> views = GetViews();
    for (CView* view : views)
        view->DetachDocument();
}

bool CScoreDocument::OnNewDocument()
{
    // Copied before the step runs, as the request bits are cleared after it even on failure;
    // otherwise the next new document would repeat the request. A null pointer counts as no bits
    // and leads to the dialog.
    const std::uint32_t modes = m_Context.pModeFlags != nullptr ? *m_Context.pModeFlags : 0;
    const bool made = runNewDocumentStep(modes);
    if (m_Context.pModeFlags != nullptr)
        *m_Context.pModeFlags &= ~kModeNewDocumentBits;
    // A score made from another file is named after it.
    if (made && !m_Model.m_strTitle.empty())
        SetTitle(m_Model.m_strTitle);
    return made;
}

bool CScoreDocument::runNewDocumentStep(std::uint32_t modes)
{
    INewScoreModes& modesSeam = NewScoreModes();
    // The first matching bit wins: with 0x3 the MIDI conversion runs and the scan request is
    // dropped.
    if ((modes & kModeConvertMidi) != 0)
        return modesSeam.ConvertMidi(m_Model);
    if ((modes & kModeRecognizeScan) != 0)
        return modesSeam.Recognize(m_Model,
                                   m_Context.pScanFile != nullptr ? *m_Context.pScanFile : "");
    if ((modes & kModeFromVisibleStaves) != 0)
        return modesSeam.BuildFromVisibleStaves(m_Model);
    if ((modes & kModeRefuseNew) != 0)
        return false;
    if ((modes & kModeImportNiff) != 0)
        return modesSeam.ImportNiff(m_Model,
                                    m_Context.pNiffPath != nullptr ? *m_Context.pNiffPath : "");
    return modesSeam.RunNewDocumentDialog(m_Model);
}

bool CScoreDocument::OnOpenDocument(const std::string& path)
{
    return m_Model.OnOpenDocument(path);
}

void CScoreDocument::OnCloseDocument()
{
    if (m_Model.GetScore() != nullptr && !m_Model.IsModified() &&
        ScoreMidiLink().IsMidiModified(m_Model))
        ScoreMidiLink().RefreshParts(m_Model, 0);
    // The list still holds this document, so a size of 1 means it is the last.
    if (GetDocTemplate().GetDocuments().size() == 1) {
        TheEditorState().SavePaletteLayout(true);
        TheEditorState().ShowAllPalettes(false);
    }
}

bool CScoreDocument::OnCmdMsg(int id, CCmdUI* ui)
{
    if (!m_Model.IsFileBusy())
        return CDocument::OnCmdMsg(id, ui);
    // Routing with a CCmdUI asks whether the command has a handler without running it; an
    // unhandled id returns false and can be routed elsewhere.
    CCmdUI probe(id);
    if (!CDocument::OnCmdMsg(id, &probe))
        return false;
    if (ui != nullptr)
        ui->Enable(false);
    else if (id == kFileCloseCommand)
        closeWhenFree();
    return true;
}

void CScoreDocument::closeWhenFree()
{
    if (GetViews().empty())
        return;
    // The request goes with the window: should it close otherwise, no
    // Close is left waiting for a document that is gone.
    QWidget* frame = GetViews().front()->parentWidget();
    if (frame == nullptr)
        return;
    // Each try goes through OnCmdMsg again, which rearms the timer while the model is busy: work
    // lasting 120 ms is checked at about 50, 100 and 150 ms, and the third try closes.
    QTimer::singleShot(kBusyCloseRetryMs, frame, [this] { OnCmdMsg(kFileCloseCommand, nullptr); });
}

bool CScoreDocument::SaveForClose()
{
    return m_Model.DoSave(GetPathName(), true);
}

CScoreDocument* FindScoreDocument(CEMFDoc& model)
{
    CApp* app = GetApp();
    CDocTemplate* scores = app != nullptr ? app->GetDocTemplate(kDocKindScore) : nullptr;
    if (scores == nullptr)
        return nullptr;
    // Matched by address, since each document holds its model as a member; the template keeps
    // ownership of the result.
    for (const auto& document : scores->GetDocuments())
        if (auto* score = dynamic_cast<CScoreDocument*>(document.get());
            score != nullptr && &score->GetModel() == &model)
            return score;
    return nullptr;
}
