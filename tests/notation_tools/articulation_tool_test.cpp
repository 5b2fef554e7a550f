// The articulation tool on a page of two systems of four staves: the mark
// of the checked tool on every selected stem by the clicked half, rests
// skipped, a selected system taken whole, tremolos and bows, Legato that is
// no articulation in Insert but takes the selected slurs off in Delete by
// Group, and Delete Selected Articulations that leaves ties and crescendi.
// Each pass is one undo step.

#include "edit_mode_scope.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editops/span_markings.h"
#include "editops/system_fixture.h"
#include "notation_tools/articulation_tool.h"
#include "store/records/record_view.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr int kStaccato = 16434;
constexpr int kLegato = 16436;
constexpr int kTremolo3 = 16445;
constexpr int kDownBow = 16549;
constexpr int kUpBow = 16550;
// Stem value codes.
constexpr std::uint8_t kWhole = 2;
constexpr std::uint8_t kQuarter = 4;

class ArticulationToolTest : public ::testing::Test
{
protected:
    ArticulationToolTest() : m_Score(m_System.score.header, m_System.score.context)
    {
        m_System.Select(0);
        EnableUndo(m_System.score.header, 1);
    }
    ~ArticulationToolTest() override { checkTool(m_nChecked, false); }

    void checkTool(int tool, bool on)
    {
        if (tool == 0)
            return;
        // The palette's click: the tool alone checked.
        CEditorState& editor = TheEditorState();
        editor.ClearToolChecks(true);
        if (on) {
            editor.SelectTool(tool);
            ASSERT_TRUE(editor.Tools().IsChecked(tool) && editor.Tools().IsEnabled(tool));
        }
        m_nChecked = on ? tool : 0;
    }
    // A chord at x of the stave with one stem; its stem's offset.
    int stemAt(int stave, int x, bool mark, std::uint8_t value = kQuarter, bool rest = false,
               int system = 0)
    {
        m_System.SelectIn(system, stave);
        StemPlan plan;
        plan.value = value;
        if (rest)
            plan.notes.clear();
        const int chord = m_System.Writer().Chord(x, {plan});
        const int stem = chord + 24;
        if (mark)
            m_System.At(stem)[5] |= kObjSelected;
        m_System.Select(0);
        return stem;
    }
    // A slur over the chords of the two stems (on stave 0 of the system),
    // added as the Legato tool adds it: over the marked chords.
    void slurOver(int system, int firstStem, int lastStem)
    {
        m_System.SelectIn(system, 0);
        for (int at : {firstStem, lastStem})
            m_System.At(at - 24)[5] |= kObjSelected;
        const SRect box{static_cast<std::int16_t>(SystemOfStaves::kLeft + GetObjectX(m_System.At(firstStem)) - 10),
                        205,
                        static_cast<std::int16_t>(SystemOfStaves::kLeft + GetObjectX(m_System.At(lastStem)) + 20),
                        220};
        ASSERT_GE(AddMarking(m_System.score.context, box, OT_SLUR, 0, false, false, false), 0);
        for (int at : offsetsIn(system, OT_VRTE))
            m_System.At(at)[5] &= static_cast<std::uint8_t>(~kObjSelected);
    }
    // The offsets of the records of the type on stave 0 of the system, which
    // is left selected in cursor 0.
    std::vector<int> offsetsIn(int system, int type)
    {
        m_System.SelectIn(system, 0);
        std::vector<int> offsets;
        const StaveHeader* header = GetStaveHeader(m_System.score.context, 0);
        for (int at = 0; at <= header->m_nLastObject && m_System.At(at)[4] != 0;
             at += GetObjectSize(m_System.At(at)))
            if (GetObjectType(m_System.At(at)) == type)
                offsets.push_back(at);
        return offsets;
    }
    // The bytes of stave 0 of the system.
    std::vector<std::uint8_t> firstStave(int system)
    {
        m_System.SelectIn(system, 0);
        const std::uint8_t* stream = m_System.At(0);
        return {stream, stream + GetStaveHeader(m_System.score.context, 0)->m_nUsed};
    }
    // The start and end records of the slurs of stave 0 of the system.
    std::pair<std::size_t, std::size_t> slurRecords(int system)
    {
        return {offsetsIn(system, OT_SLUR).size(), offsetsIn(system, OT_SLUR_END).size()};
    }
    StemRecord& stem(int offset, int stave = 0, int system = 0)
    {
        m_System.SelectIn(system, stave);
        return StemView(m_System.At(offset));
    }
    // A click at stave-relative (x, y) of stave 0 of system 0.
    int click(int x, int y)
    {
        m_System.Select(0);
        return ApplyArticulationAt(m_Score, {static_cast<std::int16_t>(SystemOfStaves::kLeft + x),
                                             static_cast<std::int16_t>(200 + y)});
    }

