/*
 * Checks how a point is turned into a staff position, a stem or a chord, and what the lookups
 * leave in the cursor's iteration slot. That slot is the shared state: PickStemAt and
 * GetChordExtent work on the chord whose offset is in m_nChord, so the tests set it first, while
 * FindChordAtPoint and FindChordStemAt fill it in themselves. StaffPositionAt and PickStemAt take
 * points relative to the stave; the others take page points, which lie 100 to the right and 200
 * below for the first stave. The last test asks whether the measure under a point is free of a
 * rest or a repeat sign.
 */
#include "editops/chord_lookup.h"
#include "editops/chord_stepping.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>

namespace
{

// Staves of height 40 at page y 200, 300, 400, ... (x from 100); cursor 0 on
// `selected`.
struct Staves {
    // Declared before `writer`, which is constructed from its context.
    TestScore score;
    StaveWriter writer{score.context, 0};

    explicit Staves(int count = 1, int selected = 0) : score({.staves = count})
    {
        for (int n = 0; n < count; ++n) {
            EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, n));
            GetStaveHeader(score.context, 0)->m_rcStaff = {
                100, static_cast<std::int16_t>(200 + 100 * n), 2380,
                static_cast<std::int16_t>(240 + 100 * n)};
        }
        // Setting up the rectangles moved the cursor to the last stave, so the wanted one is
        // selected last.
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, selected));
    }
    // Returned by reference, so that a test can set the chord before a call and read what the call
    // left there.
    StaveIterSlot& slot() { return *GetCurrentIterSlot(score.context, 0); }
};

StemPlan stemBox(std::uint8_t direction, SRect box, std::uint8_t value = 4)
{
    StemPlan stem;
    stem.direction = direction;
    stem.box = box;
    stem.value = value;
    return stem;
}

} // namespace

// The rows fit 128 + (2 * (40 - y) + 5) / 10, with -5 in place of +5 below the bottom line. For y
// 22 that is 41 / 10 = 4, giving 132; for y 23 it is 39 / 10 = 3, giving 131; for y 45 it is -15 /
// 10 = -1, giving 127.
TEST(ChordLookup, StaffPositionsFromPoints)
{
    Staves s;
    struct Row {
        const char* name;
        int y;
        int position;
    };
    // Height 40: a step is 10 units.
    const Row rows[] = {{"5 below the bottom line", 45, 127}, {"on the bottom line", 40, 128},
                        {"on the top line", 0, 136},          {"2 below the middle line", 22, 132},
                        {"3 below the middle line", 23, 131}, {"5 above the top line", -5, 137}};
    for (const Row& row : rows)
        EXPECT_EQ(StaffPositionAt(s.score.context, 0, {0, row.y}), row.position) << row.name;
    EXPECT_EQ(StaffPositionAt(s.score.context, 3, {0, 0}), -1) << "no stave selected";
}

// The cross value goes in as the stave used last and comes out as the one chosen: 0 for the
// cursor's own stave, 16 for the one below, 32 for the one above. At page y 360, between the
// staves, it decides the result. With 16 the point is 40 above the lower stave and gives 128 + 165
// / 10 = 144; with 0 it is measured from the middle stave and gives 128 - 45 / 10 = 124.
TEST(ChordLookup, PositionsStickToTheNeighbouringStaveOffTheStaff)
{
    struct Row {
        const char* name;
        int pageY;
        std::int16_t crossIn;
        int position;
        std::int16_t crossOut;
    };
    // Cursor 0 on the middle stave (y 300..340); above it 200..240, below 400..440.
    const Row rows[] = {
        {"on the staff", 320, 16, 132, 0},
        {"in the stave above", 220, 0, 132, 32},
        {"in the stave below", 420, 0, 132, 16},
        {"between staves, sticking below", 360, 16, 128 + (2 * (40 - (360 - 400)) + 5) / 10, 16},
        {"between staves, not sticking", 360, 0, 128 + (2 * (40 - 60) - 5) / 10, 0},
    };
    for (const Row& row : rows) {
        Staves s(3, 1);
        // A copy, because the call overwrites it. The first row goes in with 16 and must come out
        // with 0: a point on the staff itself ends the sticking.
        std::int16_t cross = row.crossIn;
        EXPECT_EQ(StaffPositionWithCrossAt(s.score.context, {500, row.pageY}, cross), row.position)
            << row.name;
        EXPECT_EQ(cross, row.crossOut) << row.name;
        EXPECT_EQ(GetCursorLevel(s.score.context, kWorkCursor), SL_SCORE)
            << row.name << ": the work cursor is put back";
    }
}

