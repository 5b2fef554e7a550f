// Insert and remove staff, insert system and remove score part through the
// document's router, checked in the store: the part numbers every system
// shows, the master table's parts, the signatures a new staff starts with.

#include "score_document_fixture.h"
#include "dialogs/new_doc_dialog.h"
#include "editops/key_signatures.h"
#include "editops/selection_marks.h"
#include "editops/signature_zone.h"
#include "support/scripted_message_box.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"
#include "vovdoc/commands/leading_signatures.h"
#include "vovdoc/commands/structure_commands.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Parts = std::vector<int>;

constexpr int kInsertStaffAbove = 32917;
constexpr int kInsertStaffBelow = 32919;
constexpr int kRemoveStaff = 32921;
constexpr int kInsertSystemAbove = 32827;
constexpr int kInsertSystemBelow = 32830;
constexpr int kRemoveScorePart = 32831;

Parts partsOf(const SystemStaffTable& table)
{
    Parts parts;
    for (int i = 0; i < table.m_nCount; ++i)
        parts.push_back(table.m_aEntries[i].m_bPart);
    return parts;
}

// The parts every system of score part 0 shows, page by page.
std::vector<Parts> systemParts(CScore& score)
{
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    std::vector<Parts> systems;
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
            systems.push_back(partsOf(*GetLevelStaffTable(context, 3)));
            EXPECT_EQ(GetStaveCount(context, 3), static_cast<int>(systems.back().size()))
                << "the staves follow the table";
        }
        UnselectSystem(context, 3);
    }
    return systems;
}

// The staff id of every stave, system by system: the track of the score's
// MIDI image each one plays into.
std::vector<Parts> systemStaffIds(CScore& score)
{
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    std::vector<Parts> systems;
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
            Parts ids;
            for (int stave = 0; SelectStave(context, 3, stave) != 0; ++stave)
                ids.push_back(GetCurrentStaffId(context, 3));
            UnselectStave(context, 3);
            systems.push_back(ids);
        }
        UnselectSystem(context, 3);
    }
    return systems;
}

int masterParts(CScore& score)
{
    return score.GetMasterStaffTable(0)->m_nCount;
}

// Cursor 0 on a staff of a system, counted over the score.
void selectStaff(ScoreContext* context, int system, int staff)
{
    ASSERT_EQ(GoToSystemNumber(context, system), 1);
    ASSERT_NE(SelectStave(context, 0, staff), 0);
}

} // namespace

