// Walking the members of a beam or tuplet group, and the rests and notes of
// a stave with their page points.

#include "store/records/span_records.h"
#include "store/stem_walks.h"
#include "support/stave_stream_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Two staves of one system at page y 200 and 300, x 100.
struct GroupStaves {
    TestScore score{{1, 1, 1, 2}};
    TestScoreHost host{score};

    GroupStaves()
    {
        // Counts down so that stave 0 is left selected: the stream helpers work on the selected
        // stave, and the tests write to stave 0 unless they select another first.
        for (int stave = 1; stave >= 0; --stave) {
            EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, stave));
            GetStaveHeader(score.context, 0)->m_rcStaff = {
                100, static_cast<std::int16_t>(200 + 100 * stave), 2380,
                static_cast<std::int16_t>(240 + 100 * stave)};
        }
    }
    std::uint8_t* at(int offset) { return GetObjectStream(score.context, 0) + offset; }

    // A chord at x with one up stem carrying `attachment` and notes at the
    // positions; the stem's offset.
    int chord(int x, int attachment, std::vector<NotePlan> notes)
    {
        StaveWriter writer(score.context, 0);
        StemPlan plan;
        plan.notes = std::move(notes);
        if (attachment >= 0)
            plan.attachments = {attachment};
        // Steps over the chord's own 24 bytes to its stem. The stem takes 36, so an attachment, or
        // the first note where there is none, lies at the returned offset + 36.
        return writer.Chord(x, {plan}) + 24;
    }
};

} // namespace

TEST(StemWalks, BeamWalkVisitsTheGroupsMembersInOrder)
{
    for (const bool tuplet : {false, true}) {
        SCOPED_TRACE(tuplet ? "tuplet" : "beam");
        GroupStaves s;
        const int start = tuplet ? OT_TUPL : OT_BEAM;
        const int part = tuplet ? OT_TUPL_PART : OT_BEAM_PART;
        // An ungrouped chord comes first, so taking the stave's first stem for the group's would
        // fail.
        s.chord(50, -1, {{130, 0, false}});
        const int first = s.chord(100, start, {{134, 0, false}, {128, 0, false}});
        const int second = s.chord(200, part, {{132, 0, false}});
        const int third = s.chord(300, part, {{136, 0x20, false}, {130, 0, false}});
        // A start record holds the group's id at 16 and its member count at 18; a part holds the
        // id at 8, the count at 10 and its own index at 11.
        s.at(first + 36)[16] = 77;
        s.at(first + 36)[18] = 3;
        for (const int stem : {second, third}) {
            s.at(stem + 36)[8] = 77;
            s.at(stem + 36)[10] = 3;
        }
        s.at(second + 36)[11] = 1;
        s.at(third + 36)[11] = 2;

        BeamWalk walk;
        // The beam is named by its first stem, the tuplet by the offset of its start record; both
        // must lead to the same id and members.
        walk.Init(&s.host, 0, tuplet ? 0 : first, tuplet ? first + 36 : -1);
        EXPECT_EQ(walk.m_nId, 77);
        EXPECT_EQ(walk.Next("vrte"), first);
        EXPECT_EQ(walk.m_nChord, first - 24);
        EXPECT_EQ(walk.m_nFirstPos, 134);
        EXPECT_EQ(walk.m_nLastPos, 128);
        EXPECT_EQ(walk.NextPart(), second);
        EXPECT_EQ(walk.m_nFirstPos, 132);
        EXPECT_EQ(walk.m_nLastPos, 132);
        EXPECT_EQ(walk.GetCrossStaffUp(), 0);
        EXPECT_EQ(walk.NextPart(), third);
        EXPECT_EQ(walk.m_nRecord, third + 36);
        EXPECT_EQ(walk.GetCrossStaffUp(), 0) << "stave 0 has no stave above";
        // The third chord mixes a note with 0x20 at 136 and one without at 130; the one without is
        // enough for a 1.
        EXPECT_EQ(walk.HasOwnStaffNote(), 1);
        EXPECT_EQ(walk.NextPart(), -1) << "the last member";
    }
}