    SystemOfStaves m_System{4, 2};
    CScore m_Score;
    RecordingMidiLink m_Midi;
    int m_nChecked = 0;
};

TEST_F(ArticulationToolTest, StaccatoByTheClickedHalfOnEveryMarkedStem)
{
    struct Row {
        const char* szName;
        int nY;
        std::uint8_t bBits;
    };
    const Row rows[] = {{"upper half", 5, 0x80}, {"lower half", 25, 0xC0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        checkTool(kStaccato, true);
        EditModeScope mode(kModeInsert);
        const int clicked = stemAt(0, 100, true);
        const int other = stemAt(2, 200, true);
        const int unmarked = stemAt(0, 250, false);
        const int rest = stemAt(1, 150, true, kQuarter, true);
        const std::vector<std::uint8_t> before = m_System.Stream(2);
        EXPECT_EQ(click(105, row.nY), 1);
        EXPECT_EQ(stem(clicked).m_bArticulations & 0xC0, row.bBits);
        EXPECT_EQ(stem(other, 2).m_bArticulations & 0xC0, row.bBits) << "another stave";
        EXPECT_EQ(stem(unmarked).m_bArticulations, 0);
        EXPECT_EQ(stem(rest, 1).m_bArticulations, 0) << "rests are skipped";
        Undo(m_System.score.header, nullptr);
        EXPECT_EQ(m_System.Stream(2), before) << "one undo step";
        while (Undo(m_System.score.header, nullptr) != 0) {
        }
        // The next row starts on staves of its own.
        for (int n = 0; n < 3; ++n) {
            m_System.Select(n);
            for (int offset : m_System.Offsets(n, OT_STEM))
                m_System.At(offset)[5] &= static_cast<std::uint8_t>(~kObjSelected);
        }
        m_System.Select(0);
    }
}

TEST_F(ArticulationToolTest, ASelectedSystemIsTakenWhole)
{
    checkTool(kStaccato, true);
    EditModeScope mode(kModeInsert);
    const int marked = stemAt(0, 100, true);
    const int unmarked = stemAt(1, 100, false);
    const int inSelected = stemAt(1, 100, false, kQuarter, false, 1);
    m_System.SelectIn(1, 0);
    m_System.score.context->m_aCursors[0].m_pSystem->m_abKept[0] |= kNodeSelected;
    EXPECT_EQ(click(105, 5), 1);
    EXPECT_EQ(stem(marked).m_bArticulations, 0x80);
    EXPECT_EQ(stem(unmarked, 1).m_bArticulations, 0);
    EXPECT_EQ(stem(inSelected, 1, 1).m_bArticulations, 0x80);
}

TEST_F(ArticulationToolTest, TheSameMarkTwiceStillAnswersOne)
{
    checkTool(kStaccato, true);
    EditModeScope mode(kModeInsert);
    const int at = stemAt(0, 100, true);
    EXPECT_EQ(click(105, 5), 1);
    const std::vector<std::uint8_t> once = m_System.Stream(0);
    // The chord's layout may have moved the stem: the click goes where it
    // is now.
    const SRect box = stem(at).m_Header.m_rcBox;
    EXPECT_EQ(click((box.left + box.right) / 2, box.top + 1), 1);
    EXPECT_EQ(m_System.Stream(0), once);
    EXPECT_EQ(stem(at).m_bArticulations, 0x80);
}

TEST_F(ArticulationToolTest, TremolosAndBows)
{
    struct Row {
        const char* szName;
        int nTool;
        std::uint8_t bValue;
        std::uint8_t bFermataBowing;
        std::uint8_t bTremolo;
        std::uint8_t bExpectFermataBowing;
        std::uint8_t bExpectTremolo;
    };
    const Row rows[] = {
        {"three strokes on a quarter", kTremolo3, kQuarter, 0, 0, 0, 3},
        {"no tremolo on a whole note", kTremolo3, kWhole, 0, 0, 0, 0},
        {"down bow over up bow", kDownBow, kQuarter, 0x40, 0, 0x80, 0},
        {"up bow with both bits set", kUpBow, kQuarter, 0xC0, 0, 0xC0, 0},
    };
    int x = 60;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        checkTool(row.nTool, true);
        EditModeScope mode(kModeInsert);
        const int at = stemAt(3, x, true, row.bValue);
        stem(at, 3).m_bFermataBowing = row.bFermataBowing;
        m_System.Select(3);
        // The click on the stem of stave 3.
        const int answer = ApplyArticulationAt(
            m_Score, {static_cast<std::int16_t>(SystemOfStaves::kLeft + x + 5),
                      static_cast<std::int16_t>(200 + 3 * SystemOfStaves::kPitch + 5)});
        EXPECT_GE(answer, 0);
        EXPECT_EQ(stem(at, 3).m_bFermataBowing, row.bExpectFermataBowing);
        EXPECT_EQ(stem(at, 3).m_bTremolo & 0x07, row.bExpectTremolo);
        stem(at, 3).m_Header.m_bFlags &= static_cast<std::uint8_t>(~kObjSelected);
        checkTool(row.nTool, false);
        x += 40;
    }
}

