// Tempo points from a stave's tempo marks and back: the time of a mark
// between anchors, tempo changes, ramps, staves that open inside a measure,
// renumbered measures and a committed curve.

#include "tempo_fixture.h"

#include "midi/playback/controller_point.h"
#include "midi/playback/tempo_walk.h"
#include "platform/memory_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A flat copy of the four things these tests compare in a point, so that a whole buffer can be
// checked against one literal list. The part bits of the flags are not in kind, so a test that
// cares about the part must look at the point itself.
struct Row {
    int measure;
    std::uint32_t dX;
    int value;
    int kind;
};

// Keeps the order of buffer.Points(), so each comparison checks the sorting of the points as well
// as their contents.
std::vector<Row> rows(const CGrCtBuffer& buffer)
{
    std::vector<Row> out;
    for (const ControllerPoint& point : buffer.Points())
        out.push_back({point.nMeasure, point.dX, point.nValue, PointKind(point)});
    return out;
}

// Needed for comparing two vectors of Row. It sits in the same unnamed namespace as Row because
// the vector's comparison finds it by argument-dependent lookup.
bool operator==(const Row& a, const Row& b)
{
    return a.measure == b.measure && a.dX == b.dX && a.value == b.value && a.kind == b.kind;
}

// GoogleTest finds this overload through Row's namespace and prints readable rows when a
// comparison fails, in place of raw bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{" << row.measure << ", " << row.dX << ", " << row.value << ", " << row.kind << "}";
}

} // namespace

TEST(TempoPoints, AMarkBetweenTwoChordsTakesTheTimeBetweenThem)
{
    TestScore score;
    TestTempoScore host(score);
    TempoStave stave(score);
    stave.Barline(0, 1, kWholeNote);
    stave.Chord(100, 0);  // anchor x 106
    // The mark lies at (156 - 106) / (206 - 106) = 0.5 of the way between the anchors, so it gets
    // half of the 96 ticks between the chords: offset 48.
    stave.Tempo(156, 90); // halfway to the next chord
    stave.Chord(200, 96); // anchor x 206
    CGrCtTempoBuffer buffer(&host);
    EXPECT_EQ(rows(buffer), (std::vector<Row>{{1, 48, 90, kPointKindMarking}}));
}

TEST(TempoPoints, AMarkLeftOfItsBarlinesMiddleTakesTheBarlinesTime)
{
    TestScore score;
    TestTempoScore host(score);
    // The part has to be set before the buffer is built, since the constructor already derives the
    // points and stamps them with it.
    host.m_nPart = 5;
    TempoStave stave(score);
    stave.Barline(0, 1, kWholeNote);
    stave.Chord(50, 0);
    stave.Barline(300, 2, kWholeNote); // anchor x 301
    // At x 299 the mark is still 2 short of the barline's anchor. It nevertheless opens measure 2
    // at offset 0 and is not given a late offset in measure 1.
    stave.Metronome(299, 72);
    stave.Chord(400, 96);
    CGrCtTempoBuffer buffer(&host);
    ASSERT_EQ(rows(buffer), (std::vector<Row>{{2, 0, 72, kPointKindMarking}}));
    EXPECT_EQ(PointPart(buffer.Points()[0]), 5) << "the part of the stave's staff-table row";
}

TEST(TempoPoints, TempoChangesAreClampedTo20Through400)
{
    TestScore score;
    TestTempoScore host(score);
    TempoStave stave(score);
    stave.Barline(0, 1, kWholeNote);
    // Both marks stand exactly on their barline's anchor, x 0 + 1 and 300 + 1, so their offsets
    // are 0 and only the clamping of the values is under test: 500 becomes 400 and 10 becomes 20.
    stave.Tempo(1, 500);
    stave.Chord(100, 0);
    stave.Barline(300, 2, kWholeNote);
    stave.Tempo(301, 10);
    stave.Chord(400, 0);
    CGrCtTempoBuffer buffer(&host);
    EXPECT_EQ(rows(buffer), (std::vector<Row>{{1, 0, 400, kPointKindMarking},
                                              {2, 0, 20, kPointKindMarking}}));
}

