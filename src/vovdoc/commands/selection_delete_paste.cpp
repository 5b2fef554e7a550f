/*
 * Removes or replaces what is marked in a score, working from selection marks kept in the nodes
 * and records themselves. The search helpers leave cursor 0 on the first marked system or stave,
 * and the delete helpers start from that position, so a search has to come first. Whole systems
 * are normally changed in a working copy inside a score transaction, while staff content is
 * changed in place under an undoable edit. Paste checks the clipboard block first, then calls the
 * same delete helpers for what it replaces. Context pointers are fetched again after steps that
 * change the score.
 */
#include "vovdoc/commands/selection_delete_paste.h"

#include "editops/measure_numbers.h"
#include "editops/record_deletion.h"
#include "editops/score_bridges.h"
#include "editops/score_clipboard.h"
#include "editops/score_clipboard_copy.h"
#include "editops/score_clipboard_walker.h"
#include "editops/score_paste_header.h"
#include "editops/staff_paste.h"
#include "editops/system_paste.h"
#include "editops/selection_marks.h"
#include "editops/tie_states.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/document_views.h"
#include "vovdoc/edit_score.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vovdoc_strings.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Searches, deletes and pastes hand their position to each other through this one cursor, so a
// helper that moves it must restore it or leave it where the next step expects it.
constexpr int kCursor = 0;
// The undoable edits of a staff delete: the system, the stave with the
// previous system (a tie reaches back there), the whole score (a glissando
// reaches another system or page).
constexpr int kSystemEdit = 128;
constexpr int kStaveAndPreviousEdit = 256;
constexpr int kWholeScoreStaffEdit = 32;
// Scopes for clearing marks: the system after work on staff content, the score part after a system
// paste that failed, since marked systems can be several.
constexpr int kUnmarkSystem = 128;
constexpr int kUnmarkScorePart = 32;

// Inside deleteStaffContent a bool parameter of the same name hides this function.
void tell(int textId)
{
    platform::ShowMessage(textId, IDS_PROGRAM_TITLE, platform::MsgButtons::Ok,
                          platform::MsgIcon::None);
}

// Takes null for a node that could not be reached and counts it as unmarked, so the searches need
// no separate branch.
bool isMarked(const std::uint8_t* leading)
{
    return leading != nullptr && (*leading & kNodeSelected) != 0;
}

// The signs a staff is built on, which deleting the marked records keeps.
enum KeptSigns : unsigned {
    // Separate bits, so the findings of several staves can be merged with a bitwise or.
    kKeptTimeSignatures = 1,
    kKeptKeySignatures = 2,
    kKeptBarlines = 4,
    kKeptStartClefs = 8,
};
// A clef code with this bit is a change of clef, which is deleted.
constexpr std::uint8_t kChangeClef = 0x80;

// The kinds of the marked records of cursor 0's stave that are kept.
unsigned keptMarkedSigns(ScoreContext* context)
{
    // Meaningful only after DeleteMarkedInStave has run: a record still marked then is one the
    // deletion left in place. The walk moves cursor 0 through the stave's records.
    unsigned kept = 0;
    for (const std::uint8_t* record = FirstObject(context, kCursor); record != nullptr;
         record = NextObject(context, kCursor)) {
        if ((reinterpret_cast<const VovObject*>(record)->m_bFlags & kObjSelected) == 0)
            continue;
        // A clef counts only without the change bit: code 0x02 is reported as an opening clef,
        // 0x82 is not. Marked records with other tags are passed over without a report.
        if (HasTag(record, "tmsg"))
            kept |= kKeptTimeSignatures;
        else if (HasTag(record, "kysg"))
            kept |= kKeptKeySignatures;
        else if (HasTag(record, "barl"))
            kept |= kKeptBarlines;
        else if (HasTag(record, "clef") && (ClefView(record).m_bClef & kChangeClef) == 0)
            kept |= kKeptStartClefs;
    }
    return kept;
}

// Says which marked signs Edit > Delete kept, rather than leave them
// marked without a word.
void tellKept(unsigned kept)
{
    // The order of this table is the order of the names in the message.
    static constexpr std::pair<unsigned, int> kNames[] = {
        {kKeptTimeSignatures, IDS_KEPT_TIME_SIGNATURES},
        {kKeptKeySignatures, IDS_KEPT_KEY_SIGNATURES},
        {kKeptBarlines, IDS_KEPT_BARLINES},
        {kKeptStartClefs, IDS_KEPT_START_CLEFS},
    };
    std::vector<std::string> names;
    for (const auto& [bit, id] : kNames)
        if ((kept & bit) != 0)
            names.emplace_back(platform::LoadString(id));
    if (names.empty())
        return;
    // Joins the names as in a sentence: two give "a and b"; with three, n = 1 adds ", b" and n =
    // 2, the last, adds " and c".
    std::string list = names.front();
    for (std::size_t n = 1; n < names.size(); ++n)
        list += (n + 1 == names.size() ? " and " : ", ") + names[n];
    platform::Message message;
    message.textId = IDS_DELETE_KEPT;
    message.captionId = IDS_PROGRAM_TITLE;
    message.icon = platform::MsgIcon::Information;
    message.args = {list};
    platform::ShowMessage(message);
}

