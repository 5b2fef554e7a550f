// The System Manager on a score of three parts: visibility applied per
// scope against the saved staves, message 167, question 47, names alone
// touching no system, a line spacing reusing a staff type, Apply to New
// leaving the document as it was; then the dialog itself.

#include "app/app_flags.h"
#include "app/app_settings.h"
#include "dialogs/structure/score_navigation.h"
#include "dialogs/structure/structure_dialog_hooks.h"
#include "editops/signature_zone.h"
#include "platform/memory_block.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/undo_journal.h"
#include "store/vov_object.h"
#include "dialogs/structure/system_manager_dlg.h"
#include "structure_fixture.h"
#include "vovdoc/instrument_templates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Scripted question and message: the answers given, the texts seen.
struct ScriptedHooks {
    // Both lambdas capture this and are installed in the shared StructureHooks(), so the object
    // must outlive every dialog that may ask. The destructor empties the hooks, and copying is
    // deleted because the lambdas keep the address of the original.
    ScriptedHooks()
    {
        StructureHooks().ask = [this](int text, const std::array<int, 3>&, bool& dontAskAgain) {
            asked.push_back(text);
            dontAskAgain = tickDontAsk;
            return answer;
        };
        StructureHooks().error = [this](int text) { errors.push_back(text); };
    }
    ~ScriptedHooks() { StructureHooks() = {}; }
    ScriptedHooks(const ScriptedHooks&) = delete;
    ScriptedHooks& operator=(const ScriptedHooks&) = delete;
    // The answer is read when the question comes, so a test can change it between two clicks. 2
    // means "OK" for question 47 and "Discard" for the pending changes; 3 cancels the latter.
    int answer = 2;
    bool tickDontAsk = false;
    std::vector<int> asked;
    std::vector<int> errors;
};

} // namespace

// Hides the second of three parts while the cursor stands on the first system, and counts the
// staves per system afterwards. The scope "system" changes that one system, giving 2, 3, 3. "From
// this system on" reaches all three because it starts at the first, and the super system leaves
// the staves as they are.
TEST(SystemManagerModel, VisibilityPerScope)
{
    struct Case {
        int scope;
        std::vector<int> staves;
    };
    const Case cases[] = {{kScopeSystem, {2, 3, 3}},
                          {kScopeSystemOn, {2, 2, 2}},
                          {kScopeScorePart, {2, 2, 2}},
                          {kScopeAll, {2, 2, 2}},
                          {kScopeSuperSystem, {3, 3, 3}}};
    for (const Case& c : cases) {
        auto doc = MakeStructureDoc(3, 3);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(StaveCounts(*doc), (std::vector<int>{3, 3, 3}));
        CSystemManagerModel model(*doc);
        model.Load();
        ASSERT_EQ(model.RowCount(), 3);
        ASSERT_TRUE(model.SetVisible(1, false));
        EXPECT_TRUE(model.m_bVisibilityChanged);
        // The model's working table shrinks at once, from 3 staves to 2; the document's systems
        // change at Apply.
        EXPECT_EQ(model.m_System.m_nCount, 2);
        model.m_nScope = c.scope;
        model.m_Options.m_bVisibility = true;
        EXPECT_EQ(model.Apply(), ApplyOutcome::Applied) << c.scope;
        EXPECT_EQ(StaveCounts(*doc), c.staves) << "scope " << c.scope;
    }
}

TEST(SystemManagerModel, NoVisiblePartRefusesTheApply)
{
    auto doc = MakeStructureDoc(3, 2);
    ASSERT_NE(doc, nullptr);
    CSystemManagerModel model(*doc);
    model.Load();
    for (int row = 0; row < 3; ++row)
        model.SetVisible(row, false);
    model.m_Options.m_bVisibility = true;
    // The refusal is an outcome of its own, distinct from Failed, and the two systems keep their
    // three staves.
    EXPECT_EQ(model.Apply(), ApplyOutcome::NoVisiblePart);
    EXPECT_EQ(StaveCounts(*doc), (std::vector<int>{3, 3}));
}