// The 10 units between the two boxes are split at 35, so 34 goes to the up stem and 36 to the down
// stem. A point far from both gives 0 and not -1.
TEST(ChordLookup, PickStemAtSharesTheGapBetweenAnUpAndADownStem)
{
    struct Row {
        const char* name;
        int y;
        int stem; // 0 first, 1 second, -1 none
    };
    // The up stem's box ends at 30, the down stem's starts at 40.
    const Row rows[] = {{"4 below the first box", 34, 0},
                        {"6 below the first box", 36, 1},
                        {"inside the first box", 10, 0},
                        {"far below both bands", 200, -1}};
    for (const Row& row : rows) {
        Staves s;
        const int chord = s.writer.Chord(
            100, {stemBox(kStemUp, {100, 0, 110, 30}), stemBox(kStemDown, {100, 40, 110, 70})});
        s.slot() = StaveIterSlot{};
        s.slot().m_nChord = static_cast<std::int16_t>(chord);
        // The second stem comes after the first one's 36 bytes and its single note of 18 bytes.
        const int stems[] = {chord + 24, chord + 24 + 36 + 18};
        const int expected = row.stem < 0 ? 0 : stems[row.stem];
        EXPECT_EQ(PickStemAt(s.score.context, 0, {105, row.y}, 0), expected) << row.name;
        if (row.stem >= 0) {
            EXPECT_EQ(s.slot().m_nStem, expected) << row.name;
        }
    }
}

// The filter does not fall back to the nearest stem of the wanted value: the point must also be in
// that stem's own band. A filter of 0, as in the test before, leaves stems of value 4 eligible.
TEST(ChordLookup, AValueFilterPassesOverTheBandsOfOtherValues)
{
    Staves s;
    const int chord = s.writer.Chord(
        100, {stemBox(kStemUp, {100, 0, 110, 30}, 4), stemBox(kStemDown, {100, 40, 110, 70}, 5)});
    s.slot().m_nChord = static_cast<std::int16_t>(chord);
    EXPECT_EQ(PickStemAt(s.score.context, 0, {105, 10}, 5), 0)
        << "the first stem is a quarter, and the point is not in the second band";
    EXPECT_EQ(PickStemAt(s.score.context, 0, {105, 10}, 4), chord + 24);
}

// The page point 405, 225 is 305, 25 on the stave, which is inside both stems' boxes, 0..30 and
// 20..50; the later one wins. At 405, 205 the height is 5 and only the first box holds it.
TEST(ChordLookup, FindChordAtPointTakesTheLastStemThatHoldsThePoint)
{
    Staves s;
    s.writer.Chord(100, {stemBox(kStemUp, {100, 0, 110, 30})});
    const int chord = s.writer.Chord(
        300, {stemBox(kStemUp, {300, 0, 310, 30}), stemBox(kStemDown, {300, 20, 310, 50})});
    const int second = chord + 24 + 36 + 18;
    EXPECT_EQ(FindChordAtPoint(s.score.context, 0, {405, 225}), second);
    EXPECT_EQ(s.slot().m_nChord, chord);
    EXPECT_EQ(s.slot().m_nStem, second);
    EXPECT_EQ(FindChordAtPoint(s.score.context, 0, {405, 205}), chord + 24);
    EXPECT_EQ(FindChordAtPoint(s.score.context, 0, {305, 205}), -1) << "x between the chords";
}

