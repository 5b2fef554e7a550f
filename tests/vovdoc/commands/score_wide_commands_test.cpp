/*
 * Runs the commands that act on a whole score (starting measure, bracketing and two ways of
 * unifying signatures) on a real document, with the dialogs scripted and the MIDI link recorded.
 * Each row of a case table gets a fresh score, scripts the dialog's answer, calls the command and
 * compares its return value with the score, the modified flag, the undo journal and the MIDI
 * rebuilds. Rebuilds are compared as differences, so those from making the score don't count. The
 * remembered unify answer lives in a global block that outlasts a document, so the test that
 * writes it must put it back.
 */
#include "dialogs/bracket_dlg.h"
#include "dialogs/new_doc_dialog.h"
#include "editops/key_signatures.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "platform/vov_document_block.h"
#include "support/recording_midi_link.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"
#include "vovdoc/commands/score_wide_commands.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{

struct ScriptedScoreDialogs : IScoreWideDialogs {
    // An empty value plays Cancel; a number plays OK with that entry.
    std::optional<int> measure;
    // No row expects -1, so a command that never opens the dialog fails the check of the shown
    // number.
    int shownMeasure = -1;
    bool unifyOk = true;
    UnifyScoreChoice unify;
    bool afterOk = true;
    UnifyAfterRecognitionChoice after;
    bool afterShownYes = false;
    int afterAsked = 0;
    std::optional<int> StartingMeasure(int shown) override
    {
        shownMeasure = shown;
        return measure;
    }
    bool UnifyScore(UnifyScoreChoice& choice) override
    {
        // Filled in even when the answer is Cancel, so the Cancel row, with all its steps chosen,
        // shows that the command goes by the return value and not by the choice.
        choice = unify;
        return unifyOk;
    }
    bool UnifyAfterRecognition(UnifyAfterRecognitionChoice& choice) override
    {
        ++afterAsked;
        // Has to be read before the choice is overwritten below: on entry it still holds the
        // answer the command preset from the remembered one.
        afterShownYes = choice.m_bYes;
        if (afterOk)
            choice = after;
        return afterOk;
    }
};

// A new score from the stored record, its document unmodified.
struct NewScore {
    // Declared before the document, so the link is there while the document is made and is
    // destroyed after it.
    RecordingMidiLink link;
    CEMFDoc doc;
    NewScore()
    {
        NewScoreSettings record = StoredNewDocumentRecord();
        // EXPECT and not ASSERT, because a fatal assertion returns from its function with a value
        // expression, which a constructor doesn't allow.
        EXPECT_EQ(CreateFromNewDocDialog(doc, record), 1);
    }
    ScoreContext* Context() { return doc.GetScore()->GetContext(); }
    // Two sharps in the first system and a flat in the second: key
    // signatures that differ, so the signatures need unifying.
    void AddDifferentKeys()
    {
        ScoreContext* context = Context();
        const int keys[][2] = {{kKeySharps, 2}, {kKeyFlats, 1}};
        for (int system = 0; system < 2; ++system) {
            // Each round starts again from the top, since a stave is reached only through its
            // score part, page and system, in that order.
            ResetCursor(context, 0);
            ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                        SelectSystem(context, 0, system) && SelectStave(context, 0, 0));
            // A fatal failure leaves only this helper; the calling test runs on with whatever keys
            // were inserted so far.
            ASSERT_GE(InsertKeySignatureAt(context, 200, keys[system][0], keys[system][1]), 0);
        }
        ResetCursor(context, 0);
        // Inserting the keys is itself a change; with the flag cleared, a modified document later
        // on is the command's doing.
        doc.SetModifiedFlag(false);
    }
};

// Keeps the "VOVDocument" block's unify word for the test's length.
struct UnifyWordKeep {
    // Read when the guard is made, so the guard must come before the test's own SetWord; the
    // destructor then restores the word however the scope is left.
    std::uint16_t saved = g_VovDocBlock.Word(42);
    ~UnifyWordKeep() { g_VovDocBlock.SetWord(42, saved); }
};

} // namespace