TEST(SystemManagerModel, NamesAloneTouchNoSystem)
{
    auto doc = MakeStructureDoc(3, 2);
    ASSERT_NE(doc, nullptr);
    CSystemManagerModel model(*doc);
    model.Load();
    // The table is copied by value because GetStaffTable returns a pointer. Comparing through the
    // pointer after Apply would compare the table with itself.
    const SystemStaffTable before = *doc->GetScore()->GetStaffTable(0);
    model.CommitName(2, "  Contrabassoon in C for orchestra  ");
    // Committing a name switches the option on by itself. The next line sets the options afresh so
    // that part names are the one kind of change applied.
    EXPECT_TRUE(model.m_Options.m_bPartNames);
    model.m_Options = {false, true, false, false};
    model.m_nScope = kScopeSystem;
    ASSERT_EQ(model.Apply(), ApplyOutcome::Applied);
    const SystemStaffTable after = *doc->GetScore()->GetStaffTable(0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // The blanks before and after the typed name are cut off, while those inside it stay.
    EXPECT_EQ(model.PartName(2), "Contrabassoon in C for orchestra");
    // A name longer than 15 characters is abbreviated from its start.
    EXPECT_EQ(model.PartAbbreviation(2), "Contrabassoon .");
}

TEST(SystemManagerModel, AnotherPartsNameCopiesItsAbbreviation)
{
    auto doc = MakeStructureDoc(3, 1);
    ASSERT_NE(doc, nullptr);
    CSystemManagerModel model(*doc);
    model.Load();
    model.CommitName(0, "Flute Solo");
    // The abbreviation has to be committed before the second name, since it is copied at the
    // moment that name is committed. "Fl.S" is not a plain shortening, so finding it on part 1
    // proves the copy.
    model.CommitAbbreviation(0, "Fl.S");
    model.CommitName(1, "flute solo");
    // The match ignores case, and the spelling of the part that had the name first wins over the
    // one typed.
    EXPECT_EQ(model.PartName(1), "Flute Solo");
    EXPECT_EQ(model.PartAbbreviation(1), "Fl.S");
}

TEST(SystemManagerModel, LineSpacingReusesAStaffType)
{
    auto doc = MakeStructureDoc(2, 1);
    ASSERT_NE(doc, nullptr);
    CSystemManagerModel model(*doc);
    model.Load();
    const int types = model.m_Types.m_nCount;
    const int height = model.LineSpacing(0);
    // No type has this spacing yet, so one is added and the row points to it. Changing the old
    // type in place would also alter other staves that use it.
    model.CommitLineSpacing(0, height + 10);
    EXPECT_EQ(model.m_Types.m_nCount, types + 1);
    EXPECT_EQ(model.LineSpacing(0), height + 10);
    model.CommitLineSpacing(1, height + 10);
    EXPECT_EQ(model.m_Types.m_nCount, types + 1) << "the new type is reused";
    // Going back to the first spacing finds the old type in the table, so the count stays at one
    // more than at the start.
    model.CommitLineSpacing(1, height);
    EXPECT_EQ(model.m_Types.m_nCount, types + 1);
    EXPECT_EQ(model.LineSpacing(1), height);
}

TEST(SystemManagerModel, ApplyToNewLeavesTheDocumentAsItWas)
{
    auto doc = MakeStructureDoc(3, 2);
    ASSERT_NE(doc, nullptr);
    CSystemManagerModel model(*doc);
    model.Load();
    model.SetVisible(0, false);
    model.m_Options.m_bVisibility = true;
    SystemManagerChoice choice;
    model.FillApplyToNew(choice);
    // Part 0 is hidden, so the choice for a new document holds two staves and its first entry is
    // part 1. The document's own systems still have three staves, as checked at the end.
    EXPECT_EQ(choice.m_anStaves.size(), 2U);
    EXPECT_EQ(choice.m_StaffTable.m_aEntries[0].m_bPart, 1);
    EXPECT_TRUE(choice.m_bPartNames);
    EXPECT_TRUE(choice.m_bMaster);
    EXPECT_EQ(StaveCounts(*doc), (std::vector<int>{3, 3}));
}

TEST(SystemManagerDialog, UntickVisibilityAllOk)
{
    auto doc = MakeStructureDoc(3, 3);
    ASSERT_NE(doc, nullptr);
    ScriptedHooks hooks;
    // The application flags are shared by the tests in this process, so they are saved here and
    // put back at the end. The question is asked just while kAppFlagAskCloseDocuments is set.
    const std::uint32_t flags = GetAppFlags();
    SetAppFlag(kAppFlagAskCloseDocuments, true);
    CSystemManagerDlg dialog(*doc, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.ScopeChoice().currentText(), QStringLiteral("All"));
    EXPECT_FALSE(dialog.OkButton().isEnabled()) << "nothing to apply yet";
    EXPECT_TRUE(dialog.VisibilityBox(1).isChecked());
    EXPECT_FALSE(dialog.VisibilityBox(3).isVisible()) << "no fourth row";
    dialog.VisibilityBox(1).click();
    // Hiding a part is not enough by itself: the first option box ticks "Visibility", and with it
    // OK has something to apply.
    dialog.OptionBox(0).click();
    EXPECT_TRUE(dialog.OkButton().isEnabled());
    EXPECT_TRUE(dialog.ApplyToNewButton().isEnabled());
    dialog.OkButton().click();
    // Question 47, answered "OK".
    EXPECT_EQ(hooks.asked, (std::vector<int>{47}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The scope was left at "All", so each of the three systems loses the stave of the hidden
    // part.
    EXPECT_EQ(StaveCounts(*doc), (std::vector<int>{2, 2, 2}));
    SetAppFlags(flags);
}

// The column headers stand over their columns side by side, each text
// whole in its place: "Line Spc." and "Staff Spc." ran into each other.
TEST(SystemManagerDialog, ColumnHeadersDoNotOverlap)
{
    auto doc = MakeStructureDoc(2, 1);
    ASSERT_NE(doc, nullptr);
    ScriptedHooks hooks;
    CSystemManagerDlg dialog(*doc, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QStringList titles{QStringLiteral("Voice 1"),   QStringLiteral("Voice 2"),
                             QStringLiteral("Voice 3"),   QStringLiteral("Voice 4"),
                             QStringLiteral("Line Spc."), QStringLiteral("Staff Spc.")};
    std::vector<QLabel*> headers;
    // The labels are gathered in the order of the titles, which is their order from left to right.
    // The comparison of neighbours below relies on that order.
    for (const QString& title : titles) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == title)
                headers.push_back(label);
    }
    // A header that is missing would otherwise drop out of the comparison unnoticed.
    ASSERT_EQ(headers.size(), static_cast<std::size_t>(titles.size()));
    for (std::size_t n = 0; n < headers.size(); ++n) {
        const QLabel& label = *headers[n];
        SCOPED_TRACE(label.text().toStdString());
        // The whole text fits the label as it wraps it.
        const QRect needed = label.fontMetrics().boundingRect(
            QRect(0, 0, label.width(), 1000), Qt::TextWordWrap, label.text());
        EXPECT_LE(needed.width(), label.width());
        EXPECT_LE(needed.height(), label.height());
        // The last header has no neighbour on its right, so the index must not go past it.
        if (n + 1 < headers.size()) {
            EXPECT_LT(label.geometry().right(), headers[n + 1]->geometry().left());
        }
    }
}

TEST(SystemManagerDialog, NoVisibleStaffGivesMessage167)
{
    auto doc = MakeStructureDoc(2, 1);
    ASSERT_NE(doc, nullptr);
    ScriptedHooks hooks;
    CSystemManagerDlg dialog(*doc, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.VisibilityBox(0).click();
    dialog.VisibilityBox(1).click();
    dialog.OptionBox(0).click();
    // Apply runs into the refusal for a score without a visible part. The message goes to the
    // error hook, the dialog stays open for a correction, and the stave count is unchanged.
    dialog.ApplyButton().click();
    EXPECT_EQ(hooks.errors, (std::vector<int>{kNoVisiblePartText}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(StaveCounts(*doc), (std::vector<int>{2}));
}

TEST(SystemManagerDialog, CancelWhileEditingClosesOnlyTheEditor)
{
    auto doc = MakeStructureDoc(2, 1);
    ASSERT_NE(doc, nullptr);
    ScriptedHooks hooks;
    CSystemManagerDlg dialog(*doc, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(dialog.EditCell(0, 2));
    // An open editor holds a value not yet in the model, so Apply is shut until the editor closes.
    EXPECT_FALSE(dialog.ApplyButton().isEnabled());
    // The first Cancel is used up by the editor; the second, with no editor open, closes the
    // dialog.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Editing());
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

// Applies under three scopes, undoes once, and expects staves, master table and part name as
// before. Both a hidden part and a new name are put into the model each time, and the options
// choose which of them Apply carries out: visibility in the first two cases, names in the third.
TEST(SystemManagerModel, EachApplyIsOneUndoStep)
{
    struct Case {
        int scope;
        ApplyOptions options;
    };
    const Case cases[] = {{kScopeAll, {true, false, false, false}},
                          {kScopeSystem, {true, false, false, false}},
                          {kScopeSuperSystem, {false, true, false, false}}};
    for (const Case& c : cases) {
        auto doc = MakeStructureDoc(3, 2);
        ASSERT_NE(doc, nullptr);
        CScore& score = *doc->GetScore();
        // Table and name are taken as copies before Apply, so they stay valid whatever Undo does
        // to the score's memory.
        const SystemStaffTable master = *score.GetMasterStaffTable(0);
        const std::string name = GetInstrumentName(
            GetScoreCursor(score.GetContext(), 0)->m_pScorePart->m_aParts, 2,
            score.GetInstrumentTemplates());
        CSystemManagerModel model(*doc);
        model.Load();
        model.SetVisible(2, false);
        model.CommitName(2, "Harp");
        model.m_nScope = c.scope;
        model.m_Options = c.options;
        ASSERT_EQ(model.Apply(), ApplyOutcome::Applied);
        ScoreContext* previous = nullptr;
        ASSERT_NE(Undo(doc->GetHeader(), &previous), 0) << c.scope;
        // Undo can hand back another context. The score must be attached to it before anything is
        // read, or the checks would look at the state that was undone.
        if (previous != nullptr)
            score.AttachContext(previous);
        EXPECT_EQ(StaveCounts(*doc), (std::vector<int>{3, 3})) << c.scope;
        // The position of cursor 0 is not relied on after an undo. The score part is selected
        // again before m_pScorePart is followed.
        ResetCursor(score.GetContext(), 0);
        SelectScorePart(score.GetContext(), 0, 0);
        EXPECT_EQ(std::memcmp(score.GetMasterStaffTable(0), &master, sizeof master), 0);
        EXPECT_EQ(GetInstrumentName(GetScoreCursor(score.GetContext(), 0)->m_pScorePart->m_aParts, 2,
                                    score.GetInstrumentTemplates()),
                  name);
    }
}

TEST(SystemManagerDialog, CancelledQuestionKeepsThePosition)
{
    auto doc = MakeStructureDoc(2, 3);
    ASSERT_NE(doc, nullptr);
    ScriptedHooks hooks;
    const std::uint32_t flags = GetAppFlags();
    SetAppFlag(kAppFlagAskApplyChanges, true);
    CSystemManagerDlg dialog(*doc, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(dialog.EditCell(0, 2));
    // Typing into the open cell is what makes a change pending, so the navigation button has
    // something to ask about.
    QTest::keyClicks(dialog.OpenEditorWidget(), QStringLiteral("X"));
    hooks.answer = 3;
    // Cancel must stop the step itself and not just the apply, so the score stays on system 0.
    dialog.NavigationButton(kNavNextSystem)->click();
    EXPECT_EQ(hooks.asked, (std::vector<int>{kPendingChangesText}));
    EXPECT_EQ(doc->GetScore()->GetSystemIndex(0), 0);
    // "Discard": the step is taken and the change forgotten.
    hooks.answer = 2;
    dialog.NavigationButton(kNavNextSystem)->click();
    EXPECT_EQ(doc->GetScore()->GetSystemIndex(0), 1);
    EXPECT_FALSE(dialog.Model().m_bPending);
    SetAppFlags(flags);
}

TEST(SystemManagerDialog, VisibilityBoxesFollowTheListsScrolling)
{
    auto doc = MakeStructureDoc(12, 1);
    ASSERT_NE(doc, nullptr);
    ScriptedHooks hooks;
    CSystemManagerDlg dialog(*doc, false);
    // The size is fixed to the hint because the top rows expected below depend on how many rows
    // fit into the list.
    dialog.resize(dialog.sizeHint());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.List().count(), 12);
    // Scrolled by the scroll bar, then by the keyboard.
    dialog.List().verticalScrollBar()->setValue(3);
    EXPECT_EQ(dialog.TopRow(), 3);
    // Boxes and rows belong to different widgets, so both centres are mapped to the dialog's
    // coordinates before they are compared.
    const auto rowCentre = [&](int row) {
        const QRect rect = dialog.List().visualItemRect(dialog.List().item(row));
        return dialog.List().viewport()->mapTo(&dialog, rect.center()).y();
    };
    for (int k = 0; k < CSystemManagerDlg::kVisibilityBoxes; ++k) {
        const QCheckBox& box = dialog.VisibilityBox(k);
        // Box k stands for row TopRow() + k. With 12 rows a box that would stand for row 12 or
        // later has no part and must be hidden.
        if (dialog.TopRow() + k >= 12) {
            EXPECT_FALSE(box.isVisible()) << k;
            continue;
        }
        const int centre = box.mapTo(&dialog, box.rect().center()).y();
        // Two pixels are allowed for the rounding of the two centres.
        EXPECT_NEAR(centre, rowCentre(dialog.TopRow() + k), 2) << "box " << k;
    }
    dialog.VisibilityBox(0).click();
    // The click must reach row 3 and not row 0, which has the same number as the box; row 0 is
    // checked to be still visible further down.
    EXPECT_FALSE(dialog.Model().IsVisible(3)) << "box 0 shows the top row";
    dialog.List().verticalScrollBar()->setValue(1);
    EXPECT_EQ(dialog.TopRow(), 1);
    // With row 1 on top, the hidden row 3 belongs to box 2, since 1 + 2 = 3. The boxes take their
    // state from the model again after a scroll.
    EXPECT_FALSE(dialog.VisibilityBox(2).isChecked());
    EXPECT_TRUE(dialog.Model().IsVisible(0));
    dialog.List().setFocus();
    QTest::keyClick(&dialog.List(), Qt::Key_End);
    // End shows the last eight of 12 rows, so the top row is 4 and box 7 stands for row 11. Row 3
    // has scrolled out, hence box 0 is ticked again.
    EXPECT_EQ(dialog.TopRow(), 4);
    EXPECT_TRUE(dialog.VisibilityBox(7).isVisible());
    EXPECT_TRUE(dialog.VisibilityBox(0).isChecked()) << "row 4 stays";
    QTest::keyClick(&dialog.List(), Qt::Key_Home);
    EXPECT_EQ(dialog.TopRow(), 0);
    EXPECT_TRUE(dialog.VisibilityBox(0).isChecked());
    // Back at the top, box and row numbers agree, and the part hidden by way of box 0 turns up
    // under box 3.
    EXPECT_FALSE(dialog.VisibilityBox(3).isChecked());
}

TEST(SystemManagerDialog, SuperModeLocksVisibility)
{
    auto doc = MakeStructureDoc(3, 1);
    ASSERT_NE(doc, nullptr);
    ScriptedHooks hooks;
    // The second constructor argument opens the dialog in "Super" mode. There the visibility boxes
    // and their option are locked, while part names can still be applied.
    CSystemManagerDlg dialog(*doc, true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.ModeChoice().currentText(), QStringLiteral("Super"));
    EXPECT_FALSE(dialog.VisibilityBox(0).isEnabled());
    EXPECT_FALSE(dialog.OptionBox(0).isEnabled()) << "Visibility cannot be set";
    EXPECT_FALSE(dialog.VoiceBox(0).isChecked());
    EXPECT_TRUE(dialog.OptionBox(1).isEnabled());
    // "Part names" checks "Voices" too.
    dialog.OptionBox(1).click();
    EXPECT_TRUE(dialog.OptionBox(2).isChecked());
    // The tick has to reach the model's options as well as the box, because Apply works from the
    // model.
    EXPECT_TRUE(dialog.Model().m_Options.m_bVoices);
}

namespace
{

// Puts a chord with one stem of `voice` (and its note) at the end of staff
// `staff` of the first system.
void addStem(CEMFDoc& doc, int staff, int voice)
{
    // Appends a chord, its stem and its note at the end of the staff, in that order, and leaves
    // cursor 0 on the first staff of the first system. The staff must exist.
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 0);
    SelectStave(context, 0, staff);
    for (const int kind : {OT_VRTE, OT_STEM, OT_NOTE}) {
        // The last object is looked up again on each pass, because the record made before has
        // become the last one. That puts the stem after its chord and the note after its stem.
        const int last = GetStaveHeader(context, 0)->m_nLastObject;
        if (GoToObject(context, 0, last) < 0)
            GoToObject(context, 0, last);
        std::uint8_t* bytes = NewObject(context, 0, g_VovObjTypes[kind].m_bSize, kind);
        // A fatal check in a helper ends the helper and not the test that called it. The test
        // therefore counts the stems itself before it goes on.
        ASSERT_NE(bytes, nullptr);
        if (kind == OT_VRTE)
            RecordView<ChordRecord>(bytes).m_bStems = 1;
        if (kind == OT_STEM) {
            RecordView<StemRecord>(bytes).m_bVoice = static_cast<std::uint8_t>(voice);
            RecordView<StemRecord>(bytes).m_bValue = 4;
            // The staff header keeps a count of stems per voice, which is raised here by hand so
            // that it agrees with the records.
            ++GetStaveHeader(context, 0)->m_anVoiceStems[voice];
        }
    }
    ResetCursor(context, 0);
    doc.GetScore()->SelectScorePart(0, 0);
    doc.GetScore()->SelectPage(0, 0);
    doc.GetScore()->SelectSystem(0, 0);
    doc.GetScore()->SelectStave(0, 0);
}

// The stems of `voice` in staff `staff` of the first system.
int stemsOf(CEMFDoc& doc, int staff, int voice)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    // Reading goes through cursor 3, so the position of cursor 0, which the model and the
    // navigation use, is not disturbed.
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    SelectPage(context, 3, 0);
    SelectSystem(context, 3, 0);
    int stems = 0;
    // A staff that cannot be selected counts as having no stems, so 0 does not tell an empty staff
    // from a missing one.
    if (SelectStave(context, 3, staff) != 0)
        for (std::uint8_t* record = FirstObject(context, 3); record != nullptr;
             record = NextObject(context, 3))
            if (GetObjectType(record) == OT_STEM && RecordView<StemRecord>(record).m_bVoice == voice)
                ++stems;
    ResetCursor(context, 3);
    return stems;
}

} // namespace

// A voice switched off loses its notes only when the apply took place: an
// apply whose score transaction cannot be made removes none.
TEST(SystemManagerModel, FailedApplyRemovesNoNotesOfSwitchedOffVoices)
{
    // Runs the same change twice, first with memory refused and then without. The second pass
    // shows that the notes are removed when the apply succeeds, so the first result is not due to
    // a change that had no effect.
    for (const bool failing : {true, false}) {
        auto doc = MakeStructureDoc(2, 1);
        ASSERT_NE(doc, nullptr);
        addStem(*doc, 1, 1);
        // The second staff gets a stem in voice index 1, which is switched off, and one in index
        // 0, which must survive both passes. The message below counts voices from 1.
        addStem(*doc, 1, 0);
        ASSERT_EQ(stemsOf(*doc, 1, 1), 1);
        CSystemManagerModel model(*doc);
        model.Load();
        model.SetVoiceChecked(1, 1, false);
        model.m_Options.m_bVisibility = true;
        model.m_nScope = kScopeAll;
        // The failure is set after the document and model are ready, so it strikes Apply and
        // nothing before it.
        if (failing)
            platform::SetBlockAllocFailure([](std::size_t) { return true; });
        const ApplyOutcome outcome = model.Apply();
        // Allocation is let through again before the checks; otherwise the document of the next
        // pass could not be built.
        platform::SetBlockAllocFailure({});
        EXPECT_EQ(outcome, failing ? ApplyOutcome::Failed : ApplyOutcome::Applied);
        EXPECT_EQ(stemsOf(*doc, 1, 1), failing ? 1 : 0) << (failing ? "failed" : "applied");
        EXPECT_EQ(stemsOf(*doc, 1, 0), 1) << "voice 1 stays";
    }
}

namespace
{

// The part numbers of the staves of each system of the first score part.
std::vector<std::vector<int>> systemParts(CEMFDoc& doc)
{
    // Walks pages and systems until a selection is refused, which marks the end of each list, and
    // returns one row of part numbers per system. The parts are read from each system's own staff
    // table, so a wrong number shows up even where the stave count is right.
    ScoreContext* context = doc.GetScore()->GetContext();
    std::vector<std::vector<int>> parts;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
            const SystemStaffTable* table = GetStaffTable(context, 3);
            std::vector<int> row;
            // A system without a table gives an empty row and still takes its place in the result,
            // so later systems do not shift.
            for (int n = 0; table != nullptr && n < table->m_nCount; ++n)
                row.push_back(table->m_aEntries[n].m_bPart);
            parts.push_back(row);
        }
        // The system is given up before the next page is selected, so that the inner loop starts
        // there from the page alone.
        UnselectSystem(context, 3);
    }
    ResetCursor(context, 3);
    return parts;
}

// Whether every stave of every system of the first score part starts with
// a clef.
bool everyStaveHasAStartClef(CEMFDoc& doc)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    bool all = true;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
            for (int stave = 0; SelectStave(context, 3, stave) != 0; ++stave) {
                // One stave without a start clef makes the result false for good; later staves are
                // still visited but no longer asked. A score without staves gives true.
                all = all && GetStartClef(context, 3) != 0;
                UnselectStave(context, 3);
            }
        }
        UnselectSystem(context, 3);
    }
    ResetCursor(context, 3);
    return all;
}

} // namespace