TEST(TempoPoints, RampsMakeTenPointsThenReturnToTheTempoBeforeThem)
{
    struct RampCase {
        const char* name;
        bool accelerando;
        int tempo;
        int endPercent;
        std::vector<int> values;
    };
    // The accelerando moves by ninths of the way and rounds: 60 + 60 / 9 = 66.7 gives 67, and the
    // tenth point is the full 120. The ritardando's tenth point is 61, one above half of 120.
    const RampCase cases[] = {
        {"ritardando from 120 to 50%", false, 120, 50, {120, 114, 108, 101, 94, 88, 81, 74, 68, 61}},
        {"accelerando from 60 to 200%", true, 60, 200, {60, 67, 73, 80, 87, 93, 100, 107, 113, 120}},
    };
    // A measure of 16 quarters, 1536 ticks, from offset 0 to the next barline.
    constexpr std::uint32_t kLongMeasure = 16 * kWholeNote / 4;
    for (const RampCase& row : cases) {
        SCOPED_TRACE(row.name);
        TestScore score;
        // No mark precedes the ramp in the stave, so the context's tempo is the one the ramp
        // starts from and returns to. It is set before the buffer is built because the points are
        // derived there.
        score.context->m_nTempo = static_cast<std::int16_t>(row.tempo);
        TestTempoScore host(score);
        TempoStave stave(score);
        stave.Barline(0, 1, kLongMeasure);
        // The ramp runs from x 1 to x 501, the anchors of the two barlines, so it covers the whole
        // long measure. A tenth of 1536 ticks, cut to a whole number, gives the step of 153 used
        // below.
        stave.Ramp(row.accelerando, 1, 501, 7, 100, row.endPercent);
        stave.Barline(500, 2, kWholeNote);
        CGrCtTempoBuffer buffer(&host);
        std::vector<Row> expected;
        for (int j = 0; j < 10; ++j)
            expected.push_back({1, static_cast<std::uint32_t>(153 * j), row.values[j], kPointKindRamp});
        // The point after the ramp is of the marking kind, not the ramp kind, and falls on the
        // start of the next measure.
        expected.push_back({2, 0, row.tempo, kPointKindMarking});
        EXPECT_EQ(rows(buffer), expected);
    }
}

TEST(TempoPoints, AStaveOpeningInsideAMeasureStartsOneMeasureEarlier)
{
    TestScore score;
    TestTempoScore host(score);
    TempoStave stave(score);
    // The chord comes before any barline, so its measure has no number of its own. The first
    // barline is numbered 5, which makes this measure 4, and the mark after the chord takes the
    // chord's offset of 200.
    stave.Chord(10, 200);
    stave.Tempo(20, 100);
    stave.Barline(300, 5, kWholeNote);
    stave.Tempo(302, 80);
    stave.Chord(400, 0);
    CGrCtTempoBuffer buffer(&host);
    EXPECT_EQ(rows(buffer), (std::vector<Row>{{4, 200, 100, kPointKindMarking},
                                              {5, 0, 80, kPointKindMarking}}));
    int first = 0;
    int last = 0;
    // Starts as true so that the check for false below proves that the call wrote the flag.
    bool ramp = true;
    GetStaveMeasureRange(stave.Block(), &first, &last, &ramp);
    EXPECT_EQ(first, 4);
    // The end of the range is exclusive: measure 5 is the last one in the stave, and 6 is one past
    // it.
    EXPECT_EQ(last, 6);
    EXPECT_FALSE(ramp);
}

TEST(TempoPoints, RebuildingAStaveReplacesOnlyItsOwnDerivedPoints)
{
    TestScore score;
    TestTempoScore host(score);
    TempoStave stave(score);
    stave.Barline(0, 1, kWholeNote);
    stave.Tempo(1, 100);
    stave.Chord(100, 0);
    stave.Barline(300, 2, kWholeNote);
    stave.Chord(400, 0);
    CGrCtTempoBuffer buffer(&host);
    // A user point inside the stave's own measures. The rebuild may replace only points derived
    // from marks, so this one has to survive.
    buffer.SetPoint(1, 96, 66);
    // This point is of the derived kind but carries part 3 in its flags. It shows that a rebuild
    // goes by part as well as by kind.
    buffer.InsertPoint(TempoPoint(1, 192, 55, kPointKindMarking | 3 << kPointPartShift), false);
    ASSERT_EQ(GrCtRebuildStave(score.context, stave.Block(), 0, 0, 1, 3, 0), 1);
    EXPECT_EQ(rows(buffer), (std::vector<Row>{{1, 0, 100, kPointKindMarking},
                                              {1, 96, 66, kPointKindUser},
                                              {1, 192, 55, kPointKindMarking}}));
    // The walk starts from index -1, and each call moves the index on. The loop ends at the first
    // answer other than 1.
    int index = -1;
    std::uint32_t dX = 0;
    int value = 0;
    int atStart = 0;
    std::vector<int> got;
    while (GrCtNextTempoPoint(score.context, 0, 1, 3, &index, &dX, &value, &atStart) == 1)
        got.push_back(value);
    EXPECT_EQ(got, (std::vector<int>{100, 66})) << "part 3's point is not this part's";
}

