// Edit > Transpose as a command over a scripted sheet: what the sheet starts
// from, the job it fills (C to D passes 2, D to C -2), the settings block
// written on OK and kept on Cancel, one undoable step, and a failed run
// taken back whole with its message and nothing left to redo.

#include "transpose_score.h"

#include "app/app_settings.h"
#include "dialogs/transpose/transpose_command.h"
#include "store/undo_journal.h"
#include "support/scripted_message_box.h"

#include <functional>
#include <optional>

namespace
{

// Positions rise by one for each staff step, so a third is 2 and a transposition by a second adds
// 1 whatever the accidentals.
constexpr int kC4 = 126;
constexpr int kE4 = 128;
constexpr int kG4 = 130;

// Answers the sheet with a script; keeps what the sheet showed first.
struct ScriptedTransposeDialog : ITransposeDialog {
    std::function<bool(CTransposeSheet&)> m_script;
    std::optional<TransposeSheetChoice> m_Shown;
    bool ShowTransposeSheet(CTransposeSheet& sheet) override
    {
        // Copied before the script runs, because the script changes the same sheet. An empty
        // m_Shown means that the sheet was not opened.
        m_Shown = sheet.Choice();
        // Without a script the sheet is cancelled, which is enough for a test that only looks at
        // the opening choices.
        return m_script ? m_script(sheet) : false;
    }
};

// The sheet answered OK with the type page on Key and the key chosen.
std::function<bool(CTransposeSheet&)> toKey(int key, int direction = kUp)
{
    // The key and direction are captured by value, since the lambda runs after toKey has returned.
    return [key, direction](CTransposeSheet& sheet) {
        sheet.SetType(kTransposeKey);
        sheet.Choice().m_nKey = key;
        sheet.Choice().m_Settings.m_nDirection = direction;
        return true;
    };
}

// OK writes to the global settings block, so the fixture saves it, starts each test from the
// defaults and puts it back; otherwise one test's choices would open the next test's sheet.
class TransposeCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = g_TranspBlock;
        ApplyDefaultTransposeSettings();
    }
    void TearDown() override { g_TranspBlock = m_Saved; }

    TranspBlock m_Saved;
};

} // namespace

TEST_F(TransposeCommand, KeyToKeyMovesTheNotesAndWritesTheNewKey)
{
    struct Row {
        const char* name;
        int from;
        int to;
        std::vector<int> positions; // C, E, G written in the old key
        int direction;
    };
    // Keys are numbered in fifths, sharps positive and flats negative: 2 is D and -1 is F. C up to
    // F is a fourth, hence three staff steps.
    const Row rows[] = {
        {"C to D up", 0, 2, {kC4 + 1, kE4 + 1, kG4 + 1}, kUp},
        {"D to C down", 2, 0, {kC4 - 1, kE4 - 1, kG4 - 1}, kDown},
        {"C to F up", 0, -1, {kC4 + 3, kE4 + 3, kG4 + 3}, kUp},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TransposeScore score;
        StaveWriter writer = score.Writer();
        // C major is written as no signature at all, and the sheet has to report key 0 for such a
        // staff.
        if (row.from != 0)
            score.Key(writer, 40, row.from);
        for (int n = 0; n < 3; ++n)
            score.Note(writer, 100 + 100 * n, std::vector<int>{kC4, kE4, kG4}[n]);
        ScriptedTransposeDialog dialog;
        dialog.m_script = toKey(row.to, row.direction);
        ASSERT_EQ(OnTranspose(score.doc, dialog), 1);
        ASSERT_TRUE(dialog.m_Shown.has_value());
        EXPECT_EQ(dialog.m_Shown->m_nKey, row.from) << "the sheet opens on the key in force";
        EXPECT_EQ(score.NotePositions(), row.positions);
        // Going from D to C has to remove the old signature, not leave one with zero accidentals.
        EXPECT_EQ(score.Keys(), row.to == 0 ? std::vector<int>{} : std::vector<int>{row.to})
            << "C major has no signature";
        EXPECT_TRUE(score.doc.IsModified());
        EXPECT_EQ(CanUndo(score.doc.GetHeader()), 1) << "one step to undo";
    }
}

