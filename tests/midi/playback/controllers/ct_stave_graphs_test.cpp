// The velocity and tempo windows over a stave: bars from the notes, notes
// from the bars, and what a commit leaves in the document's undo journal.

#include "controller_fixture.h"

#include "midi/playback/ct_buffer.h"
#include "store/records/record_view.h"
#include "store/undo_journal.h"

#include <gtest/gtest.h>

#include <vector>

namespace ct_stave_graphs_test
{
namespace
{

using controller_test::NoteVelocities;
using controller_test::SetNoteVelocities;

// One stave of a test score holding chords; stems at one x make a group.
struct StemGroup {
    int x;
    std::vector<std::vector<int>> stems; // the velocities of each stem's notes
};

struct GroupStave {
    explicit GroupStave(const std::vector<StemGroup>& groups)
    {
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        StaveHeaderOf(block())->m_rcStaff = {0, 0, 2000, 100};
        StaveWriter writer(score.context, 0);
        std::vector<int> velocities;
        for (const StemGroup& group : groups) {
            std::vector<StemPlan> stems;
            for (std::size_t s = 0; s < group.stems.size(); ++s) {
                std::vector<int> positions;
                for (std::size_t n = 0; n < group.stems[s].size(); ++n) {
                    positions.push_back(130 + 2 * static_cast<int>(n));
                    velocities.push_back(group.stems[s][n]);
                }
                stems.push_back(StemWithNotes(positions, static_cast<int>(s)));
            }
            writer.Chord(group.x, stems);
        }
        SetNoteVelocities(block(), velocities);
    }
    std::uint8_t* block() { return GetScoreCursor(score.context, 0)->m_pStave; }

    TestScore score;
};

} // namespace

TEST(VelocityWindow, BarsAreTheRoundedMeansOfTheStemGroups)
{
    struct Row {
        const char* name;
        std::vector<StemGroup> groups;
        std::vector<std::pair<int, int>> bars; // x, value
    };
    const Row rows[] = {
        {"one bar per chord", {{100, {{60, 100}}}, {400, {{33}}}}, {{100, 80}, {400, 33}}},
        {"the mean rounds half up", {{100, {{60, 61}}}}, {{100, 61}}},
        {"stems at one x share a bar", {{100, {{40}, {80, 90}}}, {300, {{10}}}},
         {{100, 70}, {300, 10}}},
        {"no stems, no bars", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GroupStave stave(row.groups);
        CGrCtVelocityWnd window(nullptr, nullptr, 0);
        EXPECT_EQ(window.Configure(stave.block()), 1);
        EXPECT_EQ(window.Curve().m_dXMax, 2000);
        std::vector<std::pair<int, int>> bars;
        for (const GraphPoint& p : window.Curve().Points())
            bars.emplace_back(static_cast<int>(p.x), p.value);
        EXPECT_EQ(bars, row.bars);
        EXPECT_FALSE(window.IsModified());
    }
}

// A bar moved shifts its group's notes by as much, keeping every note in
// 0..127 and the group's rounded mean at the bar; the second velocity byte
// moves with the first.
TEST(VelocityWindow, AppliedBarsShiftTheirGroupsWithinTheRange)
{
    struct Row {
        const char* name;
        std::vector<StemGroup> groups;
        std::vector<int> bars;
        std::vector<int> velocities;
        int changed;
    };
    const Row rows[] = {
        {"60 and 100 raised to 90", {{100, {{60, 100}}}}, {90}, {70, 110}, 2},
        {"raised to 110 the louder stops at 127", {{100, {{60, 100}}}}, {110}, {93, 127}, 2},
        {"lowered to 10 the softer stops at 0", {{100, {{20, 100}}}}, {10}, {0, 20}, 2},
        {"a single note takes the bar's value", {{100, {{77}}}}, {33}, {33}, 1},
        {"stems at one x move together", {{100, {{40}, {80}}}, {300, {{5}}}}, {70, 5},
         {50, 90, 5}, 2},
        {"a bar left as it was changes nothing", {{100, {{60, 100}}}}, {80}, {60, 100}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GroupStave stave(row.groups);
        CGrCtVelocityWnd window(nullptr, nullptr, 0);
        window.Configure(stave.block());
        ASSERT_EQ(window.Curve().Count(), static_cast<int>(row.bars.size()));
        for (std::size_t i = 0; i < row.bars.size(); ++i)
            window.Curve().Points()[i].value = row.bars[i];
        EXPECT_EQ(window.ApplyToStave(stave.block()), row.changed);
        EXPECT_EQ(NoteVelocities(stave.block(), 13), row.velocities);
        EXPECT_EQ(NoteVelocities(stave.block(), 14), row.velocities) << "the second byte follows";
    }
}

// A note clamped at a limit keeps its two bytes apart by what they were
// apart before: the second byte is what plays and what the file keeps.
TEST(VelocityWindow, AClampedNoteMovesItsSecondByteToo)
{
    GroupStave stave({{100, {{60, 100}}}});
    ForEachRecordInBlock(stave.block(), [](std::uint8_t* record) {
        if (GetObjectType(record) == OT_NOTE) {
            NoteRecord& note = NoteView(record);
            note.m_bVelocity = static_cast<std::uint8_t>(note.m_bVelocityCopy - 10);
        }
    });
    CGrCtVelocityWnd window(nullptr, nullptr, 0);
    window.Configure(stave.block());
    window.Curve().Points()[0].value = 110;
    window.ApplyToStave(stave.block());
    EXPECT_EQ(NoteVelocities(stave.block(), 13), (std::vector<int>{93, 127}));
    EXPECT_EQ(NoteVelocities(stave.block(), 14), (std::vector<int>{83, 117}));
}

} // namespace ct_stave_graphs_test