// The offset is shown plus one and stored minus one; the stored offset is
// saved with the score, so the document is modified.
TEST(ScoreWideCommands, StartingMeasureShowsOneMoreAndStoresOneLess)
{
    struct Row {
        const char* name;
        int offset;
        std::optional<int> entered;
        int shown;
        int stored;
        bool modified;
    };
    const Row rows[] = {
        {"offset 0 shows 1, 5 stores 4", 0, 5, 1, 4, true},
        {"offset 9 shows 10, 1 stores 0", 9, 1, 10, 0, true},
        {"Cancel keeps the offset", 3, std::nullopt, 4, 3, false},
    };
    for (const Row& row : rows) {
        NewScore score;
        score.Context()->m_nStartMeasure = static_cast<std::int16_t>(row.offset);
        ScriptedScoreDialogs dialogs;
        dialogs.measure = row.entered;
        EXPECT_EQ(OnStartingMeasure(score.doc, dialogs), row.entered ? 1 : 0) << row.name;
        EXPECT_EQ(dialogs.shownMeasure, row.shown) << row.name;
        EXPECT_EQ(score.Context()->m_nStartMeasure, row.stored) << row.name;
        EXPECT_EQ(score.doc.IsModified(), row.modified) << row.name;
    }
}

// Brace then Grand Staff clears the braces before setting the grand staff;
// the present choice does nothing.
TEST(ScoreWideCommands, BracketingClearsBeforeRegrouping)
{
    // One score goes through all the steps, so each call starts from the grouping the previous one
    // left.
    NewScore score;
    SystemStaffTable* master = score.doc.GetScore()->GetMasterStaffTable(0);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(SetBracketing(score.doc, ID_BRACKETING_GRAND_STAFF), 0) << "already Grand Staff";
    EXPECT_FALSE(score.doc.IsModified());
    EXPECT_EQ(SetBracketing(score.doc, ID_BRACKETING_BRACE), 1);
    // The mask keeps the low three bits of three hex digits: the brace sets the middle one, the
    // grand staff the high one. Had the grand staff's 0x700 not been cleared first, this would
    // read 0x770.
    EXPECT_EQ(master->m_aEntries[0].m_wGroupBits & 0x777, 0x070) << "every group cleared first";
    EXPECT_TRUE(score.doc.IsModified());
    EXPECT_EQ(SetBracketing(score.doc, ID_BRACKETING_GRAND_STAFF), 1);
    EXPECT_EQ(master->m_aEntries[0].m_wGroupBits & 0x777, 0x700);
    EXPECT_EQ(SetBracketing(score.doc, ID_BRACKETING_NONE), 1);
    EXPECT_EQ(master->m_aEntries[0].m_wGroupBits & 0x777, 0x000);
    EXPECT_EQ(score.doc.m_nBracketing, ID_BRACKETING_NONE);
}

