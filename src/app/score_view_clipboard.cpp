// The score view's clipboard commands: Copy, Cut, Delete, Paste and Paste
// Replace, each on the text being typed while the in-place text editor is
// open, else on the score's selection; Copy with nothing marked puts the
// tracker's part of the page on the clipboard as a black-and-white picture,
// and Paste with nothing marked arms a paste at the next click. Default
// Voices, the document's, is offered when Copy is.

#include "app/score_view.h"

#include "app/score_document.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/qt_score_clipboard.h"
#include "editing/qt_text_clipboard.h"
#include "editops/score_clipboard_copy.h"
#include "geometry/scale_ratio.h"
#include "print/page_picture.h"
#include "selection/mouse_action_flags.h"
#include "selection/selection_marks_clear.h"
#include "store/score_cursor.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "view/ui/view_tracker.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"
#include "vovdoc/commands/selection_delete_paste.h"

#include <QClipboard>
#include <QGuiApplication>

namespace
{

constexpr int kIdCopy = 57634;
constexpr int kIdCut = 57635;
constexpr int kIdDelete = 57632;
constexpr int kIdPaste = 57637;
constexpr int kIdPasteReplace = 57639;
constexpr int kIdViewDefaultVoices = 32892;
// The key that deletes the selection of the text being typed.
constexpr int kVirtualKeyDelete = 0x2E;
// Option bit: the picture is copied at the view's zoom, else at 100 %.
constexpr std::uint16_t kViewCopyAtZoom = 0x8000;

CScore* scoreOf(CScoreDocument* document)
{
    return document != nullptr ? document->GetModel().GetScore() : nullptr;
}

// Something to copy, cut or delete: the score part or marked records.
bool hasSelection(CScore& score, int cursor)
{
    return score.IsScorePartSelected(cursor) > 0 || score.MarkedCount() > 0;
}

CEditorState& clipboardEditor()
{
    return TheEditorState();
}

// Arms a paste of `bit` at the next click, or disarms one armed.
void armPaste(std::uint32_t bit)
{
    if ((clipboardEditor().ModeWord() & bit) != 0) {
        clipboardEditor().SetModeBits(kModeMask, clipboardEditor().SavedMode());
    } else {
        clipboardEditor().SetSavedMode(clipboardEditor().ModeWord() & kModeMask);
        clipboardEditor().SetModeBits(kModeMask, bit);
    }
    clipboardEditor().RefreshToolCursor(0);
}

} // namespace

CTextEditor* CScoreView::openTextEditor() const
{
    if (m_pWindow == nullptr || scoreOf(scoreDocument()) == nullptr)
        return nullptr;
    CTextEditor& editor = m_pWindow->Interaction().TextEditor();
    return editor.IsEditing() ? &editor : nullptr;
}

// The result of a cut, delete or paste of the document: 1 a repaint, 3 and
// 5 (systems or a score part) a new layout; the document is then modified.
void CScoreView::afterSelectionChange(SelectionChange result)
{
    CScoreDocument* document = scoreDocument();
    if (document == nullptr || m_pWindow == nullptr)
        return;
    int hint = -1;
    if (result == kDeletedStaffContent)
        hint = kHintInvalidateArea;
    else if (ChangesWholeSystems(result))
        hint = 0;
    if (hint < 0)
        return;
    document->SetModifiedFlag(true);
    document->Windows().UpdateAllViews(hint, ViewHintRecord{});
}

QImage CScoreView::trackerPicture() const
{
    CScore* score = scoreOf(scoreDocument());
    if (score == nullptr || m_pWindow == nullptr)
        return {};
    CPageView& page = m_pWindow->PageView();
    // The tracker is kept in view points; the page under it (in true
    // scrolling, one of the strip's) starts at its offset.
    const LRect tracker = NormalizedRect(page.m_rcTracker);
    SPoint corner{tracker.left, tracker.top};
    const SPoint offset = m_pWindow->GetPageOffsetAt(&corner);
    LRect rect{tracker.left - offset.x, tracker.top - offset.y, tracker.right - offset.x,
               tracker.bottom - offset.y};
    CScaleRatio ratio = page.Ratio();
    if ((m_pWindow->Staves().m_Options.m_wOptions & kViewCopyAtZoom) == 0) {
        rect = LRect{ratio.Unscale(rect.left), ratio.Unscale(rect.top), ratio.Unscale(rect.right),
                     ratio.Unscale(rect.bottom)};
        ratio = CScaleRatio{1, 1};
    }
    return PagePicture(*score, m_pWindow->Staves(), page.m_nCursor, ratio, rect);
}