// Page x 405 is 305 on the stave, in the chord after the barline; 205 is 105, in the chord before
// it. Both a point too far below and one right of the staff's end at 2380 give -1.
TEST(ChordLookup, FindChordStemAtTakesTheChordUnderThePointThenItsStem)
{
    Staves s;
    const int before = s.writer.Chord(100, {stemBox(kStemUp, {100, 0, 110, 30})});
    s.writer.Barline(150);
    const int chord = s.writer.Chord(300, {stemBox(kStemUp, {300, 0, 310, 30})});
    EXPECT_EQ(FindChordStemAt(s.score.context, {405, 210}, 0), chord + 24);
    EXPECT_EQ(s.slot().m_nChord, chord);
    EXPECT_EQ(FindChordStemAt(s.score.context, {205, 210}, 0), before + 24);
    EXPECT_EQ(FindChordStemAt(s.score.context, {405, 700}, 0), -1) << "far below the chord";
    EXPECT_EQ(FindChordStemAt(s.score.context, {3000, 210}, 0), -1) << "outside the system";
}

// The usual side is left for an up stem and right for a down stem. A head on the other side widens
// the extent from 110 by one column to 120. Without a direction no side counts as unusual.
TEST(ChordLookup, GetChordExtentAddsAColumnForEveryHeadOnTheUnusualSide)
{
    struct Row {
        const char* name;
        std::uint8_t direction;
        std::uint8_t placement;
        int right;
    };
    // The stem's box is 10 wide: a column of 10, as half of it is below (40 + 2) / 4.
    const Row rows[] = {{"up stem, head on the left", kStemUp, 0x40, 110},
                        {"up stem, head on the right", kStemUp, 0x80, 120},
                        {"down stem, head on the left", kStemDown, 0x40, 120},
                        {"no direction", 0, 0x40, 110}};
    for (const Row& row : rows) {
        Staves s;
        StemPlan stem = stemBox(row.direction, {100, 0, 110, 30});
        stem.notes = {{130, row.placement, false}, {128, 0, false}};
        const int chord = s.writer.Chord(100, {stem});
        s.slot().m_nChord = static_cast<std::int16_t>(chord);
        // Starting values unlike any result: a top that is still 2 shows that the call sets the
        // horizontal edges and leaves the top alone.
        LRect rect{1, 2, 3, 4};
        EXPECT_EQ(GetChordExtent(s.score.context, rect), 1) << row.name;
        EXPECT_EQ(rect.left, 100) << row.name;
        EXPECT_EQ(rect.right, row.right) << row.name;
        EXPECT_EQ(rect.top, 2) << row.name;
    }
    Staves s;
    // Offset 0 stands for no chord. The call then returns -1 and leaves the rectangle as it was.
    s.slot().m_nChord = 0;
    LRect rect{1, 2, 3, 4};
    EXPECT_EQ(GetChordExtent(s.score.context, rect), -1);
    EXPECT_EQ(rect.left, 1);
}

// On the stave, barlines at 200, 400 and 600 put the rest at 300 in one measure, the repeat sign
// at 500 in the next and a plain chord at 700 in the last. The results read as "none here": 1 when
// the measure is free, -1 when it is not. Page x 650 is 550 on the stave, past the sign but still
// in its measure, while 750 is 650 and already beyond the barline.
TEST(ChordLookup, MeasureRestsAndRepeatSignsUnderAPoint)
{
    Staves s;
    StemPlan rest;
    rest.notes.clear();
    rest.value = 0x81;
    rest.box = {300, 0, 310, 30};
    s.writer.Barline(200);
    s.writer.Chord(300, {rest});
    s.writer.Barline(400);
    const int repeat = s.writer.Record(OT_REPE, {500, 0, 510, 40});
    s.writer.At(repeat)[16] = 10;
    s.writer.Barline(600);
    s.writer.Chord(700, {StemPlan{}});

    EXPECT_EQ(CheckNoMeasureRestAt(s.score.context, {390, 210}), -1) << "at the measure rest";
    EXPECT_EQ(CheckNoMeasureRestAt(s.score.context, {790, 210}), 1);
    EXPECT_EQ(CheckNoMeasureRepeatAt(s.score.context, {650, 210}), -1)
        << "the measure of the repeat sign";
    EXPECT_EQ(CheckNoMeasureRepeatAt(s.score.context, {750, 210}), 1) << "the measure after it";
    EXPECT_EQ(CheckNoMeasureRepeatAt(s.score.context, {450, 210}), 1) << "the measure before it";
}