// The question after a recognition: the remembered answer rules after
// Cancel, OK stores the new one, and the check box stops the asking.
TEST(ScoreWideCommands, UnifyAfterRecognitionFollowsTheRememberedAnswer)
{
    struct Row {
        const char* name;
        bool needs;
        bool ask;
        bool rememberedYes;
        bool ok;
        UnifyAfterRecognitionChoice answer;
        int asked;
        // Serves as the expected return value, the number of rebuilds and, when 1, the sign that
        // the document is modified.
        int unified;
        bool rememberedAfter;
        bool askAfter;
    };
    const Row rows[] = {
        {"nothing to unify: no question", false, true, true, true, {true, false}, 0, 0, true, true},
        {"Cancel with Yes remembered unifies", true, true, true, false, {}, 1, 1, true, true},
        {"Cancel with No remembered changes nothing", true, true, false, false, {}, 1, 0, false, true},
        {"OK with No stores it", true, true, true, true, {false, false}, 1, 0, false, true},
        {"OK with Yes and the check box", true, true, false, true, {true, true}, 1, 1, true, false},
        {"not asked: Yes remembered", true, false, true, true, {}, 0, 1, true, false},
    };
    for (const Row& row : rows) {
        // Stands before the SetWord below, so that it saves the word from before this row.
        UnifyWordKeep keep;
        NewScore score;
        if (row.needs)
            score.AddDifferentKeys();
        // Bit 0x400 holds the remembered Yes. The whole word is written, so its other bits are
        // zero for the row.
        g_VovDocBlock.SetWord(42, row.rememberedYes ? 0x400 : 0);
        // A local copy of the flags that the command may change: a ticked check box has to clear
        // the bit here.
        std::uint32_t appFlags = row.ask ? kAppAskUnifyAfterRecognition : 0;
        ScriptedScoreDialogs dialogs;
        dialogs.afterOk = row.ok;
        dialogs.after = row.answer;
        // Counted after the keys are inserted, so only the command's own rebuilds enter the
        // difference.
        const int rebuilds = score.link.m_nRebuilds;
        EXPECT_EQ(OnUnifyAfterRecognition(score.doc, dialogs, appFlags), row.unified) << row.name;
        EXPECT_EQ(dialogs.afterAsked, row.asked) << row.name;
        if (row.asked > 0) {
            EXPECT_EQ(dialogs.afterShownYes, row.rememberedYes) << row.name;
        }
        EXPECT_EQ((g_VovDocBlock.Word(42) & 0x400) != 0, row.rememberedAfter) << row.name;
        EXPECT_EQ((appFlags & kAppAskUnifyAfterRecognition) != 0, row.askAfter) << row.name;
        EXPECT_EQ(score.doc.IsModified(), row.unified == 1) << row.name;
        EXPECT_EQ(score.link.m_nRebuilds - rebuilds, row.unified) << row.name << ": one rebuild";
        if (row.unified == 1) {
            EXPECT_EQ(CanUndo(score.doc.GetHeader()), 1) << row.name << ": one undoable edit";
        }
    }
}

// Unify Signatures runs the chosen steps in one undoable edit with one MIDI
// rebuild after them; Cancel changes nothing.
TEST(ScoreWideCommands, UnifySignaturesIsOneEditWithOneRebuild)
{
    struct Row {
        const char* name;
        bool ok;
        UnifyScoreChoice choice;
        int result;
    };
    const Row rows[] = {
        {"Cancel", false, {true, true, true, true, true}, 0},
        {"key and time from the first system", true, {true, true, false, true, false}, 1},
        {"clefs by every measure", true, {false, true, true, false, false}, 1},
        {"every step", true, {true, false, true, true, true}, 1},
    };
    for (const Row& row : rows) {
        NewScore score;
        score.AddDifferentKeys();
        // Starts the journal from the score with its differing keys. Without this the insertions
        // could count as undoable, and the Cancel row's expected 0 from CanUndo would prove
        // nothing about the command.
        ASSERT_EQ(InitUndoBaseline(score.doc.GetHeader()), 1);
        ScriptedScoreDialogs dialogs;
        dialogs.unifyOk = row.ok;
        dialogs.unify = row.choice;
        const int rebuilds = score.link.m_nRebuilds;
        EXPECT_EQ(OnUnifySignatures(score.doc, dialogs), row.result) << row.name;
        EXPECT_EQ(score.doc.IsModified(), row.result == 1) << row.name;
        EXPECT_EQ(score.link.m_nRebuilds - rebuilds, row.result) << row.name;
        EXPECT_EQ(CanUndo(score.doc.GetHeader()), row.result) << row.name;
        // Checked in the Cancel row too, so no way out of the command may leave the sync off.
        EXPECT_TRUE(score.link.m_bSync) << row.name << ": MIDI sync back on";
    }
}