void CScoreView::copy()
{
    CScoreDocument* document = scoreDocument();
    CScore* score = scoreOf(document);
    if (score == nullptr || m_pWindow == nullptr)
        return;
    if (CTextEditor* text = openTextEditor()) {
        CQtTextClipboard clipboard;
        text->CopyToClipboard(clipboard);
        return;
    }
    const int cursor = m_pWindow->PageView().m_nCursor;
    if (hasSelection(*score, cursor)) {
        CQtScoreClipboard clipboard;
        CopySelectionToClipboard(document->GetModel().GetHeader(), clipboard);
        // The marks go once the selection is on the clipboard.
        {
            const CCursorGuard keep(score, cursor, true);
            ScoreContext* context = score->GetContext();
            for (int part = 0; part < GetScorePartCount(context); ++part) {
                SelectScorePart(context, cursor, part);
                CollectDirtyRect(*score, cursor, nullptr);
            }
        }
        m_pWindow->OnUpdate(kHintInvalidateArea);
        return;
    }
    const QImage picture = trackerPicture();
    if (!picture.isNull())
        QGuiApplication::clipboard()->setImage(picture);
}

void CScoreView::cutOrDelete(bool cut)
{
    CScoreDocument* document = scoreDocument();
    CScore* score = scoreOf(document);
    if (score == nullptr || m_pWindow == nullptr)
        return;
    if (CTextEditor* text = openTextEditor()) {
        CQtTextClipboard clipboard;
        if (cut)
            text->Cut(clipboard);
        else
            text->OnKeyDown(kVirtualKeyDelete, 0);
        m_pWindow->OnTypedTextChanged();
        return;
    }
    if (!hasSelection(*score, m_pWindow->PageView().m_nCursor))
        return;
    CQtScoreClipboard clipboard;
    afterSelectionChange(cut ? CutSelection(document->GetModel(), clipboard)
                             : DeleteSelection(document->GetModel(), true));
}

void CScoreView::paste(bool replace)
{
    CScoreDocument* document = scoreDocument();
    CScore* score = scoreOf(document);
    if (score == nullptr || m_pWindow == nullptr)
        return;
    if (CTextEditor* text = openTextEditor()) {
        if (!replace) {
            CQtTextClipboard clipboard;
            text->Paste(clipboard);
            m_pWindow->OnTypedTextChanged();
        }
        return;
    }
    CQtScoreClipboard clipboard;
    if (!CanPasteScore(clipboard))
        return;
    if (!replace && score->MarkedCount() > 0) {
        afterSelectionChange(PasteFromClipboard(document->GetModel(), clipboard, nullptr, false));
        return;
    }
    armPaste(replace ? kModePasteReplace : kModePaste);
}

void CScoreView::registerClipboardCommands()
{
    const auto selection = [this](bool withTracker) {
        return [this, withTracker](CCmdUI& ui) {
            CScore* score = scoreOf(scoreDocument());
            if (score == nullptr || m_pWindow == nullptr) {
                ui.Enable(false);
                return;
            }
            if (const CTextEditor* text = openTextEditor()) {
                ui.Enable(text->HasSelection());
                return;
            }
            // A plain rectangle: pulled out by a press that did not select
            // as it went.
            const CPageView& page = m_pWindow->PageView();
            const bool plainTracker = !NormalizedRect(page.m_rcTracker).IsEmpty() &&
                                      (m_pWindow->m_nMouseAction & kMouseLiveSelect) == 0;
            ui.Enable(hasSelection(*score, page.m_nCursor) || (withTracker && plainTracker));
        };
    };
    OnCommand(kIdCopy, [this] { copy(); }, selection(true));
    OnCommand(kIdCut, [this] { cutOrDelete(true); }, selection(false));
    OnCommand(kIdDelete, [this] { cutOrDelete(false); }, selection(false));
    OnCommand(
        kIdViewDefaultVoices, [this] { RouteCommand(kIdViewDefaultVoices, {GetDocument()}); },
        selection(true));
    for (const int id : {kIdPaste, kIdPasteReplace}) {
        const bool replace = id == kIdPasteReplace;
        OnCommand(
            id, [this, replace] { paste(replace); },
            [this, replace](CCmdUI& ui) {
                if (const CTextEditor* text = openTextEditor()) {
                    CQtTextClipboard clipboard;
                    ui.Enable(!replace && text->CanPaste(clipboard));
                    return;
                }
                CQtScoreClipboard clipboard;
                ui.Enable(scoreOf(scoreDocument()) != nullptr && CanPasteScore(clipboard));
                const std::uint32_t armed = replace ? kModePasteReplace : kModePaste;
                ui.SetCheck((clipboardEditor().ModeWord() & armed) != 0 ? 1 : 0);
            });
    }
}
