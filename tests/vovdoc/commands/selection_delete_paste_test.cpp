#include "dialogs/new_doc_dialog.h"
#include "editops/note_insertion.h"
#include "editops/score_clipboard.h"
#include "editops/score_clipboard_copy.h"
#include "editops/score_clipboard_walker.h"
#include "editops/selection_marks.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "store/vov_object.h"
#include "support/recording_midi_link.h"
#include "support/scripted_message_box.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/selection_delete_paste.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vovdoc_strings.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr int kMarkWalk = 3;

// A new one-staff score of `systems` systems on its first page.
struct MarkedScore {
    RecordingMidiLink link;
    CEMFDoc doc;
    explicit MarkedScore(int systems)
    {
        NewScoreSettings record = StoredNewDocumentRecord();
        record.m_nSystems = systems;
        EXPECT_EQ(CreateFromNewDocDialog(doc, record), 1);
    }
    ScoreContext* Context() { return doc.GetScore()->GetContext(); }
    bool SelectFirstPageSystem(int system)
    {
        ScoreContext* context = Context();
        ResetCursor(context, kMarkWalk);
        return SelectScorePart(context, kMarkWalk, 0) && SelectPage(context, kMarkWalk, 0) &&
               SelectSystem(context, kMarkWalk, system) && SelectStave(context, kMarkWalk, 0);
    }
    void MarkSystem(int system)
    {
        ASSERT_TRUE(SelectFirstPageSystem(system));
        Context()->m_aCursors[kMarkWalk].m_pSystem->m_abKept[0] |= kNodeSelected;
        ResetCursor(Context(), kMarkWalk);
    }
    // A quarter rest (or note) in the middle of the system's first stave.
    void AddRest(int system, bool note = false)
    {
        ScoreContext* context = Context();
        ResetCursor(context, 0);
        ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                    SelectSystem(context, 0, system) && SelectStave(context, 0, 0));
        const SRect stave = *GetStaveRect(context, 0);
        NoteEntry rest;
        rest.m_bNote = note;
        ASSERT_GE(InsertNoteAt(context, {(stave.left + stave.right) / 2, stave.top + 50}, rest), 0);
        ResetCursor(context, 0);
        EXPECT_EQ(InitUndoBaseline(doc.GetHeader()), 1);
        doc.SetModifiedFlag(false);
    }
    // Marks the record of `type` in the first stave of the system, and the
    // stave as holding a marked record.
    void MarkRecord(int system, int type)
    {
        ASSERT_TRUE(SelectFirstPageSystem(system));
        ScoreContext* context = Context();
        std::uint8_t* stream = GetObjectStream(context, kMarkWalk);
        const int last = GetStaveHeader(context, kMarkWalk)->m_nLastObject;
        for (int at = 0; at <= last && stream[at + 4] != 0; at += stream[at + 4])
            if (GetObjectType(stream + at) == type)
                stream[at + 5] |= 1;
        GetStaveHeader(context, kMarkWalk)->m_abKept[0] |= kNodeSelected;
        ResetCursor(context, kMarkWalk);
    }
    // Byte 11 of every head in the system's first stave: its ties.
    void SetHeadTies(int system, std::uint8_t ties)
    {
        ASSERT_TRUE(SelectFirstPageSystem(system));
        std::uint8_t* stream = GetObjectStream(Context(), kMarkWalk);
        const int last = GetStaveHeader(Context(), kMarkWalk)->m_nLastObject;
        for (int at = 0; at <= last && stream[at + 4] != 0; at += stream[at + 4])
            if (GetObjectType(stream + at) == OT_NOTE)
                stream[at + 11] = ties;
        ResetCursor(Context(), kMarkWalk);
    }
    int CountRecords(int system, int type)
    {
        if (!SelectFirstPageSystem(system))
            return -1;
        ScoreContext* context = Context();
        const std::uint8_t* stream = GetObjectStream(context, kMarkWalk);
        const int last = GetStaveHeader(context, kMarkWalk)->m_nLastObject;
        int count = 0;
        for (int at = 0; at <= last && stream[at + 4] != 0; at += stream[at + 4])
            count += GetObjectType(stream + at) == type ? 1 : 0;
        ResetCursor(context, kMarkWalk);
        return count;
    }
    int Systems()
    {
        ScoreContext* context = Context();
        ResetCursor(context, kMarkWalk);
        SelectScorePart(context, kMarkWalk, 0);
        SelectPage(context, kMarkWalk, 0);
        const int count = GetSystemCount(context, kMarkWalk);
        ResetCursor(context, kMarkWalk);
        return count;
    }
    // Every record of the first page's staves, its tag and box, as
    // "tag left,top,right,bottom" (a part record has no box).
    std::vector<std::string> Records()
    {
        std::vector<std::string> records;
        for (int system = 0; SelectFirstPageSystem(system); ++system) {
            const std::uint8_t* stream = GetObjectStream(Context(), kMarkWalk);
            const int last = GetStaveHeader(Context(), kMarkWalk)->m_nLastObject;
            for (int at = 0; at <= last && stream[at + 4] != 0; at += stream[at + 4]) {
                const auto* record = reinterpret_cast<const VovObject*>(stream + at);
                std::string text(record->m_szTag, 4);
                if (!IsPartTag(record->m_szTag))
                    text += " " + std::to_string(record->m_rcBox.left) + "," +
                            std::to_string(record->m_rcBox.top) + "," +
                            std::to_string(record->m_rcBox.right) + "," +
                            std::to_string(record->m_rcBox.bottom);
                records.push_back(text);
            }
        }
        ResetCursor(Context(), kMarkWalk);
        return records;
    }
    // The bytes of every stave of the first page, to show nothing changed.
    std::vector<std::uint8_t> StaveBytes()
    {
        std::vector<std::uint8_t> bytes;
        for (int system = 0; SelectFirstPageSystem(system); ++system) {
            const std::uint8_t* stream = GetObjectStream(Context(), kMarkWalk);
            const int last = GetStaveHeader(Context(), kMarkWalk)->m_nLastObject;
            bytes.insert(bytes.end(), stream, stream + last + stream[last + 4]);
        }
        ResetCursor(Context(), kMarkWalk);
        return bytes;
    }
};

} // namespace