// Cursor 0 on the first stave of the first marked system of the score;
// false (cursor 0 on the last system searched) when none is marked.
bool findMarkedSystem(ScoreContext* context)
{
    // Each level is unselected before its next sibling is tried. On a hit the function returns
    // without unselecting, which leaves the whole path to the system selected for the caller.
    ResetCursor(context, kCursor);
    for (int part = 0; SelectScorePart(context, kCursor, part); ++part) {
        for (int page = 0; SelectPage(context, kCursor, page); ++page) {
            for (int system = 0; SelectSystem(context, kCursor, system); ++system) {
                const ScoreSystem* node = context->m_aCursors[kCursor].m_pSystem;
                if (isMarked(node != nullptr ? node->m_abKept : nullptr)) {
                    SelectStave(context, kCursor, 0);
                    return true;
                }
                UnselectSystem(context, kCursor);
            }
            UnselectPage(context, kCursor);
        }
        UnselectScorePart(context, kCursor);
    }
    return false;
}

// Cursor 0 on the first stave that holds marked records; false when none.
bool findMarkedStave(ScoreContext* context)
{
    ResetCursor(context, kCursor);
    for (int part = 0; SelectScorePart(context, kCursor, part); ++part) {
        for (int page = 0; SelectPage(context, kCursor, page); ++page) {
            for (int system = 0; SelectSystem(context, kCursor, system); ++system) {
                for (int stave = 0; SelectStave(context, kCursor, stave); ++stave) {
                    // The mark sits in the stave's header, which can be read only once the stave
                    // is selected, so this search goes one level deeper than the one for systems.
                    const StaveHeader* header = GetStaveHeader(context, kCursor);
                    if (isMarked(header != nullptr ? header->m_abKept : nullptr))
                        return true;
                    UnselectStave(context, kCursor);
                }
                UnselectSystem(context, kCursor);
            }
            UnselectPage(context, kCursor);
        }
        UnselectScorePart(context, kCursor);
    }
    return false;
}

// Deletes the marked systems from cursor 0's on (the work is done on
// `score`, the document's or a working copy). True once one went.
bool deleteMarkedSystems(CScoreCore& score)
{
    ScoreContext* context = score.GetContext();
    bool deleted = false;
    for (;;) {
        const ScoreSystem* node = context->m_aCursors[kCursor].m_pSystem;
        if (isMarked(node != nullptr ? node->m_abKept : nullptr)) {
            // Counted anew on each marked system, because every deletion lowers the count. With
            // three systems, all marked, two go and the third stays with the message.
            if (score.CountScorePartSystems(kCursor) <= 1) {
                tell(IDS_LAST_SYSTEM);
                break;
            }
            // Taken before the deletion, since the next system moves up into the freed number:
            // once system 3 is gone, the old system 4 is number 3. Going back to 3 and testing
            // again therefore skips no neighbour. When no system has that number any more, the
            // loop ends.
            const int number = GetSystemNumber(context);
            if (score.DeleteSystem() == 0)
                break;
            deleted = true;
            context = score.GetContext();
            if (GoToSystemNumber(context, number) == 0)
                break;
            continue;
        }
        const int next = score.GetSystemIndex(kCursor) + 1;
        UnselectSystem(context, kCursor);
        if (!SelectSystem(context, kCursor, next) || !SelectStave(context, kCursor, 0))
            break;
    }
    return deleted;
}

