/*
 * Builds a new score in a document and changes how its staves are bracketed. Both bracketing
 * commands write group marks into the master staff table of cursor 0's score part, then call the
 * applier held in a service slot to carry them to the systems. They keep the resulting choice in
 * the document's m_nBracketing, which decides whether a later command has work to do. Creating a
 * score runs in a fixed order, with bracketing near the end and the MIDI rebuild after the sync
 * pause is over.
 */
#include "vovdoc/commands/new_document.h"

#include "dialogs/bracket_dlg.h"
#include "dialogs/structure_dialogs.h"
#include "layout/symbol_placement.h"
#include "vovdoc/commands/command_steps.h"
#include "store/midi_channels.h"
#include "store/part_midi.h"
#include "store/score_access.h"
#include "store/undo_journal.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The level of ApplyFirstSystemIndent that reaches every score part.
constexpr int kEveryScorePart = 16;
constexpr int kGroupCursor = 0;

// The new score is bound to its hidden MIDI document as it is made
// (CreateScore); the MIDI document takes the document's name.
void nameBoundMidi(CEMFDoc& doc)
{
    // Without an installed link nothing is renamed, and creation goes on.
    if (IMidiLink* link = GetMidiLink())
        link->RenameScore(doc.GetHeader(), doc.GetScore()->GetContext(), doc.m_strPathName, "");
}

} // namespace

platform::CServiceSlot<StaffGroupsApplier>& StaffGroupsApplierSlot()
{
    // Being a function-local static, the slot is constructed on the first call, so code that
    // installs an applier during start-up does not depend on the initialization order of other
    // source files.
    static platform::CServiceSlot<StaffGroupsApplier> slot;
    return slot;
}

StaffGroupsApplier SetStaffGroupsApplier(StaffGroupsApplier applier)
{
    return StaffGroupsApplierSlot().Set(std::move(applier));
}

void ApplyInstalledStaffGroups(CScoreCore& score, int cursor)
{
    if (const StaffGroupsApplier& applier = StaffGroupsApplierSlot().Installed())
        applier(score, cursor);
}

int SetBracketing(CEMFDoc& doc, int command)
{
    CScore* score = doc.GetScore();
    // Choosing the current bracketing again returns 0 before anything is marked as modified or
    // redrawn.
    if (score == nullptr || command == doc.m_nBracketing)
        return 0;
    SystemStaffTable* master = score->GetMasterStaffTable(kGroupCursor);
    if (master == nullptr)
        return 0;
    CBracketDlg brackets(*master);
    // Going from Brace to Grand Staff clears first and then sets, so two SetGroupType calls run;
    // going from None to Brace only sets.
    if (command == ID_BRACKETING_NONE || doc.m_nBracketing != ID_BRACKETING_NONE)
        brackets.SetGroupType(kGroupClear, false, true);
    if (command != ID_BRACKETING_NONE)
        brackets.SetGroupType(command == ID_BRACKETING_BRACE ? kGroupBrace : kGroupGrandStaff,
                              false, true);
    // This has to follow the group changes, because the applier copies the marks the master table
    // holds at this moment.
    ApplyInstalledStaffGroups(*score, kGroupCursor);
    doc.m_nBracketing = command;
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(kContentChangedHint, ViewHintRecord{});
    return 1;
}

int EditStaffGroups(CEMFDoc& doc, IStructureDialogs& dialogs)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    // The score part is needed as well as the table, since the staff names shown in the dialog are
    // read from its parts.
    const ScoreCursor* cursor = GetScoreCursor(score->GetContext(), kGroupCursor);
    const SystemStaffTable* master = score->GetMasterStaffTable(kGroupCursor);
    if (master == nullptr || cursor == nullptr || cursor->m_pScorePart == nullptr)
        return 0;
    std::vector<std::string> names;
    for (int part = 0; part < kMaxParts; ++part)
        names.push_back(GetInstrumentName(cursor->m_pScorePart->m_aParts, part, score->GetInstrumentTemplates()));
    // The dialog works on a copy by value, so Cancel leaves the score's table untouched.
    SystemStaffTable edited = *master;
    if (!dialogs.StaffGroups(edited, names))
        return 0;
    // The dialog changed group words only; the table is looked up again, as
    // the program went on while the dialog was up.
    SystemStaffTable* table = score->GetMasterStaffTable(kGroupCursor);
    if (table == nullptr)
        return 0;
    // The smaller count bounds the loop for both tables: counts of 5 and 4 copy 4 entries. A
    // negative count becomes 0 and copies none.
    const int count = std::clamp<int>(std::min(table->m_nCount, edited.m_nCount), 0, kMaxStaves);
    for (int entry = 0; entry < count; ++entry)
        table->m_aEntries[entry].m_wGroupBits = edited.m_aEntries[entry].m_wGroupBits;
    ApplyInstalledStaffGroups(*score, kGroupCursor);
    // The choice is worked out from the finished table, as no single menu command describes what
    // the dialog returned.
    doc.m_nBracketing = CBracketDlg::BracketingOf(*table);
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(kContentChangedHint, ViewHintRecord{});
    return 1;
}

int CreateFromNewDocDialog(CEMFDoc& doc, NewScoreSettings& record)
{
    if (!doc.CreateScore())
        return 0;
    nameBoundMidi(doc);
    CScore& score = *doc.GetScore();
    {
        // The pause lasts until the closing brace of this block, so the MIDI rebuild below runs
        // with it ended.
        const CMidiSyncPause syncOff;
        if (score.CreateNewScore(record) == 0) {
            doc.DeleteContents();
            return 0;
        }
        ScoreContext* context = score.GetContext();
        ResetAllMidi(context);
        AssignMidiChannels(context);
        if (record.m_bInsertClefs)
            InsertTemplateClefs(score, record.m_nSystemType);
        InsertAllEdgeBarlines(score);
        InsertInitialTimeSignature(score);
        InitUndoBaseline(doc.GetHeader());
        if (doc.m_nBracketing != ID_BRACKETING_GRAND_STAFF)
            SetBracketing(doc, ID_BRACKETING_GRAND_STAFF);
        // SetBracketing marks the document as modified, so the flag can be cleared only after it.
        doc.SetModifiedFlag(false);
        // The record holds the indent plus one, which leaves 0 free to mean that no indent is
        // applied: 1 gives an indent of 0, and 1.5 gives 0.5.
        if (record.m_dFirstSystemIndent != 0)
            score.ApplyFirstSystemIndent(kEveryScorePart, record.m_dFirstSystemIndent - 1);
    }
    RebuildScoreMidi(score.GetContext(), 1);
    SettleNewScoreMidi(doc.GetHeader(), score.GetContext());
    return 1;
}