// Deleting marked systems: the last one of a score part always stays; three
// of five go in one undoable change with the MIDI image rebuilt once.
TEST(SelectionDelete, MarkedSystemsGoButNeverTheLast)
{
    struct Row {
        const char* name;
        int systems;
        std::vector<int> marked;
        int result;
        int left;
        bool lastSystemMessage;
    };
    const Row rows[] = {
        {"three of five", 5, {1, 2, 3}, kDeletedSystems, 2, false},
        {"the only system", 1, {0}, kDeletedNothing, 1, true},
        {"every system of three: one stays", 3, {0, 1, 2}, kDeletedSystems, 1, true},
    };
    for (const Row& row : rows) {
        ScriptedMessageBox box;
        MarkedScore score(row.systems);
        for (const int system : row.marked)
            score.MarkSystem(system);
        const int rebuilds = score.link.m_nRebuilds;
        EXPECT_EQ(DeleteSelection(score.doc, true), row.result) << row.name;
        EXPECT_EQ(score.Systems(), row.left) << row.name;
        const bool told = !box.Calls().empty() && box.Calls().back().textId == IDS_LAST_SYSTEM;
        EXPECT_EQ(told, row.lastSystemMessage) << row.name;
        if (row.result == kDeletedSystems) {
            EXPECT_EQ(score.link.m_nRebuilds - rebuilds, 1) << row.name;
            EXPECT_TRUE(score.doc.IsModified()) << row.name;
            EXPECT_EQ(CanUndo(score.doc.GetHeader()), 1) << row.name;
        }
    }
}