// Expects cursor 0 on a marked system, as findMarkedSystem leaves it. Without `undoable` the score
// itself is changed, and the renumbering and MIDI rebuild below are not done.
SelectionChange deleteSystems(CEMFDoc& doc, CScore& score, bool undoable)
{
    ScoreContext* context = score.GetContext();
    // Tested before the transaction, so that a refusal opens none.
    if (score.CountScorePartSystems(kCursor) <= 1) {
        tell(IDS_LAST_SYSTEM);
        return kDeletedNothing;
    }
    if (!undoable)
        return deleteMarkedSystems(score) ? kDeletedSystems : kDeletedNothing;
    // Remembered now, because the measures are renumbered only after the transaction, when the
    // cursor may stand elsewhere.
    const int scorePart = score.GetScorePartIndex(kCursor);
    CScoreCore working(doc.GetHeader(), nullptr);
    if (doc.BeginScoreTransaction(working) == 0)
        return kDeletedNothing;
    ScoreContext* copy = working.GetContext();
    // The working copy has its own cursors, so the position found in the document's score does not
    // carry over and the search is repeated.
    if (!findMarkedSystem(copy)) {
        doc.EndScoreTransaction(working, true, nullptr);
        return kDeletedNothing;
    }
    const bool deleted = deleteMarkedSystems(working);
    doc.EndScoreTransaction(working, true, nullptr);
    context = score.GetContext();
    RebuildScoreMidi(context, kCursor);
    RenumberMeasures(context, scorePart);
    return deleted ? kDeletedSystems : kDeletedNothing;
}

// `tell`: say which marked signs stayed (not while a paste takes their place).
SelectionChange deleteStaffContent(CEMFDoc& doc, CScore& score, bool undoable, bool tell = true)
{
    ScoreContext* context = score.GetContext();
    // Staves before this one hold no marks, as findMarkedStave stopped at the first that does, so
    // the loop below can start here.
    const int firstStave = score.GetStaveIndex(kCursor);
    const ScorePos here = score.GetScorePos(kCursor);
    ScorePos back = here;
    int level = kSystemEdit;
    std::optional<CUndoableEdit> edit;
    // The reach of the edit has to be settled while the marked records still exist, since ties and
    // glissandos are read from them.
    if (undoable) {
        const int ties = GetMarkedTieState(context, kCursor);
        // With only the end of a tie marked, its start lies further back, so the position before
        // this system is noted for a check after the deletion. Any other result except
        // kNoMarkedHead is itself an edit level and is used as it is.
        if (ties == kTieEndOnly) {
            const CCursorGuard keep(&score, kCursor, false);
            score.StepScorePosBack(here, &back, false, kCursor);
            level = kStaveAndPreviousEdit;
        } else if (ties != kNoMarkedHead) {
            level = ties;
        }
        // A code from 1 to 255 widens the edit to the whole score and overrides the level chosen
        // for ties; 0 or 256 and above leaves that level alone.
        const int glissando = MinGlissandoPartnerCode(context, kCursor);
        if (glissando > 0 && glissando < 256)
            level = kWholeScoreStaffEdit;
        // Left empty when not undoable: pasteStaffContent already holds an edit that covers this
        // deletion.
        edit.emplace(score, level);
    }
    unsigned kept = 0;
    {
        const CMidiSyncPause syncOff;
        // The loop selects staves from the system level, so the current one is released first.
        UnselectStave(context, kCursor);
        for (int stave = firstStave; SelectStave(context, kCursor, stave); ++stave) {
            bool wholeRest = false;
            const int removed = DeleteMarkedInStave(&score, wholeRest);
            context = score.GetContext();
            kept |= keptMarkedSigns(context);
            if (removed > 0) {
                // A change of the score's records that the file must keep.
                doc.SetModifiedFlag(true);
                // Sync is paused here, so the MIDI image is refreshed explicitly from this stave
                // on. The link may be absent.
                if (IMidiLink* link = GetMidiLink())
                    link->RefreshMidiFrom(context, kCursor, stave, score.GetSystemIndex(kCursor),
                                          score.GetPageIndex(kCursor),
                                          score.GetScorePartIndex(kCursor));
                RenumberMeasures(context, score.GetScorePartIndex(kCursor));
            }
            context = score.GetContext();
            UnselectStave(context, kCursor);
        }
        SelectStave(context, kCursor, firstStave);
    }
    if (undoable) {
        // Signs that were kept still carry their marks. A caller that passes `undoable` as false
        // clears them itself, as the paste does at its end.
        SetSelectionFlags(context, kUnmarkSystem, false);
        // The two positions differ only in the tie case. The earlier one is checked before the
        // edit ends, so that whatever the check changes belongs to the same undo step.
        if (back != here) {
            const CCursorGuard keep(&score, kCursor, false);
            score.CheckScorePos(back, kCursor);
            edit->End(true);
        } else {
            edit->End(true);
        }
    }
    UnselectStave(score.GetContext(), kCursor);
    SelectStave(score.GetContext(), kCursor, firstStave);
    if (tell)
        tellKept(kept);
    // Returned even if nothing but kept signs was marked; it tells the kind of selection handled,
    // not that records went.
    return kDeletedStaffContent;
}