TEST(TempoPoints, RenumberedMeasuresKeepTheirPointsAndGoneOnesLoseThem)
{
    TestScore score;
    TestTempoScore host(score);
    TempoStave stave(score);
    for (int n = 1; n <= 4; ++n)
        stave.Barline(100 * n, n, kWholeNote, static_cast<std::uint16_t>(100 + n));
    CGrCtTempoBuffer buffer(&host);
    buffer.SetPoint(2, 0, 60);
    buffer.SetPoint(3, 0, 70);
    buffer.SetPoint(3, 96, 75);
    buffer.SetPoint(4, 0, 80);
    buffer.IndexMeasures();
    // Renumbering takes two calls: this one with 1 while the barlines still have their old
    // numbers, and one with 0 after they have changed. Points can be moved only if both states
    // were seen.
    ASSERT_EQ(GrCtRenumberMeasures(score.context, 0, 1), 1);
    // Measure 2's barline is gone (no longer a counted measure start); 3 and
    // 4 move down one.
    std::uint8_t* stream = StaveStreamOf(stave.Block());
    // Walks the records by their own sizes up to the "send" record. The test for size 0 matters
    // because a record of no length would keep the loop in one place for ever.
    for (int at = 0; RecordSizeOf(stream + at) != 0 && !HasTag(stream + at, "send");
         at += RecordSizeOf(stream + at)) {
        if (!HasTag(stream + at, "barl"))
            continue;
        auto& barline = RecordView<BarlineRecord>(stream + at);
        if (barline.m_nMeasure == 2)
            barline.m_nMeasure = -2;
        else if (barline.m_nMeasure > 2)
            --barline.m_nMeasure;
    }
    ASSERT_EQ(GrCtRenumberMeasures(score.context, 0, 0), 1);
    // The points of old measure 3 arrive in 2 and that of old measure 4 in 3, with offsets
    // unchanged. The point of 60 disappears with its barline instead of merging into the new
    // measure 2.
    EXPECT_EQ(rows(buffer), (std::vector<Row>{{2, 0, 70, 0}, {2, 96, 75, 0}, {3, 0, 80, 0}}));
    // A stored point takes 10 bytes, so three remaining points make 30.
    EXPECT_EQ(score.context->m_nControllerLength, 30) << "and the block holds them";
}

namespace
{

// A stave of three measures whose barlines all move up one number at each
// renumbering, the buffer told before and after.
struct RisingMeasures {
    RisingMeasures()
    {
        for (int n = 1; n <= 3; ++n)
            stave.Barline(100 * n, n, kWholeNote, static_cast<std::uint16_t>(100 + n));
    }
    void Renumber()
    {
        // A failed ASSERT returns from this function only, so the calling test would run on after
        // it. The macro also requires the function to return void.
        ASSERT_EQ(GrCtRenumberMeasures(score.context, 0, 1), 1);
        std::uint8_t* stream = StaveStreamOf(stave.Block());
        for (int at = 0; RecordSizeOf(stream + at) != 0 && !HasTag(stream + at, "send");
             at += RecordSizeOf(stream + at))
            if (HasTag(stream + at, "barl"))
                ++RecordView<BarlineRecord>(stream + at).m_nMeasure;
        ASSERT_EQ(GrCtRenumberMeasures(score.context, 0, 0), 1);
    }

    // The score must be declared first: members are built in order of declaration, and both the
    // host and the stave are built from it.
    TestScore score;
    TestTempoScore host{score};
    TempoStave stave{score};
};

} // namespace

TEST(TempoPoints, ARenumberingWithoutPointsStoresNoneAndTheNextOneMovesNewPoints)
{
    RisingMeasures measures;
    TestScore& score = measures.score;
    CGrCtTempoBuffer buffer(&measures.host);
    measures.Renumber();
    EXPECT_TRUE(rows(buffer).empty());
    EXPECT_EQ(score.context->m_hControllerData, 0u) << "no block is made for no points";
    EXPECT_EQ(score.context->m_nControllerLength, 0);

    // The first renumbering has left the measures as 2, 3 and 4, so this point belongs to the
    // second barline. The next renumbering makes that barline 4 and must take the point along.
    buffer.SetPoint(3, 0, 70);
    buffer.IndexMeasures();
    measures.Renumber();
    EXPECT_EQ(rows(buffer), (std::vector<Row>{{4, 0, 70, 0}}));
    EXPECT_EQ(score.context->m_nControllerLength, 10) << "and the block holds it";
}