// Under "All" a part hidden everywhere leaves the master table, and the
// later parts take its number in every system; under "Score \ Part" it
// stays, without a staff.
TEST(SystemManagerModel, AllRemovesThePartsLeftWithoutAStaff)
{
    struct Case {
        int scope;
        int parts;
        std::vector<int> staves;
        std::string second;
    };
    // Part 1 is hidden in both cases. Under "All" the master drops from 3 parts to 2 and old part
    // 2 becomes 1, so the systems read 0, 1 and the second row is "Part 3". Under the score part
    // scope the master keeps 3, the systems read 0, 2 and the second row is still "Part 2".
    const Case cases[] = {{kScopeAll, 2, {0, 1}, "Part 3"}, {kScopeScorePart, 3, {0, 2}, "Part 2"}};
    for (const Case& c : cases) {
        auto doc = MakeStructureDoc(3, 2);
        ASSERT_NE(doc, nullptr);
        CSystemManagerModel model(*doc);
        model.Load();
        // The names are committed first because they tell the parts apart after the numbers have
        // moved; numbers alone could not show which part was removed.
        model.CommitName(0, "Part 1");
        model.CommitName(1, "Part 2");
        model.CommitName(2, "Part 3");
        ASSERT_TRUE(model.SetVisible(1, false));
        model.m_Options = {true, true, false, false};
        model.m_nScope = c.scope;
        ASSERT_EQ(model.Apply(), ApplyOutcome::Applied);
        EXPECT_EQ(doc->GetScore()->GetMasterStaffTable(0)->m_nCount, c.parts) << c.scope;
        // Apply refreshes the model itself, so the row count is right without another Load.
        EXPECT_EQ(model.RowCount(), c.parts) << "the rows are read again";
        EXPECT_EQ(systemParts(*doc), (std::vector<std::vector<int>>{c.staves, c.staves})) << c.scope;
        EXPECT_EQ(model.PartName(1), c.second) << c.scope;
    }
}