// Staff content at the page point, in place of the selection when
// `overSelection`, as one undoable edit of the whole score.
SelectionChange pasteStaffContent(CEMFDoc& doc, CScore& score, const std::vector<std::uint8_t>& block,
                                  const ScoreClipboardLayout& layout, SPoint point,
                                  bool overSelection, bool replace)
{
    // Opened at whole-score level before anything is removed, so deletion, clearing and pasting
    // undo together.
    CUndoableEdit edit(score, kWholeScoreStaffEdit);
    // Not undoable, to avoid a second edit inside this one, and silent about kept signs.
    if (overSelection && findMarkedStave(score.GetContext()))
        deleteStaffContent(doc, score, false, false);
    ScoreContext* context = score.GetContext();
    // The deletion moved cursor 0, so the stave is looked up from the page point. A point that
    // hits no stave ends the paste.
    if (SelectStaveAtPoint(context, point) == 0 || GetCursorLevel(context, kCursor) < SL_STAVE) {
        edit.Cancel();
        return kDeletedNothing;
    }
    bool rests = false;
    if (replace) {
        // The block's own record count and width decide how much is cleared, starting at the
        // point's x.
        const StaffContentExtent extent = MeasureStaffContent(layout, block.data());
        ClearUnderPaste(context, extent.m_nCount, point.x, extent.m_nWidth, rests);
        context = score.GetContext();
    }
    ClipboardStyles styles;
    std::size_t position = 0;
    // Must precede the paste, which needs the style mapping this fills in.
    ParseClipboardHeader(score.GetTextStyles(), block.data(), block.size(), styles, position);
    const StaffPasteResult result = PasteStaffContent(context, block.data(), layout, point.x, styles);
    context = score.GetContext();
    // Whole or multi-measure rests, pasted or cleared away, move whole
    // measures: the part's staff layout is recomputed; other content only
    // changes the measures it lands in.
    if (rests || result.m_bRests)
        RecalcPartStaves(context, score.GetScorePartIndex(kCursor));
    else if (result.m_bPasted)
        RenumberMeasures(context, score.GetScorePartIndex(kCursor));
    edit.End(result.m_bPasted || rests);
    SetSelectionFlags(score.GetContext(), kUnmarkSystem, false);
    return result.m_bPasted ? kDeletedStaffContent : kDeletedNothing;
}

// Whole systems at the page point, in a score transaction; over the
// selection, the marked systems go; with `replace`, as many systems as the
// block holds from the one at the point on.
SelectionChange pasteSystems(CEMFDoc& doc, const std::vector<std::uint8_t>& block,
                             const ScoreClipboardLayout& layout, SPoint point, bool overSelection,
                             bool replace)
{
    CEditScore working(doc.GetHeader(), nullptr);
    if (doc.BeginScoreTransaction(working) == 0)
        return kDeletedNothing;
    *working.GetTextStyles() = *doc.GetScore()->GetTextStyles();
    // The working copy has just received the document's text styles; the block's are added to them
    // there and the joined set is copied back before the transaction ends.
    ClipboardStyles styles;
    std::size_t position = 0;
    ParseClipboardHeader(working.GetTextStyles(), block.data(), block.size(), styles, position);
    ScoreContext* context = working.GetContext();
    if (SelectStaveAtPoint(context, point) == 0 || GetCursorLevel(context, kCursor) < SL_STAVE) {
        doc.EndScoreTransaction(working, true, nullptr);
        return kDeletedNothing;
    }
    // Without a selection, the systems to be replaced are marked here, before the paste shifts the
    // numbers. A block of three systems at system 5 marks 5, 6 and 7; if the score ends at 6, only
    // 5 and 6.
    if (replace && !overSelection) {
        const int first = GetSystemNumber(context);
        for (std::size_t n = 0; n < layout.m_aSystems.size(); ++n) {
            if (GoToSystemNumber(context, first + static_cast<int>(n)) == 0)
                break;
            context->m_aCursors[kCursor].m_pSystem->m_abKept[0] |= kNodeSelected;
        }
        // The marking loop moved the cursor, and the paste starts from the first system again.
        GoToSystemNumber(context, first);
    }
    const int result = PasteSystems(doc.GetHeader(), context, block.data(), layout, styles, point);
    if (result == kMastersDiffer) {
        platform::ShowMessage(IDS_MASTERS_DIFFER, IDS_PROGRAM_TITLE, platform::MsgButtons::Ok,
                              platform::MsgIcon::Error);
    }
    // The old systems go only after the new ones are in. The check for the last system then counts
    // the pasted ones too, so even a score part's only system can be replaced. After a failed
    // paste only the marks are removed.
    if (result != kSystemsPasted)
        SetSelectionFlags(context, kUnmarkScorePart, false);
    else if ((replace || overSelection) && findMarkedSystem(working.GetContext()))
        deleteMarkedSystems(working);
    *doc.GetScore()->GetTextStyles() = *working.GetTextStyles();
    const int scorePart = working.GetScorePartIndex(kCursor);
    doc.EndScoreTransaction(working, true, nullptr);
    // Tested only now, so that a failed paste also closes its transaction.
    if (result != kSystemsPasted)
        return kDeletedNothing;
    // Cursor 0 of the document's score is set to the first stave of the score part pasted into, a
    // valid position whatever the transaction did to the old one. An index of -1 is taken as part
    // 0.
    ScoreContext* active = doc.GetScore()->GetContext();
    ResetCursor(active, kCursor);
    if (SelectScorePart(active, kCursor, std::max(scorePart, 0)) != 0 &&
        SelectPage(active, kCursor, 0) != 0 && SelectSystem(active, kCursor, 0) != 0)
        SelectStave(active, kCursor, 0);
    RenumberMeasures(active, std::max(scorePart, 0));
    RebuildScoreMidi(active, kCursor);
    return kDeletedSystems;
}

} // namespace