TEST(StemWalks, BeamWalkStepsOverTheStreamAsTheIterationDoes)
{
    // The second member's stem claims one byte, so the stave's iteration
    // goes on byte by byte and takes a "stem" tag inside that record's body
    // for the stem before the part record; a "vrte" tag inside the first
    // stem's body lies within a record the iteration steps over whole.
    GroupStaves s;
    const int first = s.chord(100, OT_BEAM, {{134, 0, false}});
    const int second = s.chord(200, OT_BEAM_PART, {{132, 0, false}});
    s.at(first + 36)[16] = 12;
    s.at(first + 36)[18] = 2;
    s.at(second + 36)[8] = 12;
    s.at(second + 36)[10] = 2;
    s.at(second + 36)[11] = 1;
    std::memcpy(s.at(first + 21), "vrte", 4);
    const int inner = second + 20;
    s.at(second)[4] = 1;
    std::memcpy(s.at(inner), "stem", 4);
    // Sixteen bytes from second + 20 end at second + 36, so the false stem leads the iteration
    // straight back to the part record.
    s.at(inner)[4] = 16;

    BeamWalk walk;
    walk.Init(&s.host, 0, second, -1);
    EXPECT_EQ(walk.m_nRecord, second + 36);
    EXPECT_EQ(walk.Next("vrte"), first) << "from the part back to the group's start";
    EXPECT_EQ(walk.m_nChord, first - 24);
    EXPECT_EQ(walk.m_nRecord, first + 36);
    EXPECT_EQ(walk.NextPart(), inner);
    EXPECT_EQ(walk.m_nChord, second - 24);
    EXPECT_EQ(walk.m_nRecord, second + 36);
    EXPECT_EQ(GetObjectOffset(s.score.context, 0), second + 36)
        << "the cursor is left on the record found";
    EXPECT_EQ(walk.NextPart(), -1);
}

TEST(StemWalks, BeamWalkCrossStaffDistances)
{
    GroupStaves s;
    // The chord goes on the lower stave, so that its 0x20 note has a stave above: the tops at 300
    // and 200 give the distance 100, and with no third stave the distance down is 0.
    ASSERT_TRUE(s.score.SelectStave(0, 0, 0, 0, 1));
    const int stem = s.chord(100, OT_BEAM, {{150, 0x20, false}});
    s.at(stem + 36)[16] = 5;
    s.at(stem + 36)[18] = 1;
    BeamWalk walk;
    walk.Init(&s.host, 0, 0, -1);
    ASSERT_EQ(walk.Next("vrte"), stem);
    EXPECT_EQ(walk.GetCrossStaffUp(), 100);
    EXPECT_EQ(walk.GetCrossStaffDown(), 0);
    EXPECT_EQ(walk.HasOwnStaffNote(), 0);
}

TEST(StemWalks, StemWalkStepsThroughRestsAndNotes)
{
    GroupStaves s;
    StaveWriter writer(s.score.context, 0);
    StemPlan rest;
    rest.notes.clear();
    rest.direction = 0;
    // The walk gives the middle of a rest's box on the page: x (100 + 120) / 2 = 110 and y (10 +
    // 30) / 2 = 20, plus the stave's 100 and 200.
    rest.box = {100, 10, 120, 30};
    writer.Chord(100, {rest});
    const int barline = writer.Barline(150);
    // The measure is negative and the walk must still report bar 2, so the sign may not reach
    // m_nBar.
    reinterpret_cast<BarlineRecord*>(writer.At(barline))->m_nMeasure = -2;
    const int notes = s.chord(200, -1, {{136, 0, false}, {128, 0, false}});

    StemWalk walk;
    ASSERT_EQ(walk.Init(&s.host, 0, 0), 1);
    EXPECT_EQ(walk.m_nNote, -1) << "a rest first";
    EXPECT_EQ(walk.m_nX, 100 + 110);
    EXPECT_EQ(walk.m_nY, 200 + 20);
    ASSERT_EQ(walk.Advance(), 1);
    EXPECT_EQ(walk.m_nStem, notes);
    EXPECT_EQ(walk.m_nNote, notes + 36);
    EXPECT_EQ(walk.m_nNotePos, 136);
    EXPECT_EQ(walk.m_nBar, 2);
    const int highY = walk.m_nY;
    ASSERT_EQ(walk.Advance(), 1);
    EXPECT_EQ(walk.m_nNotePos, 128);
    EXPECT_GT(walk.m_nY, highY) << "a lower note lies further down the page";
    EXPECT_EQ(walk.Advance(), 0);
    EXPECT_EQ(walk.m_nStem, -1);
    EXPECT_EQ(walk.m_nBar, 2) << "the bar stays";

    StemWalk from;
    // A note takes 18 bytes, so this is the second note's own offset; the rest and the note at 136
    // are passed over.
    ASSERT_EQ(from.Init(&s.host, 0, notes + 36 + 18), 1) << "the first note at or after the offset";
    EXPECT_EQ(from.m_nNotePos, 128);
}