// Marked records of a stave go in one undoable edit, and one undo brings
// them back.
TEST(SelectionDelete, MarkedRecordsGoAndOneUndoRestoresThem)
{
    MarkedScore score(2);
    score.AddRest(0);
    ASSERT_EQ(score.CountRecords(0, OT_VRTE), 1);
    score.MarkRecord(0, OT_VRTE);
    score.MarkRecord(0, OT_STEM);
    EXPECT_EQ(DeleteSelection(score.doc, true), kDeletedStaffContent);
    EXPECT_EQ(score.CountRecords(0, OT_VRTE), 0);
    EXPECT_EQ(score.CountRecords(0, OT_CLEF), 1) << "the unmarked clef stays";
    EXPECT_TRUE(score.doc.IsModified());
    ASSERT_EQ(CanUndo(score.doc.GetHeader()), 1);
    ScoreContext* active = nullptr;
    ASSERT_NE(Undo(score.doc.GetHeader(), &active), 0);
    score.doc.GetScore()->AttachContext(active);
    EXPECT_EQ(score.CountRecords(0, OT_VRTE), 1);
}

// A score an importer made keeps an empty box on each stave's begin record
// (its staff type had no size yet when the staves were made): Delete and
// Undo give its staves back as they were, every record in its place with
// its box, the barlines' extents too, which the undo lays out again from the
// stave's own height.
TEST(SelectionDelete, UndoGivesAnImportedScoresStavesBackExactly)
{
    MarkedScore score(2);
    score.AddRest(0);
    for (int system = 0; score.SelectFirstPageSystem(system); ++system) {
        auto* begin = reinterpret_cast<VovObject*>(GetObjectStream(score.Context(), kMarkWalk));
        begin->m_rcBox.top = begin->m_rcBox.bottom = 0;
    }
    ResetCursor(score.Context(), kMarkWalk);
    ASSERT_EQ(InitUndoBaseline(score.doc.GetHeader()), 1);
    const std::vector<std::string> before = score.Records();
    score.MarkRecord(0, OT_VRTE);
    score.MarkRecord(0, OT_STEM);
    ASSERT_EQ(DeleteSelection(score.doc, true), kDeletedStaffContent);
    ASSERT_NE(score.Records(), before);
    ScoreContext* active = nullptr;
    ASSERT_NE(Undo(score.doc.GetHeader(), &active), 0);
    score.doc.GetScore()->AttachContext(active);
    EXPECT_EQ(score.Records(), before);
}

// Edit > Delete removes every marked record it can; marked signs the staff
// is built on (here the time signature and the opening clef) stay, and a
// message names them, rather than leave them marked without a word.
TEST(SelectionDelete, WhatIsKeptIsSaid)
{
    struct Row {
        const char* name;
        std::vector<int> marked;
        int restsLeft;
        std::string kept; // empty: no message
    };
    const Row rows[] = {
        {"a rest alone", {OT_VRTE, OT_STEM}, 0, ""},
        {"a rest and the time signature", {OT_VRTE, OT_STEM, OT_TMSG}, 0, "time signatures"},
        {"the time signature and the opening clef",
         {OT_TMSG, OT_CLEF},
         1,
         "time signatures and clefs at the start of a system"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedMessageBox box;
        MarkedScore score(2);
        score.AddRest(0);
        ASSERT_EQ(score.CountRecords(0, OT_TMSG), 1);
        for (const int type : row.marked)
            score.MarkRecord(0, type);
        EXPECT_EQ(DeleteSelection(score.doc, true), kDeletedStaffContent);
        EXPECT_EQ(score.CountRecords(0, OT_VRTE), row.restsLeft);
        EXPECT_EQ(score.CountRecords(0, OT_TMSG), 1);
        EXPECT_EQ(score.CountRecords(0, OT_CLEF), 1);
        if (row.kept.empty()) {
            EXPECT_TRUE(box.Calls().empty());
            continue;
        }
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, IDS_DELETE_KEPT);
        EXPECT_EQ(box.Calls()[0].args, std::vector<std::string>{row.kept});
    }
}