TEST_F(TransposeCommand, OkStoresTheChoicesAndCancelChangesNothing)
{
    TransposeScore score;
    StaveWriter writer = score.Writer();
    score.Note(writer, 100, kC4);
    const std::vector<std::uint8_t> before = score.Bytes();

    ScriptedTransposeDialog cancel;
    cancel.m_script = [](CTransposeSheet& sheet) {
        // The choice is changed before the Cancel, so the comparison of the block below fails if a
        // cancelled sheet is stored.
        sheet.Choice().m_Settings.m_bMoveRests = true;
        return false;
    };
    const TranspBlock untouched = g_TranspBlock;
    EXPECT_EQ(OnTranspose(score.doc, cancel), 0);
    EXPECT_EQ(g_TranspBlock.m_abBytes, untouched.m_abBytes);
    EXPECT_EQ(score.Bytes(), before);
    // This also shows that writing notes through the helper leaves no undo step, so the single
    // step counted after a successful run comes from the command.
    EXPECT_EQ(CanUndo(score.doc.GetHeader()), 0);

    ScriptedTransposeDialog ok;
    ok.m_script = [](CTransposeSheet& sheet) {
        sheet.SetType(kTransposePitch);
        sheet.Choice().m_Settings.m_nHalfSteps = 2;
        sheet.Choice().m_Settings.m_bMoveRests = true;
        return true;
    };
    EXPECT_EQ(OnTranspose(score.doc, ok), 1);
    CTransposeSettings stored;
    stored.Load(g_TranspBlock);
    EXPECT_EQ(stored.m_nType, kTransposePitch);
    EXPECT_EQ(stored.m_nHalfSteps, 2);
    EXPECT_TRUE(stored.m_bMoveRests);
    EXPECT_EQ(g_TranspBlock.Word(0) & 0x8000, 0) << "stored once chosen";
}

TEST_F(TransposeCommand, AFailedRunIsTakenBackWholeWithItsMessageAndNoRedo)
{
    // C major, then G flat major in measure 2: E flat major would need nine
    // flats there.
    TransposeScore score;
    StaveWriter writer = score.Writer();
    score.Note(writer, 100, kC4);
    // The run removes this tie end as well as moving notes and keys, so the byte comparison below
    // covers that deletion too.
    score.LooseTieEnd(writer, 140);
    score.Barline(writer, 200, 2);
    score.Key(writer, 220, -6);
    score.Note(writer, 300, kE4);
    const std::vector<std::uint8_t> before = score.Bytes();
    const std::vector<std::string> tags = score.Tags();
    // Makes sure the tie end is there before the run; without it, its return would prove nothing.
    ASSERT_EQ(std::count(tags.begin(), tags.end(), "tie-"), 1);

    ScriptedMessageBox messages;
    ScriptedTransposeDialog dialog;
    // C to E flat shifts each key by -3. Measure 1 could take that, but measure 2 goes from -6 to
    // -9, beyond the seven flats a signature can hold.
    dialog.m_script = toKey(-3);
    EXPECT_EQ(OnTranspose(score.doc, dialog), 0);
    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].textId, 24744);
    EXPECT_EQ(score.Bytes(), before) << "the notes, keys and the removed tie end all back";
    EXPECT_EQ(CanRedo(score.doc.GetHeader()), 0) << "the failed run is not there to redo";
    // The undo list is empty as well, so the user cannot step back into a half-done run.
    EXPECT_EQ(CanUndo(score.doc.GetHeader()), 0);
    CTransposeSettings stored;
    stored.Load(g_TranspBlock);
    EXPECT_EQ(stored.m_nType, kTransposeKey) << "the choices are kept all the same";
}

TEST_F(TransposeCommand, TheSheetStartsFromTheSettingsAndTheWholeScore)
{
    TransposeScore score;
    StaveWriter writer = score.Writer();
    score.Note(writer, 100, kC4);
    score.Barline(writer, 200, 2);
    score.Note(writer, 300, kC4);
    score.Barline(writer, 400, 3);
    // The offset is added to the measure number: measure 1 is shown as 1 + 4 = 5, and From opens
    // on that shown number.
    score.context()->m_nStartMeasure = 4;

    CTransposeSettings settings;
    settings.m_nType = kTransposePitch;
    settings.m_nHalfSteps = -5;
    // The command loads its opening choices from the globals, so the settings have to be there
    // before OnTranspose is called.
    settings.ApplyToGlobals();
    ScriptedTransposeDialog dialog;
    EXPECT_EQ(OnTranspose(score.doc, dialog), 0);
    ASSERT_TRUE(dialog.m_Shown.has_value());
    const TransposeSheetChoice& shown = *dialog.m_Shown;
    EXPECT_EQ(shown.m_Settings, settings);
    EXPECT_EQ(shown.m_nRange, kRangeEntireScore) << "nothing selected";
    EXPECT_EQ(shown.m_nFirstMeasure, 5) << "measure 1 shown with the starting offset";
    EXPECT_EQ(shown.m_nFrom, 5);
    // From the first to the last measure together make up the entire score, matching the range
    // chosen above.
    EXPECT_EQ(shown.m_nThrough, shown.m_nLastMeasure);
    EXPECT_EQ(shown.m_nPart, 0) << "All Parts, not Clef";
    EXPECT_EQ(shown.m_aPartNames.size(), 1u);
}