TEST_F(ArticulationToolTest, LegatoIsNoArticulationInInsert)
{
    checkTool(kLegato, true);
    EditModeScope mode(kModeInsert);
    stemAt(0, 100, true);
    EXPECT_EQ(click(105, 5), 0);
    EXPECT_EQ(CanUndo(m_System.score.header), 0) << "the pass was rolled back";
}

TEST_F(ArticulationToolTest, LegatoInDeleteByGroupTakesEverySelectedSlurOfThePageOff)
{
    // Two slurs on the first system's top stave, one on the second system's;
    // the first and the third are selected (both their records, as a band
    // marks them), the second is not.
    // The chords are written left to right, one statement each.
    for (int system : {0, 1}) {
        const int first = stemAt(0, 60, false, kQuarter, false, system);
        const int second = stemAt(0, 120, false, kQuarter, false, system);
        slurOver(system, first, second);
    }
    const int first = stemAt(0, 220, false);
    const int second = stemAt(0, 280, false);
    slurOver(0, first, second);
    const std::vector<std::uint8_t> plain[2] = {firstStave(0), firstStave(1)};
    for (int system : {0, 1}) {
        const std::vector<int> starts = offsetsIn(system, OT_SLUR);
        const std::vector<int> ends = offsetsIn(system, OT_SLUR_END);
        m_System.At(starts.front())[5] |= kObjSelected;
        m_System.At(ends.front())[5] |= kObjSelected;
    }
    const std::vector<std::uint8_t> before[2] = {firstStave(0), firstStave(1)};
    ASSERT_NE(before[0], plain[0]);
    ASSERT_EQ(slurRecords(0), (std::pair<std::size_t, std::size_t>{2, 2}));
    ASSERT_EQ(slurRecords(1), (std::pair<std::size_t, std::size_t>{1, 1}));

    checkTool(kLegato, true);
    EditModeScope mode(kModeDeleteGroup);
    EXPECT_EQ(click(300, 5), 1);
    EXPECT_EQ(slurRecords(0), (std::pair<std::size_t, std::size_t>{1, 1})) << "the unselected slur stays";
    EXPECT_EQ(slurRecords(1), (std::pair<std::size_t, std::size_t>{0, 0})) << "the other system's";
    const std::vector<int> left = offsetsIn(0, OT_SLUR);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(m_System.At(left[0])[5] & kObjSelected, 0) << "the one left is the unselected";

    Undo(m_System.score.header, nullptr);
    EXPECT_EQ(firstStave(0), before[0]) << "one undo step";
    EXPECT_EQ(firstStave(1), before[1]);
    m_System.Select(0);
    EXPECT_EQ(click(300, 5), 1);
    checkTool(kStaccato, true);
    m_System.Select(0);
    EXPECT_EQ(click(300, 5), 0) << "Staccato in Delete by Group leaves slurs and finds no stem";
    EXPECT_EQ(slurRecords(0), (std::pair<std::size_t, std::size_t>{1, 1}));
}

TEST_F(ArticulationToolTest, DeleteByGroupTakesTheToolsMarkOff)
{
    checkTool(kStaccato, true);
    const int at = stemAt(0, 100, true);
    stem(at).m_bArticulations = 0xC0 | 0x20;
    EditModeScope mode(kModeDeleteGroup);
    EXPECT_EQ(click(105, 5), 1);
    EXPECT_EQ(stem(at).m_bArticulations, 0x20) << "only the staccato's bits";
}

TEST_F(ArticulationToolTest, DeleteSelectedArticulationsKeepsTiesAndCrescendi)
{
    const int at = stemAt(0, 100, true);
    stem(at).m_bArticulations = 0x88;
    stem(at).m_bTremolo = 2;
    m_System.Select(0);
    const int tie = m_System.Writer().Record(OT_TIEB, SystemOfStaves::Box(100, 140));
    m_System.At(tie)[5] |= kObjSelected;
    const int cresc = m_System.Writer().Record(OT_CRES, SystemOfStaves::Box(100, 140));
    m_System.At(cresc)[5] |= kObjSelected;
    m_System.Select(0);
    EXPECT_EQ(DeleteSelectedArticulations(m_Score), 1);
    EXPECT_EQ(stem(at).m_bArticulations, 0);
    EXPECT_EQ(stem(at).m_bTremolo, 0);
    EXPECT_EQ(m_System.Offsets(0, OT_TIEB).size(), 1u);
    EXPECT_EQ(m_System.Offsets(0, OT_CRES).size(), 1u);
    m_System.Select(0);
    EXPECT_EQ(DeleteSelectedArticulations(m_Score), 0) << "nothing left to clear";
}

} // namespace