// The part numbers of a new staff: a free number between its neighbours'
// takes that part's master entry and changes nothing else; with none free a
// new part is made and every system renumbered so that no staff changes
// its part.
TEST(ScoreDocumentStaff, InsertStaffGivesTheNewStaffAPartBetweenItsNeighbours)
{
    struct Step {
        int command;
        int system;
        int staff;
    };
    struct Row {
        const char* name;
        std::vector<Step> before; // steps that shape the score first
        Step step;
        std::vector<Parts> systems;
        int master;
        int newStaff; // where cursor 0 ends
    };
    const Row rows[] = {
        {"above the first staff: a new part 0, the others raised",
         {},
         {kInsertStaffAbove, 0, 0},
         {{0, 1, 2}, {1, 2}, {1, 2}},
         3,
         0},
        {"below the last staff of the last part: a new last part",
         {},
         {kInsertStaffBelow, 0, 1},
         {{0, 1, 2}, {0, 1}, {0, 1}},
         3,
         2},
        {"below the first staff: parts above 0 raised in every system",
         {},
         {kInsertStaffBelow, 1, 0},
         {{0, 2}, {0, 1, 2}, {0, 2}},
         3,
         1},
        {"below a staff whose next part is two above: the free part between",
         {{kInsertStaffBelow, 0, 1}, {kRemoveStaff, 0, 1}},
         {kInsertStaffBelow, 0, 0},
         {{0, 1, 2}, {0, 1}, {0, 1}},
         3,
         1},
        {"below the last staff when the master has later parts: the next part",
         {{kInsertStaffBelow, 0, 1}},
         {kInsertStaffBelow, 1, 1},
         {{0, 1, 2}, {0, 1, 2}, {0, 1}},
         3,
         2},
        {"below a staff with none free while the system hides a part: no staff changes its part",
         {{kInsertStaffBelow, 0, 1}, {kInsertStaffBelow, 0, 2}, {kRemoveStaff, 0, 2}},
         {kInsertStaffBelow, 0, 0},
         {{0, 1, 2, 4}, {0, 2}, {0, 2}},
         5,
         1},
        {"above a staff whose part is not 0 with part 0 hidden: part 0",
         {{kInsertStaffBelow, 0, 1}, {kRemoveStaff, 0, 0}},
         {kInsertStaffAbove, 0, 0},
         {{0, 1, 2}, {0, 1}, {0, 1}},
         3,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScoreDocumentFixture fixture;
        CScore& score = *fixture.doc.GetModel().GetScore();
        for (const Step& step : row.before) {
            selectStaff(fixture.Context(), step.system, step.staff);
            ASSERT_TRUE(fixture.Run(step.command));
        }
        fixture.doc.SetModifiedFlag(false);
        selectStaff(fixture.Context(), row.step.system, row.step.staff);
        EXPECT_TRUE(fixture.State(row.step.command).IsEnabled());
        ASSERT_TRUE(fixture.Run(row.step.command));
        EXPECT_EQ(GetStaveIndex(fixture.Context(), 0), row.newStaff) << "cursor 0 on the new staff";
        EXPECT_EQ(systemParts(score), row.systems);
        // Each staff plays into the track of its part in every system.
        EXPECT_EQ(systemStaffIds(score), row.systems);
        EXPECT_EQ(masterParts(score), row.master);
        EXPECT_TRUE(fixture.doc.IsModified());
        EXPECT_TRUE(CanUndo(fixture.doc.GetModel().GetHeader()));
    }
}

// The new staff starts with the clef of the staff it was inserted beside.
TEST(ScoreDocumentStaff, TheNewStaffStartsWithItsNeighboursClef)
{
    ScoreDocumentFixture fixture;
    selectStaff(fixture.Context(), 0, 1);
    const int clef = GetStartClef(fixture.Context(), 0);
    ASSERT_TRUE(fixture.Run(kInsertStaffBelow));
    selectStaff(fixture.Context(), 0, 2);
    EXPECT_EQ(GetStartClef(fixture.Context(), 0), clef == 0 ? 1 : clef);
}

// After the Instrument Templates dialog changed parts, their staves that
// start without a clef take the signatures of the nearest staff of a done
// part above them, else below them; an unchanged staff without signatures
// ends a walk.
TEST(ScoreDocumentStaff, TemplateClefsCopyTheSignaturesOfDoneParts)
{
    struct Row {
        const char* name;
        int source;                   // the staff given a clef and key
        std::vector<int> done;        // parts done before
        std::vector<int> changed;     // parts the dialog changed
        std::vector<int> keys;        // key signatures each staff starts with after
        std::vector<bool> doneAfter;  // parts done after
    };
    const Row rows[] = {
        {"down from the first staff", 0, {0}, {1, 2}, {1, 1, 1}, {true, true, true}},
        {"up from the last staff", 2, {2}, {0, 1}, {1, 1, 1}, {true, true, true}},
        {"an unchanged staff between ends the walk", 0, {0}, {2}, {1, 0, 0}, {true, false, false}},
        {"nothing changed", 0, {0}, {}, {1, 0, 0}, {true, false, false}},
    };
    // The key signatures in the signature zone of a staff of system 0.
    const auto keysOf = [](ScoreContext* context, int staff) {
        selectStaff(context, 0, staff);
        if (GetStartClef(context, 0) == 0)
            return 0;
        int keys = 0;
        for (std::uint8_t* record = FirstObject(context, 0); record != nullptr;
             record = NextObject(context, 0))
            keys += GetObjectType(record) == OT_KYSG ? 1 : 0;
        return keys;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScoreDocumentFixture fixture(1, 3);
        CScore& score = *fixture.doc.GetModel().GetScore();
        ScoreContext* context = fixture.Context();
        for (int staff = 0; staff < 3; ++staff)
            ASSERT_EQ(keysOf(context, staff), 0) << "the staves start empty";
        selectStaff(context, 0, row.source);
        const int clef = InsertStartClef(score, 1);
        ASSERT_GE(clef, 0);
        ASSERT_GE(InsertKeySignatureAt(context, 150, kKeySharps, 2), 0);
        TemplateClefParts parts;
        for (int part : row.done)
            parts.m_abDone[static_cast<std::size_t>(part)] = true;
        for (int part : row.changed)
            parts.m_abChanged[static_cast<std::size_t>(part)] = true;
        selectStaff(context, 0, 1);
        ApplyTemplateClefs(score, parts);
        for (int staff = 0; staff < 3; ++staff) {
            EXPECT_EQ(keysOf(context, staff), row.keys[static_cast<std::size_t>(staff)]) << "staff " << staff;
            EXPECT_EQ(parts.m_abDone[static_cast<std::size_t>(staff)], row.doneAfter[static_cast<std::size_t>(staff)])
                << "part " << staff;
        }
    }
}

// Remove staff takes the staff out of its system only; with a single staff
// it is not offered and changes nothing. Undo brings the staff back.
TEST(ScoreDocumentStaff, RemoveStaffAndUndo)
{
    ScoreDocumentFixture fixture;
    CScore& score = *fixture.doc.GetModel().GetScore();
    selectStaff(fixture.Context(), 1, 0);
    ASSERT_TRUE(fixture.Run(kRemoveStaff));
    EXPECT_EQ(systemParts(score), (std::vector<Parts>{{0, 1}, {1}, {0, 1}}));
    selectStaff(fixture.Context(), 1, 0);
    EXPECT_FALSE(fixture.State(kRemoveStaff).IsEnabled()) << "a single staff stays";
    ASSERT_TRUE(fixture.Run(kRemoveStaff));
    EXPECT_EQ(systemParts(score), (std::vector<Parts>{{0, 1}, {1}, {0, 1}}));
    ASSERT_TRUE(fixture.Run(57643));
    EXPECT_EQ(systemParts(score), (std::vector<Parts>{{0, 1}, {0, 1}, {0, 1}}));
}

// A new system takes the staff table of the one it was inserted beside;
// Below brings cursor 0 back to the system it was given on, Above leaves it
// on the new system. Every staff of the new system starts with a clef.
TEST(ScoreDocumentStaff, InsertSystemCopiesItsNeighbour)
{
    struct Row {
        const char* name;
        int command;
        int system;
        int newSystem;
        int cursorSystem;
    };
    const Row rows[] = {
        {"below the first system", kInsertSystemBelow, 0, 1, 0},
        {"above the second system", kInsertSystemAbove, 1, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScoreDocumentFixture fixture;
        CScore& score = *fixture.doc.GetModel().GetScore();
        selectStaff(fixture.Context(), 0, 1);
        ASSERT_TRUE(fixture.Run(kInsertStaffBelow));
        selectStaff(fixture.Context(), row.system, 0);
        ASSERT_TRUE(fixture.Run(row.command));
        ScoreContext* context = fixture.Context();
        EXPECT_EQ(GetSystemNumber(context), row.cursorSystem);
        const std::vector<Parts> systems = systemParts(score);
        ASSERT_EQ(systems.size(), 4u);
        EXPECT_EQ(systems[static_cast<std::size_t>(row.newSystem)],
                  systems[static_cast<std::size_t>(row.system == row.newSystem ? row.system + 1
                                                                                : row.system)]);
        for (int staff = 0; staff < static_cast<int>(systems[1].size()); ++staff) {
            selectStaff(context, row.newSystem, staff);
            EXPECT_NE(GetStartClef(context, 0), 0) << "staff " << staff;
        }
        EXPECT_TRUE(fixture.doc.IsModified());
    }
}

// A system inserted into a score part whose pages name scans asks for
// Arrange Systems afterwards; without scans, or when nothing was inserted,
// it does not.
TEST(ScoreDocumentStaff, InsertSystemAsksForArrangeSystemsOnlyWithScans)
{
    struct Row {
        const char* name;
        bool scan;
        bool below;
        bool arrange;
    };
    const Row rows[] = {
        {"below, with a scan", true, true, true},
        {"above, with a scan", true, false, true},
        {"below, without", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScoreDocumentFixture fixture;
        ScoreContext* context = fixture.Context();
        if (row.scan) {
            ResetCursor(context, 3);
            SelectScorePart(context, 3, 0);
            ASSERT_NE(SelectPage(context, 3, 0), 0);
            std::strcpy(GetPageName(context, 3), "page1.tif");
            ResetCursor(context, 3);
        }
        selectStaff(context, 1, 0);
        const StructureResult result = InsertSystem(fixture.doc.GetModel(), row.below);
        EXPECT_TRUE(result.m_bChanged);
        EXPECT_EQ(result.m_bArrangeSystems, row.arrange);
        // The transaction's version is the score's now.
        context = fixture.Context();
        EXPECT_EQ(systemParts(*fixture.doc.GetModel().GetScore()).size(), 4u);
        const int inserted = row.below ? 2 : 1;
        for (int staff = 0; staff < 2; ++staff) {
            selectStaff(context, inserted, staff);
            EXPECT_NE(GetStartClef(context, 0), 0) << "staff " << staff << " of the new system";
        }
    }
}

// Remove score part asks first and goes only on Yes, and only while the
// score has another score part.
TEST(ScoreDocumentStaff, RemoveScorePartAsksAndKeepsTheLast)
{
    ScoreDocumentFixture fixture;
    ScriptedMessageBox box;
    EXPECT_FALSE(fixture.State(kRemoveScorePart).IsEnabled());
    box.Script(platform::MsgAnswer::Yes);
    ASSERT_TRUE(fixture.Run(kRemoveScorePart));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(fixture.doc.GetModel().GetScore()->GetScorePartCount(), 1);
    EXPECT_FALSE(fixture.doc.IsModified());
}

namespace
{

// The New Document dialog answered by script: OK with two staves a system
// in two systems, or Cancel.
class ScriptedNewDocDialog : public INewDocDialog
{
public:
    explicit ScriptedNewDocDialog(bool ok) : m_bOk(ok) {}
    bool DoModalNew(NewScoreSettings& record) override
    {
        m_strTitleShown = record.m_strTitle;
        if (!m_bOk)
            return false;
        record = PageSettings(kSystemTypeSolo, 2, 2);
        record.m_strPartName = "Second";
        return true;
    }
    std::string m_strTitleShown;

private:
    bool m_bOk;
};

} // namespace

// A new score part comes with the dialog's staves and systems and the
// default MIDI assignment, while the score part beside it keeps its own;
// Cancel changes nothing. Remove score part then takes it away again on Yes.
TEST(ScoreDocumentStaff, InsertScorePartAndRemoveItAgain)
{
    struct Row {
        const char* name;
        bool below;
        bool ok;
        int parts;
        int oldPart; // where the first score part is afterwards
    };
    const Row rows[] = {
        {"below", true, true, 2, 0},
        {"above", false, true, 2, 1},
        {"cancelled", true, false, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScoreDocumentFixture fixture;
        CEMFDoc& model = fixture.doc.GetModel();
        std::strcpy(fixture.Context()->m_szTitle, "Sonata");
        ScorePart* first = GetScoreCursor(fixture.Context(), 0)->m_pScorePart;
        ASSERT_NE(first, nullptr);
        first->m_aMidi[0][0].m_bChannel = 7; // a channel of its own
        ScriptedNewDocDialog dialog(row.ok);
        EXPECT_EQ(InsertScorePart(model, row.below, dialog).m_bChanged, row.ok);
        EXPECT_EQ(dialog.m_strTitleShown, "Sonata");
        CScore& score = *model.GetScore();
        ASSERT_EQ(score.GetScorePartCount(), row.parts);
        ScoreContext* context = fixture.Context();
        ResetCursor(context, 3);
        ASSERT_NE(SelectScorePart(context, 3, row.oldPart), 0);
        EXPECT_EQ(GetScoreCursor(context, 3)->m_pScorePart->m_aMidi[0][0].m_bChannel, 7)
            << "the neighbour's MIDI is kept";
        if (!row.ok)
            continue;
        const int added = row.below ? 1 : 0;
        ASSERT_NE(SelectScorePart(context, 3, added), 0);
        EXPECT_STREQ(GetScoreCursor(context, 3)->m_pScorePart->m_szName, "Second");
        EXPECT_NE(GetScoreCursor(context, 3)->m_pScorePart->m_aMidi[0][0].m_bChannel, 7);
        EXPECT_EQ(GetScorePartIndex(context, 0), added) << "cursor 0 on the new score part";
        // The version before the insertion keeps the neighbour's MIDI too.
        ASSERT_TRUE(fixture.Run(57643));
        ASSERT_EQ(score.GetScorePartCount(), 1);
        context = fixture.Context();
        ResetCursor(context, 3);
        ASSERT_NE(SelectScorePart(context, 3, 0), 0);
        EXPECT_EQ(GetScoreCursor(context, 3)->m_pScorePart->m_aMidi[0][0].m_bChannel, 7);
        ASSERT_TRUE(fixture.Run(57644));
        ASSERT_EQ(score.GetScorePartCount(), 2);
        EXPECT_TRUE(fixture.State(kRemoveScorePart).IsEnabled());
        ScriptedMessageBox box;
        box.Script(platform::MsgAnswer::No);
        box.Script(platform::MsgAnswer::Yes);
        ASSERT_TRUE(fixture.Run(kRemoveScorePart));
        EXPECT_EQ(score.GetScorePartCount(), 2) << "No keeps it";
        ASSERT_TRUE(fixture.Run(kRemoveScorePart));
        EXPECT_EQ(score.GetScorePartCount(), 1);
    }
}

// Staves inserted one after another until the system no longer fits a
// page: the layout asks message 119, Cancel refuses it, and the refused
// insertion leaves the score as it was (no staff more, the same undo
// state) and runs none of its after-steps (cursor 0 stays on its staff).
TEST(ScoreDocumentStaff, ARefusedLayoutLeavesTheScoreAndRunsNoAfterStep)
{
    ScoreDocumentFixture fixture(1);
    ScriptedMessageBox box;
    for (int i = 0; i < 8; ++i)
        box.Script(platform::MsgAnswer::Cancel);
    CScore& score = *fixture.doc.GetModel().GetScore();
    bool refused = false;
    for (int attempt = 0; attempt < kMaxStaves - 2 && !refused; ++attempt) {
        selectStaff(fixture.Context(), 0, 0);
        const std::vector<Parts> before = systemParts(score);
        const int undoBefore = CanUndo(fixture.doc.GetModel().GetHeader());
        ASSERT_TRUE(fixture.Run(kInsertStaffBelow));
        if (box.Calls().empty())
            continue;
        refused = true;
        EXPECT_EQ(box.Calls().front().textId, 119);
        EXPECT_EQ(fixture.doc.GetModel().m_bTransactionFailed, 1);
        EXPECT_EQ(systemParts(score), before);
        EXPECT_EQ(CanUndo(fixture.doc.GetModel().GetHeader()), undoBefore);
        EXPECT_EQ(GetStaveIndex(fixture.Context(), 0), 0) << "cursor 0 moved to a staff never made";
    }
    EXPECT_TRUE(refused) << "the system always fitted its page";
}
