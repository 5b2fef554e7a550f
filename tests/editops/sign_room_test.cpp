// Room after a sign: a clef or signature placed so that it reaches into the
// chord or barline after it pushes what follows right by the overlap.

#include "editops/sign_room.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// A stave 400 wide and 40 high at (100, 200) on its page.
struct SignStave : OneStave {
    SignStave() { stave()->m_rcStaff = {100, 200, 500, 240}; }

    SRect& Box(int offset) { return reinterpret_cast<VovObject*>(writer.At(offset))->m_rcBox; }
    std::vector<std::uint8_t> Bytes()
    {
        const std::uint8_t* stream = writer.At(0);
        return {stream, stream + stave()->m_nLastObject + 18};
    }
    // The sign made current, as the placement leaves it.
    int Room(int sign)
    {
        EXPECT_EQ(GoToObject(score.context, 0, sign), sign);
        const int moved = MakeRoomForSign(score.context);
        EXPECT_EQ(GetObjectOffset(score.context, 0), sign) << "the sign stays current";
        return moved;
    }
};

SRect Span(int left, int right)
{
    return {static_cast<std::int16_t>(left), 0, static_cast<std::int16_t>(right), 40};
}

} // namespace

TEST(MakeRoomForSign, WhatFollowsMovesByTheOverlapOrNotAtAll)
{
    struct Row {
        std::string name;
        SRect sign;
        bool chordNext; // a chord at 120, else a barline at 120
        int moved;      // how far the next record moves
    };
    const std::vector<Row> rows = {
        {"a clef reaching 10 into the chord", Span(100, 130), true, 10},
        {"a clef reaching 1 into the chord", Span(100, 121), true, 1},
        {"a clef ending where the chord starts", Span(100, 120), true, 0},
        {"a clef well clear of the chord", Span(60, 90), true, 0},
        {"a key reaching 15 into the barline", Span(95, 135), false, 15},
        {"a key ending where the barline starts", Span(95, 120), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SignStave s;
        const int sign = s.writer.Record(OT_CLEF, row.sign);
        s.writer.Record(OT_DYNS, Span(40, 50)); // not a chord or barline: passed over
        const int next = row.chordNext ? s.writer.Chord(120, {StemPlan{}}) : s.writer.Barline(120);
        const int barline = s.writer.Barline(300);
        const std::vector<std::uint8_t> before = s.Bytes();
        EXPECT_EQ(s.Room(sign), row.moved);
        if (row.moved == 0) {
            EXPECT_EQ(s.Bytes(), before) << "nothing changes";
            continue;
        }
        EXPECT_EQ(BoxEdges(s.Box(sign)), BoxEdges(row.sign)) << "the sign stays";
        EXPECT_EQ(s.Box(next).left, 120 + row.moved);
        EXPECT_EQ(s.Box(next).left, row.sign.right) << "they touch and no longer overlap";
        if (row.chordNext) {
            const int stem = next + s.writer.At(next)[4];
            EXPECT_EQ(s.Box(stem).left, 120 + row.moved) << "the stem goes with its chord";
        }
        // Farther right the move shrinks toward the stave's end.
        EXPECT_GE(s.Box(barline).left, 300);
        EXPECT_LT(s.Box(barline).left, 300 + row.moved);
    }
}

// The move is exact for every distance from the stave's end: a scale that
// came out a hair short would leave the records overlapping by one unit.
TEST(MakeRoomForSign, TheNextRecordAlwaysEndsUpWhereTheSignEnds)
{
    for (int x = 20; x < 370; x += 7) {
        // The chord is 12 wide and stays inside the stave's 400.
        for (int overlap = 1; overlap <= 20 && x + overlap + 12 <= 400; overlap += 3) {
            SCOPED_TRACE(std::to_string(x) + " by " + std::to_string(overlap));
            SignStave s;
            const int sign = s.writer.Record(OT_TMSG, Span(x - 10, x + overlap));
            const int chord = s.writer.Chord(x, {StemPlan{}});
            EXPECT_EQ(s.Room(sign), overlap);
            EXPECT_EQ(s.Box(chord).left, x + overlap);
        }
    }
}

TEST(MakeRoomForSign, RecordsBeforeTheSignAndAtTheStaveEndStay)
{
    SignStave s;
    const int first = s.writer.Chord(80, {StemPlan{}});
    const int sign = s.writer.Record(OT_CLEF, Span(100, 130));
    const int chord = s.writer.Chord(120, {StemPlan{}});
    const int last = s.writer.Barline(396);
    EXPECT_EQ(s.Room(sign), 10);
    EXPECT_EQ(s.Box(first).left, 80);
    EXPECT_EQ(s.Box(chord).left, 130);
    EXPECT_LE(s.Box(last).right, 400) << "nothing is pushed out of the stave";
}

TEST(MakeRoomForSign, AChordAtTheStaveEndGoesNoFartherThanTheStave)
{
    SignStave s;
    const int sign = s.writer.Record(OT_CLEF, Span(370, 395));
    const int chord = s.writer.Chord(380, {StemPlan{}});
    EXPECT_EQ(s.Room(sign), 15);
    EXPECT_EQ(s.Box(chord).right, 400);
}

TEST(MakeRoomForSign, ASignWithOnlyTheStaveEndAfterItChangesNothing)
{
    SignStave s;
    s.writer.Chord(50, {StemPlan{}});
    const int sign = s.writer.Record(OT_KYSG, Span(380, 420));
    const std::vector<std::uint8_t> before = s.Bytes();
    EXPECT_EQ(s.Room(sign), 0);
    EXPECT_EQ(s.Bytes(), before);
}

TEST(MakeRoomForSign, NothingBelowAStave)
{
    TestScore score;
    EXPECT_EQ(MakeRoomForSign(score.context), -1);
}
