// Note heads under a point, on staves laid out by the stem layout: a head is
// found where the layout puts it.

#include "note_layout_fixture.h"
#include "store/note_hit_test.h"
#include "store/object_stream.h"
#include "store/score_header.h"

#include <gtest/gtest.h>

namespace
{

// On a stave of height 40 (4 spaces of 10, unit 1) the black head is 12 wide
// and 10 high; a head on the middle line (132) spans y 15..25.
constexpr int kHeadWidth = 12;
constexpr int kMiddleTop = 15;

StemPlan stem(std::uint8_t direction, std::vector<NotePlan> notes, std::vector<int> attachments = {})
{
    StemPlan plan;
    plan.direction = direction;
    plan.notes = std::move(notes);
    plan.attachments = std::move(attachments);
    return plan;
}

// A stave at page (100, 200) with: chord A at x 300 (up stem, a head left of
// the stem line, tied), chord B at 400 (down stem), chord C at 600 (up stem,
// beamed) and chord D at 700 (down stem). The tie's box reaches over B's
// head, the beam's over D's.
struct ClickStave : PlacedStave {
    int a = -1, b = -1, c = -1, d = -1;
    int tie = -1, beam = -1;

    ClickStave()
    {
        a = writer.Chord(300, {stem(kStemUp, {{132, kHeadLeftOfStem, true}})});
        b = writer.Chord(400, {stem(kStemDown, {{132, kHeadRightOfStem}})});
        c = writer.Chord(600, {stem(kStemUp, {{132}}, {OT_BEAM})});
        d = writer.Chord(700, {stem(kStemDown, {{132, kHeadRightOfStem}})});
        for (const int chord : {a, b, c, d})
            LayoutChord(host, 0, chord);
        tie = a + 24 + 36 + 18;
        beam = c + 24 + 36;
        reinterpret_cast<VovObject*>(writer.At(tie))->m_rcBox = {305, 10, 410, 30};
        reinterpret_cast<VovObject*>(writer.At(beam))->m_rcBox = {600, -20, 712, 30};
    }
    int noteOf(int chord) const { return chord + 24 + 36; }
};

} // namespace

TEST(NoteHitTest, HeadsAreFoundWhereTheLayoutPutsThem)
{
    ClickStave s;
    struct Row {
        const char* name;
        int x; // stave-relative
        int y;
        int expected; // chord whose note is hit, -1 none
    };
    const Row rows[] = {
        {"upper half of a head left of an up stem", 305, kMiddleTop + 2, s.a},
        {"its last pixel inside", 300 + kHeadWidth - 1, kMiddleTop + 9, s.a},
        {"one pixel past its right edge", 300 + kHeadWidth, kMiddleTop + 2, -1},
        {"its bottom edge", 305, kMiddleTop + 10, -1},
        {"on the stem of A, off the head", 310, 0, -1},
        {"a tie's box over the next chord's head leads to that head", 405, 20, s.b},
        {"the tie between two chords", 350, 20, -1},
        {"the beam right of its first chord tests the next chord", 705, 20, s.d},
        {"... and its stem away from the head", 711, 28, -1},
        {"nothing there", 1000, 20, -1},
    };
    for (const Row& row : rows) {
        CStemCursor cursor(&s.host, 0, -1);
        const int expected = row.expected < 0 ? -1 : s.noteOf(row.expected);
        EXPECT_EQ(cursor.HitTestNoteAt(100 + row.x, 200 + row.y), expected) << row.name;
    }
}

TEST(NoteHitTest, AHitMakesTheNoteCurrentInCursorZero)
{
    ClickStave s;
    CStemCursor cursor(&s.host, 0, s.d + 24);
    ASSERT_EQ(cursor.HitTestNoteAt(100 + 405, 200 + 20), s.noteOf(s.b));
    EXPECT_EQ(cursor.GetPos(), s.d + 24) << "the cursor itself stays";
    const StaveIterSlot& slot = *GetCurrentIterSlot(s.score.context, 0);
    EXPECT_EQ(slot.m_nChord, s.b);
    EXPECT_EQ(slot.m_nStem, s.b + 24);
    EXPECT_EQ(slot.m_nNote, s.noteOf(s.b));
    EXPECT_EQ(slot.m_nObject, s.noteOf(s.b));
    EXPECT_EQ(slot.m_nPrevChord, 0);
    EXPECT_EQ(slot.m_nPrevObject, 0);
}

TEST(NoteHitTest, StaffPositionsOnlyFromAChordsOwnBox)
{
    ClickStave s;
    const CStemCursor cursor(&s.host, 0, -1);
    EXPECT_EQ(cursor.NoteStaffPositionAt(100 + 305, 200 + 17), 132);
    EXPECT_EQ(cursor.NoteStaffPositionAt(100 + 405, 200 + 20), -1) << "found through the tie";
    EXPECT_EQ(cursor.NoteStaffPositionAt(100 + 312, 200 + 17), -1);
    EXPECT_EQ(GetCurrentIterSlot(s.score.context, 0)->m_nNote, 0) << "no state changes";
}

// Two staves 100 apart; heads written in the neighbouring stave are found
// there, and not at their own staff position.
TEST(NoteHitTest, CrossStaveHeadsAreFoundInTheNeighbouringStave)
{
    TestScore score({.staves = 3});
    TestScoreHost host(score);
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, n));
        GetStaveHeader(score.context, 0)->m_rcStaff = {
            100, static_cast<std::int16_t>(200 + 100 * n), 2380,
            static_cast<std::int16_t>(240 + 100 * n)};
    }
    struct Row {
        const char* name;
        int stave;
        std::uint8_t placement;
        int pageY; // a point on the head's middle
        bool hit;
    };
    const Row rows[] = {
        {"below: found in the stave below", 0, kHeadInStaveBelow, 320, true},
        {"below: not at its own position", 0, kHeadInStaveBelow, 220, false},
        {"above: found in the stave above", 1, kHeadInStaveAbove, 220, true},
        {"above: not at its own position", 1, kHeadInStaveAbove, 320, false},
        {"below from the last stave: stays", 2, kHeadInStaveBelow, 420, true},
        {"above from the first stave: stays", 0, kHeadInStaveAbove, 220, true},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, row.stave));
        StaveWriter writer(score.context, 0);
        const int chord = writer.Chord(300 + 100 * (&row - rows), {stem(kStemDown, {{132, row.placement}})});
        LayoutChord(host, 0, chord);
        CStemCursor cursor(&host, 0, -1);
        EXPECT_EQ(cursor.HitTestNoteAt(100 + 305 + 100 * static_cast<int>(&row - rows), row.pageY),
                  row.hit ? chord + 24 + 36 : -1)
            << row.name;
    }
}

TEST(NoteHitTest, HitTestNoteReachesTheScoreThroughItsHost)
{
    ClickStave s;
    {
        HostLookupScope lookup(s.host, s.score.context);
        EXPECT_EQ(HitTestNote(s.score.context, 0, 100 + 305, 200 + 17), s.noteOf(s.a));
        EXPECT_EQ(HitTestNote(s.score.context, 0, 100 + 312, 200 + 17), -1);
        EXPECT_EQ(HitTestNote(nullptr, 0, 100 + 305, 200 + 17), -1) << "no version";
    }
    TestScoreHost other(s.score);
    HostLookupScope lookup(other, nullptr);
    EXPECT_EQ(HitTestNote(s.score.context, 0, 100 + 305, 200 + 17), -1)
        << "a version without a host";
}