// Tests the widest unit first: a marked score part wins over marked systems, and those over marked
// staff records, so one call handles one kind only.
SelectionChange DeleteSelection(CEMFDoc& doc, bool undoable, CScore* given,
                                const ScorePartRemover& removePart)
{
    CScore* score = given != nullptr ? given : doc.GetScore();
    if (score == nullptr)
        return kDeletedNothing;
    // Controllers are refreshed before the score changes; the paste does the same.
    if ((doc.m_bControllerPane & 0x0F) != 0)
        score->RefreshControllers(true);
    SelectionChange result = kDeletedNothing;
    if (score->IsScorePartSelected(kCursor)) {
        if (score->GetScorePartCount() <= 1) {
            tell(IDS_LAST_PART);
        } else if (removePart) {
            // The remover returns nothing, so the result says that the command was run.
            removePart(doc);
            result = kDeletedScorePart;
        }
    } else if (findMarkedSystem(score->GetContext())) {
        result = deleteSystems(doc, *score, undoable);
    } else if (findMarkedStave(score->GetContext())) {
        result = deleteStaffContent(doc, *score, undoable);
    }
    // A caller that passes its own score has to redraw the views itself.
    if (given == nullptr)
        doc.UpdateAllViews(kContentChangedHint, ViewHintRecord{});
    return result;
}

SelectionChange CutSelection(CEMFDoc& doc, IScoreClipboard& clipboard)
{
    // The header is tested first, since the copy works through it.
    if (doc.GetHeader() == nullptr || CopySelectionToClipboard(doc.GetHeader(), clipboard) == 0)
        return kDeletedNothing;
    return DeleteSelection(doc, true);
}

SelectionChange PasteFromClipboard(CEMFDoc& doc, const IScoreClipboard& clipboard,
                                   const SPoint* target, bool replace)
{
    CScore* score = doc.GetScore();
    if (score == nullptr || !clipboard.HasScoreBlock())
        return kDeletedNothing;
    if ((doc.m_bControllerPane & 0x0F) != 0)
        score->RefreshControllers(true);
    const std::vector<std::uint8_t> block = clipboard.GetScoreBlock();
    if (block.empty())
        return kDeletedNothing;
    ScoreClipboardLayout layout;
    ClipboardError error;
    // The paste helpers read the raw bytes by the layout this fills in, so nothing may go on to
    // them when the walk fails.
    if (!WalkScoreClipboard(block.data(), block.size(), layout, error))
        return kDeletedNothing;
    // Only staff content and systems have a way into a score.
    if (layout.m_nKind != SK_STAFF_CONTENT && layout.m_nKind != SK_SYSTEM)
        return kDeletedNothing;
    // Without a target, ClassifySelection supplies the point and must report the same kind as the
    // block: marked staff content cannot be replaced by systems.
    SPoint point{-1, -1};
    if (target != nullptr) {
        point = *target;
    } else if (ClassifySelection(score->GetContext(), point) != layout.m_nKind) {
        return kDeletedNothing;
    }
    // A missing target is passed on as `overSelection`, which makes the helpers remove the marked
    // content.
    if (layout.m_nKind == SK_SYSTEM)
        return pasteSystems(doc, block, layout, point, target == nullptr, replace);
    return pasteStaffContent(doc, *score, block, layout, point, target == nullptr, replace);
}