// A marked note whose tie comes from the previous system: the deletion is
// one edit reaching back into that system, and one undo brings the whole
// page back as it was.
TEST(SelectionDelete, ATieFromThePreviousSystemIsUndoneWithIt)
{
    MarkedScore score(3);
    score.AddRest(1, true);
    ASSERT_EQ(score.CountRecords(1, OT_NOTE), 1);
    // The head's tie ends here: it started in system 0.
    score.SetHeadTies(1, 0x0A);
    score.MarkRecord(1, OT_VRTE);
    score.MarkRecord(1, OT_STEM);
    score.MarkRecord(1, OT_NOTE);
    const std::vector<std::uint8_t> before = score.StaveBytes();
    EXPECT_EQ(DeleteSelection(score.doc, true), kDeletedStaffContent);
    EXPECT_EQ(score.CountRecords(1, OT_NOTE), 0);
    ASSERT_EQ(CanUndo(score.doc.GetHeader()), 1) << "one edit for both systems";
    ScoreContext* active = nullptr;
    ASSERT_NE(Undo(score.doc.GetHeader(), &active), 0);
    score.doc.GetScore()->AttachContext(active);
    EXPECT_EQ(score.CountRecords(1, OT_NOTE), 1);
    // Every system of the page as it was, but for the records' marks.
    const std::vector<std::uint8_t> after = score.StaveBytes();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t n = 0; n < after.size(); ++n)
        EXPECT_EQ(after[n] & ~kObjSelected, before[n] & ~kObjSelected) << "byte " << n;
    EXPECT_EQ(CanUndo(score.doc.GetHeader()), 0);
}

// Cut puts the block on the clipboard, then deletes; a clipboard that
// refuses the block leaves the score alone.
TEST(SelectionDelete, CutCopiesThenDeletes)
{
    for (const bool refuse : {false, true}) {
        MarkedScore score(2);
        score.AddRest(0);
        score.MarkRecord(0, OT_VRTE);
        score.MarkRecord(0, OT_STEM);
        CMemoryScoreClipboard clipboard;
        clipboard.m_bRefuse = refuse;
        EXPECT_EQ(CutSelection(score.doc, clipboard),
                  refuse ? kDeletedNothing : kDeletedStaffContent)
            << refuse;
        EXPECT_EQ(clipboard.HasScoreBlock(), !refuse);
        EXPECT_EQ(score.CountRecords(0, OT_VRTE), refuse ? 1 : 0) << refuse;
    }
}

// Paste reads and checks the block before anything changes: a damaged
// block, a block of a whole score part, a kind that differs from the
// selection's, and (until the paste workers exist) any block paste nothing
// and leave the staves' bytes as they were.
TEST(SelectionPaste, ABlockThatCannotGoInPastesNothing)
{
    MarkedScore source(2);
    source.MarkRecord(0, OT_CLEF);
    CMemoryScoreClipboard staffContent;
    ASSERT_GT(CopySelectionToClipboard(source.doc.GetHeader(), staffContent), 0);
    std::vector<std::uint8_t> staffBlock = staffContent.GetScoreBlock();

    MarkedScore whole(2);
    whole.doc.GetScore()->SelectWholeScorePart(0, true);
    CMemoryScoreClipboard scorePart;
    ASSERT_GT(CopySelectionToClipboard(whole.doc.GetHeader(), scorePart), 0);
    const std::vector<std::uint8_t> scorePartBlock = scorePart.GetScoreBlock();
    ScoreClipboardLayout layout;
    ClipboardError error;
    ASSERT_TRUE(WalkScoreClipboard(scorePartBlock.data(), scorePartBlock.size(), layout, error));
    ASSERT_EQ(layout.m_nKind, SK_SCORE_PART) << "a sound block of kind 5";

    CMemoryScoreClipboard damaged;
    ASSERT_TRUE(damaged.SetScoreBlock(staffBlock.data(), staffBlock.size() / 2));
    CMemoryScoreClipboard empty;

    struct Row {
        const char* name;
        const IScoreClipboard* clipboard;
        bool markSystem;
    };
    const Row rows[] = {
        {"nothing on the clipboard", &empty, false},
        {"a damaged block", &damaged, false},
        {"a whole score part", &scorePart, true},
        {"staff content over selected systems", &staffContent, true},
    };
    for (const Row& row : rows) {
        MarkedScore target(2);
        if (row.markSystem)
            target.MarkSystem(1);
        else
            target.MarkRecord(1, OT_CLEF);
        const std::vector<std::uint8_t> before = target.StaveBytes();
        EXPECT_EQ(PasteFromClipboard(target.doc, *row.clipboard, nullptr, false), 0) << row.name;
        EXPECT_EQ(target.StaveBytes(), before) << row.name;
        EXPECT_EQ(target.Systems(), 2) << row.name;
    }
}