// A part shown again gets staves that start with the clef and signatures of
// the staff above them.
TEST(SystemManagerModel, ShownStavesStartWithTheirNeighboursSignatures)
{
    auto doc = MakeStructureDoc(3, 2);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(everyStaveHasAStartClef(*doc));
    CSystemManagerModel model(*doc);
    model.Load();
    // This scope keeps the hidden part in the master table, so row 1 is still there to be shown
    // again. Under "All" it would have been removed.
    model.m_nScope = kScopeScorePart;
    model.m_Options.m_bVisibility = true;
    ASSERT_TRUE(model.SetVisible(1, false));
    ASSERT_EQ(model.Apply(), ApplyOutcome::Applied);
    ASSERT_EQ(StaveCounts(*doc), (std::vector<int>{2, 2}));
    ASSERT_TRUE(model.SetVisible(1, true));
    model.m_Options.m_bVisibility = true;
    ASSERT_EQ(model.Apply(), ApplyOutcome::Applied);
    EXPECT_EQ(StaveCounts(*doc), (std::vector<int>{3, 3}));
    // The stave has to come back between its neighbours and not at the end, so the order of the
    // parts is checked and not just the count.
    EXPECT_EQ(systemParts(*doc), (std::vector<std::vector<int>>{{0, 1, 2}, {0, 1, 2}}));
    EXPECT_TRUE(everyStaveHasAStartClef(*doc));
}