// An Undo to an earlier version of the score brings back that version's
// block of points behind the buffer's back: a renumbering then must move the
// points the block holds, not pack the buffer's old (here: no) points over
// them.
TEST(TempoPoints, ARenumberingMovesThePointsOfTheBlockTheScoreHoldsNow)
{
    RisingMeasures measures;
    ScoreContext* context = measures.score.context;
    CGrCtTempoBuffer buffer(&measures.host);
    // The buffer has to be empty at this stage, before the block is placed in the context, or the
    // test would not show which of the two sources the renumbering used.
    ASSERT_TRUE(buffer.Points().empty());

    ControllerPoint stored;
    stored.nMeasure = 2;
    stored.dX = 96;
    stored.nValue = 70;
    const platform::HBLOCK block = platform::BlockAlloc(kControllerPointSize);
    ASSERT_NE(block, 0u);
    auto* bytes = static_cast<std::uint8_t*>(platform::BlockLock(block));
    StorePoint(bytes, stored);
    // Handle, locked pointer and length in bytes are set together, because they describe the same
    // block. The buffer is told nothing of the change.
    context->m_hControllerData = block;
    context->m_pControllerData = bytes;
    context->m_nControllerLength = kControllerPointSize;

    measures.Renumber();
    EXPECT_EQ(rows(buffer), (std::vector<Row>{{3, 96, 70, 0}}));
    ASSERT_NE(context->m_hControllerData, 0u) << "the stored point was thrown away";
    ASSERT_EQ(context->m_nControllerLength, kControllerPointSize);
    // Read through the context's current pointer, not the local one, since the renumbering may
    // have put another block in place. This checks the stored bytes and not only the buffer's
    // list.
    const ControllerPoint kept = LoadPoint(context->m_pControllerData);
    EXPECT_EQ(kept.nMeasure, 3);
    EXPECT_EQ(kept.dX, 96u);
    EXPECT_EQ(kept.nValue, 70);
}

TEST(TempoPoints, ACommittedCurveBecomesUserPointsOfTheStave)
{
    TestScore score;
    TestTempoScore host(score);
    TempoStave stave(score);
    stave.Barline(0, 1, kWholeNote);
    stave.Tempo(20, 100);
    stave.Chord(100, 0);  // anchor x 106
    stave.Chord(200, 96); // anchor x 206
    stave.Barline(300, 2, kWholeNote);
    stave.Chord(400, 0);
    CGrCtTempoBuffer buffer(&host);
    buffer.SetPoint(2, 48, 90);
    buffer.SetPoint(5, 0, 50); // beyond the stave
    buffer.BindStaveOnCursor(stave.Block(), 0, 0);
    ASSERT_EQ(buffer.m_nFirstBarLn, 1);
    ASSERT_EQ(buffer.m_nLastBarLn, 3);

    CGrCtCurve derivedOnly;
    // A curve holding nothing but a derived point has no user point to store. Applying it
    // therefore removes the point at measure 2 and adds nothing, while the one in measure 5 lies
    // outside the bound range 1 to 3 and stays.
    derivedOnly.AddPoint(20, 100, kPointKindMarking);
    buffer.ApplyCurve(derivedOnly);
    EXPECT_EQ(rows(buffer), (std::vector<Row>{{5, 0, 50, 0}})) << "every point of the stave goes";
    EXPECT_EQ(buffer.m_lpStave, nullptr) << "and the stave is unbound";

    // The previous ApplyCurve unbound the stave, so it must be bound again before another curve
    // can be applied to it.
    buffer.BindStaveOnCursor(stave.Block(), 0, 0);
    CGrCtCurve drawn;
    // Here x is turned back into time: 156 is halfway between anchors 106 and 206, which gives
    // offset 48 in measure 1.
    drawn.AddPoint(156, 70, kPointKindUser | kPointEdited);
    buffer.ApplyCurve(drawn);
    EXPECT_EQ(rows(buffer), (std::vector<Row>{{1, 48, 70, 0}, {5, 0, 50, 0}}));
    EXPECT_EQ(buffer.Points()[0].bFlags, 0) << "the edited bit is cleared";
    EXPECT_EQ(score.context->m_nControllerLength, 20);
}

TEST(TempoPoints, TheBoundStavesCurveShowsItsPointsAtTheirMarks)
{
    TestScore score;
    TestTempoScore host(score);
    TempoStave stave(score);
    stave.Barline(0, 1, kWholeNote);
    stave.Tempo(20, 100);
    stave.Chord(100, 0);  // anchor x 106
    stave.Chord(200, 96); // anchor x 206
    stave.Barline(300, 2, kWholeNote);
    CGrCtTempoBuffer buffer(&host);
    buffer.SetPoint(1, 48, 70);
    buffer.BindStaveOnCursor(stave.Block(), 0, 0);
    ASSERT_NE(buffer.m_pCurve, nullptr);
    std::vector<std::pair<double, int>> shown;
    for (const GraphPoint& point : buffer.m_pCurve->Points())
        shown.emplace_back(point.x, point.value);
    // The derived point is shown at the x of its own mark, 20. The user point has no mark, so its
    // x comes from its time: offset 48 of 96 is halfway from 106 to 206, at 156.
    EXPECT_EQ(shown, (std::vector<std::pair<double, int>>{{20, 100}, {156, 70}}));
    EXPECT_EQ(buffer.m_pCurve->m_dXMax, 1000.0);
}