// Edit > Paste of a copied system: it goes in above the system at the
// point when the point lies in that system's upper half, else below it,
// with its notes, in one step the journal can take back.
TEST(SelectionPaste, ASystemGoesAboveOrBelowBySideOfTheMiddle)
{
    MarkedScore source(2);
    source.AddRest(0, true);
    source.MarkSystem(0);
    ASSERT_TRUE(source.SelectFirstPageSystem(0));
    source.Context()->m_aCursors[kMarkWalk].m_pPage->m_abKept[0] |= kHoldsSelection;
    ResetCursor(source.Context(), kMarkWalk);
    CMemoryScoreClipboard clipboard;
    ASSERT_GT(CopySelectionToClipboard(source.doc.GetHeader(), clipboard), 0);

    struct Row {
        const char* name;
        bool upperHalf;
        int pastedSystem; // where the note arrives
    };
    const Row rows[] = {
        {"upper half of the second system", true, 1},
        {"lower half of the second system", false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MarkedScore target(2);
        ASSERT_TRUE(target.SelectFirstPageSystem(1));
        const SRect system = *GetSystemRect(target.Context(), kMarkWalk);
        ResetCursor(target.Context(), kMarkWalk);
        const int middle = (system.top + system.bottom) / 2;
        const SPoint point{static_cast<std::int16_t>(system.left + 100),
                           static_cast<std::int16_t>(row.upperHalf ? middle - 10 : middle + 10)};
        ASSERT_TRUE(target.SelectFirstPageSystem(0));
        CopyCursorPath(target.Context(), kMarkWalk, 0);
        EXPECT_EQ(PasteFromClipboard(target.doc, clipboard, &point, false), kDeletedSystems);
        EXPECT_EQ(target.Systems(), 3);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(target.CountRecords(n, OT_NOTE), n == row.pastedSystem ? 1 : 0) << n;
        EXPECT_EQ(CanUndo(target.doc.GetHeader()), 1);
    }
}

// Systems pasted bring the block's staff types and templates once: a staff
// type the target lacks is added once, however many pasted systems use it
// and however often the block is pasted, and their staves take its new
// index; the types and templates the target has are not added again.
TEST(SelectionPaste, TheBlocksStaffTypesAndTemplatesAreMergedOnce)
{
    MarkedScore source(2);
    StaffTypeTable& types = *GetScoreContextHeader(source.Context());
    ASSERT_LT(types.m_nCount, kMaxStaffTypes);
    const int small = types.m_nCount++;
    types.m_aTypes[small] = types.m_aTypes[0];
    types.m_aTypes[small].m_nSize = 75; // a smaller staff than any of a new score
    for (int system = 0; system < 2; ++system) {
        source.AddRest(system, true);
        ASSERT_TRUE(source.SelectFirstPageSystem(system));
        GetStaffTable(source.Context(), kMarkWalk)->m_aEntries[0].m_bStaffType =
            static_cast<std::uint8_t>(small);
        source.MarkSystem(system);
    }
    ASSERT_TRUE(source.SelectFirstPageSystem(0));
    source.Context()->m_aCursors[kMarkWalk].m_pPage->m_abKept[0] |= kHoldsSelection;
    ResetCursor(source.Context(), kMarkWalk);
    CMemoryScoreClipboard clipboard;
    ASSERT_GT(CopySelectionToClipboard(source.doc.GetHeader(), clipboard), 0);

    MarkedScore target(1);
    const int typesBefore = GetScoreContextHeader(target.Context())->m_nCount;
    const int templatesBefore = GetInstrumentTemplates(target.Context())->Count();
    ASSERT_EQ(typesBefore, small) << "the target has the source's other types";
    for (int paste = 1; paste <= 2; ++paste) {
        SCOPED_TRACE("paste " + std::to_string(paste));
        ASSERT_TRUE(target.SelectFirstPageSystem(0));
        const SRect system = *GetSystemRect(target.Context(), kMarkWalk);
        const SPoint below{static_cast<std::int16_t>(system.left + 100),
                           static_cast<std::int16_t>(system.bottom - 10)};
        CopyCursorPath(target.Context(), kMarkWalk, 0);
        ASSERT_EQ(PasteFromClipboard(target.doc, clipboard, &below, false), kDeletedSystems);
        ASSERT_EQ(target.Systems(), 1 + 2 * paste);
        EXPECT_EQ(GetScoreContextHeader(target.Context())->m_nCount, typesBefore + 1);
        EXPECT_EQ(GetInstrumentTemplates(target.Context())->Count(), templatesBefore);
        for (int n = 1; n <= 2 * paste; ++n) {
            ASSERT_TRUE(target.SelectFirstPageSystem(n));
            EXPECT_EQ(GetStaffTable(target.Context(), kMarkWalk)->m_aEntries[0].m_bStaffType,
                      typesBefore)
                << "system " << n;
        }
        ResetCursor(target.Context(), kMarkWalk);
    }
}

// In a score of several score parts, systems copied from a score part whose
// parts are named otherwise are refused with the message, and nothing of
// the score changes.
TEST(SelectionPaste, SystemsOfOtherMastersAreRefusedWithTheMessage)
{
    MarkedScore source(2);
    source.AddRest(0, true);
    source.MarkSystem(0);
    ASSERT_TRUE(source.SelectFirstPageSystem(0));
    source.Context()->m_aCursors[kMarkWalk].m_pPage->m_abKept[0] |= kHoldsSelection;
    ResetCursor(source.Context(), kMarkWalk);
    CMemoryScoreClipboard clipboard;
    ASSERT_GT(CopySelectionToClipboard(source.doc.GetHeader(), clipboard), 0);

    MarkedScore target(2);
    ScoreContext* context = target.Context();
    ResetCursor(context, 0);
    // The new score part goes first; the score's own becomes the second.
    ASSERT_NE(InsertScorePart(target.doc.GetHeader(), context, 0, "Second", "S"), 0);
    ResetCursor(context, 0);
    ASSERT_EQ(GetScorePartCount(context), 2);
    const auto selectSystem = [&](int cursor, int system) {
        ResetCursor(context, cursor);
        return SelectScorePart(context, cursor, 1) && SelectPage(context, cursor, 0) &&
               SelectSystem(context, cursor, system) && SelectStave(context, cursor, 0);
    };
    // Its systems' stave bytes and their count.
    const auto contents = [&] {
        std::vector<std::uint8_t> bytes;
        for (int system = 0; selectSystem(kMarkWalk, system); ++system) {
            const std::uint8_t* stream = GetObjectStream(context, kMarkWalk);
            const int last = GetStaveHeader(context, kMarkWalk)->m_nLastObject;
            bytes.insert(bytes.end(), stream, stream + last + stream[last + 4]);
            bytes.push_back(0xFF);
        }
        ResetCursor(context, kMarkWalk);
        return bytes;
    };
    ASSERT_TRUE(selectSystem(kMarkWalk, 0));
    auto& name = context->m_aCursors[kMarkWalk].m_pScorePart->m_aParts[0].m_szName;
    std::strncpy(name, "Other", sizeof name);
    const std::vector<std::uint8_t> before = contents();
    ASSERT_TRUE(selectSystem(kMarkWalk, 1));
    const SRect system = *GetSystemRect(context, kMarkWalk);
    const SPoint point{static_cast<std::int16_t>(system.left + 100),
                       static_cast<std::int16_t>(system.bottom - 10)};
    ASSERT_TRUE(selectSystem(0, 0));
    ResetCursor(context, kMarkWalk);

    ScriptedMessageBox box;
    EXPECT_EQ(PasteFromClipboard(target.doc, clipboard, &point, false), kDeletedNothing);
    ASSERT_FALSE(box.Calls().empty());
    EXPECT_EQ(box.Calls().back().textId, IDS_MASTERS_DIFFER);
    EXPECT_EQ(contents(), before);
}