// "Don't ask again" switches question 47 off; View > Reset Warnings turns it
// on again.
TEST(SystemManagerDialog, ResetWarningsAsksTheApplyQuestionAgain)
{
    ScriptedHooks hooks;
    const std::uint32_t flags = GetAppFlags();
    SetAppFlag(kAppFlagAskCloseDocuments, true);
    // Each run hides the first part that is left and confirms with OK, so the score loses one part
    // per run. The tests of the question differ in the hook and the flag alone.
    const auto hideAPartWithOk = [](CEMFDoc& doc) {
        CSystemManagerDlg dialog(doc, false);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.VisibilityBox(0).click();
        dialog.OptionBox(0).click();
        dialog.OkButton().click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    hooks.tickDontAsk = true;
    // Three runs each take one part away, so four parts leave one visible at the end and no run is
    // refused for want of a visible part.
    auto doc = MakeStructureDoc(4, 1);
    ASSERT_NE(doc, nullptr);
    hideAPartWithOk(*doc);
    EXPECT_EQ(hooks.asked, (std::vector<int>{47}));
    EXPECT_FALSE(TestAppFlag(kAppFlagAskCloseDocuments));
    hooks.tickDontAsk = false;
    hideAPartWithOk(*doc);
    EXPECT_EQ(hooks.asked, (std::vector<int>{47})) << "not asked while switched off";
    // The stave count falls to 2 although no second question came, so the apply goes ahead
    // silently and is not skipped.
    EXPECT_EQ(StaveCounts(*doc), (std::vector<int>{2}));
    OnResetWarnings();
    hideAPartWithOk(*doc);
    EXPECT_EQ(hooks.asked, (std::vector<int>{47, 47}));
    SetAppFlags(flags);
}

// "Add New Part..." in the name chooser: the template chosen in the
// Instrument Templates dialog binds the row's part.
TEST(SystemManagerDialog, AddNewPartBindsThePartToTheChosenTemplate)
{
    auto doc = MakeStructureDoc(2, 1);
    ASSERT_NE(doc, nullptr);
    ScriptedHooks hooks;
    CSystemManagerDlg dialog(*doc, false);
    const int templates = GetTemplateCount(dialog.Model().m_Templates);
    ASSERT_GT(templates, 1);
    // The last template is chosen, and the check above makes sure its index is not 0, so a
    // template number left at zero cannot pass for the chosen one.
    const int chosen = templates - 1;
    const std::string name(dialog.Model().m_Templates.m_aEntries[chosen].m_szName);
    // This callback takes the place of the modal dialog. It names the template through picked, and
    // true means that a choice was made.
    dialog.m_addNewPart = [&](InstrumentTemplateTable& table, std::string& picked) {
        EXPECT_EQ(GetTemplateCount(table), templates) << "the working templates are offered";
        picked = name;
        return true;
    };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(dialog.EditCell(1, 1));
    auto* chooser = qobject_cast<QComboBox*>(dialog.OpenEditorWidget());
    ASSERT_NE(chooser, nullptr);
    // Entry 0 is "Add New Part...". Setting the index from code does not send activated, which Qt
    // keeps for a choice by the user, so the signal is sent by hand.
    chooser->setCurrentIndex(0);
    emit chooser->activated(0);
    EXPECT_FALSE(dialog.Editing()) << "the choice closes the editor";
    EXPECT_EQ(dialog.Model().PartName(1), name);
    // The template is bound in two places, in the part and in each voice of its staff in the
    // master table, and the two must agree.
    EXPECT_EQ(dialog.Model().m_Master.m_aParts[1].m_nTemplate, chosen);
    for (int voice = 0; voice < kVoicesPerPart; ++voice)
        EXPECT_EQ(dialog.Model().m_Master.m_Master.m_aEntries[1].m_abVoiceTemplates[voice], chosen);
    // The binding counts as a change of part names: the option switches itself on, and that is
    // enough to open Apply.
    EXPECT_TRUE(dialog.Model().m_Options.m_bPartNames);
    EXPECT_TRUE(dialog.ApplyButton().isEnabled());
}
