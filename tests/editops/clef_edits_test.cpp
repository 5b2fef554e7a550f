// Clefs inserted, changed and deleted under a point, with the refresh of the
// staff's MIDI up to its next clef across systems.

#include "editops/clef_edits.h"
#include "editops/system_fixture.h"
#include "support/recording_midi_link.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// The clef codes of stave i, in order.
std::vector<int> Clefs(SystemOfStaves& s, int stave)
{
    std::vector<int> codes;
    // Byte 16 of a clef record holds its code.
    for (int offset : s.Offsets(stave, OT_CLEF))
        codes.push_back(s.At(offset)[16]);
    return codes;
}

} // namespace

TEST(ClefEdits, InsertionsAcceptedOrRefused)
{
    // Every stave opens with a treble clef at 5; a percussion clef is never
    // a clef change. The stave runs from page x 100 to 500.
    struct Row {
        const char* name;
        bool emptyZone;
        int pageX;
        int code;
        std::vector<int> clefs; // stave 0 afterwards
    };
    // A clef inserted as a change is stored with 0x80 added to its code, while one that opens the
    // zone keeps the plain code. Both edges of the stave count as inside: 500 is accepted, 501 and
    // 99 are not.
    const Row rows[] = {
        {"a bass clef as a change", false, 300, kBassClef, {1, 0x82}},
        {"percussion as a change", false, 300, kPercussionClef, {1}},
        {"percussion as the zone's first clef", true, 103, kPercussionClef, {kPercussionClef}},
        {"at the stave's right edge", false, 500, kBassClef, {1, 0x82}},
        {"one unit beyond it", false, 501, kBassClef, {1}},
        {"one unit left of the stave", false, 99, kBassClef, {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemOfStaves s;
        RecordingMidiLink link;
        // Removing the opening clef makes the inserted one the first of its zone. The cursor must
        // stand on that clef first, since the deletion takes its 18 bytes from the current object.
        if (row.emptyZone) {
            s.Select(0);
            GoToObject(s.context(), 0, s.Offsets(0, OT_CLEF)[0]);
            DeleteObjectSpace(s.context(), 0, 18);
        }
        s.Select(0);
        const int result =
            InsertClefAt(s.context(), {static_cast<std::int16_t>(row.pageX), 220}, row.code);
        EXPECT_EQ(Clefs(s, 0), row.clefs);
        // Success leaves one clef in the emptied zone and two elsewhere, so the clef count tells
        // whether the result must be an offset or negative.
        EXPECT_EQ(result >= 0, row.clefs.size() == (row.emptyZone ? 1u : 2u));
        EXPECT_EQ(link.m_aRefreshedUpTo.size(), result >= 0 ? 1u : 0u);
    }
}

TEST(ClefEdits, ARefusedChangeKeepsTheClef)
{
    SystemOfStaves s;
    ASSERT_GE(InsertClefAt(s.context(), SystemOfStaves::Point(200), kBassClef), 0);
    // Taken after the bass clef is in, so that the refused change is compared byte for byte with a
    // stave that already holds a clef change.
    const std::vector<std::uint8_t> before = s.Stream(0);
    EXPECT_EQ(SetClefAt(s.context(), SystemOfStaves::Point(200), kPercussionClef), -1);
    EXPECT_EQ(s.Stream(0), before);
    // An accepted change replaces the clef in place: there are still two codes, and the second
    // goes from 0x82 to 0x84.
    EXPECT_GE(SetClefAt(s.context(), SystemOfStaves::Point(200), 4), 0);
    EXPECT_EQ(Clefs(s, 0), (std::vector<int>{1, 0x84}));
}

TEST(ClefEdits, TheStaffIsRefreshedUpToItsNextClefInALaterSystem)
{
    TestScore score(ScoreShape{1, 1, 3, 1});
    GiveStaffTables(score, 1);
    RecordingMidiLink link;
    for (int system = 0; system < 3; ++system) {
        ASSERT_TRUE(score.SelectStave(0, 0, 0, system, 0));
        // The three systems share one page rectangle, so the point alone does not tell them apart;
        // the selected stave decides which one is edited.
        GetStaveHeader(score.context, 0)->m_rcStaff = {100, 200, 500, 240};
        auto* begin = reinterpret_cast<VovObject*>(GetObjectStream(score.context, 0));
        begin->m_rcBox = {-9, 0, -8, 40};
    }
    // Only the last system gets a further clef. The refresh therefore has to pass through the
    // middle system, which has none, and end at this record's offset in system 2.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 2, 0));
    const int later = StaveWriter(score.context, 0).Record(OT_CLEF, {5, 0, 25, 40});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int offset = InsertClefAt(score.context, {300, 220}, kBassClef);
    ASSERT_GE(offset, 0);
    ASSERT_EQ(link.m_aRefreshedUpTo.size(), 1u);
    EXPECT_EQ(link.m_aRefreshedUpTo[0].from, MakeScorePos(0, 0, 0, 0));
    EXPECT_EQ(link.m_aRefreshedUpTo[0].offset, offset);
    EXPECT_EQ(link.m_aRefreshedUpTo[0].end, MakeScorePos(0, 0, 2, 0));
    EXPECT_EQ(link.m_aRefreshedUpTo[0].endOffset, later);

    EXPECT_EQ(DeleteClefAt(score.context, {300, 220}), offset);
    ASSERT_EQ(link.m_aRefreshedUpTo.size(), 2u);
    EXPECT_EQ(link.m_aRefreshedUpTo[1].offset, -offset) << "a deleted clef's offset is negated";
    EXPECT_EQ(link.m_aRefreshedUpTo[1].end, MakeScorePos(0, 0, 2, 0));
    // One switch off and one back on is the whole record for the insertion and the deletion
    // together.
    EXPECT_EQ(link.m_aSyncSwitches, (std::vector<bool>{false, true}));
    EXPECT_EQ(DeleteClefAt(score.context, {300, 220}), -1) << "nothing left there";
}
