// The span marks of a row: a tie chain marks the note each of its records
// follows, a slur the chords inside its span with their stems, and clearing
// them gives back the area they covered. The span limits of long curves are
// checked against a double-precision oracle.

#include "layout/span_limits.h"
#include "layout/span_marks.h"
#include "layout/stave_records.h"
#include "support/stave_stream_fixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

bool marked(StaveWriter& writer, int offset)
{
    return (writer.At(offset)[5] & kObjSelected) != 0;
}

// Two chords at 300 and 700 joined by a tie: chord, stem, note, "tieb";
// chord, stem, note, "tie-".
struct TiedPair : PlacedStave {
    int firstNote = 0;
    int secondNote = 0;
    int start = 0;
    int end = 0;

    TiedPair()
    {
        const int first = writer.Chord(300, {StemPlan{}});
        firstNote = first + 24 + 36;
        start = writer.Record(OT_TIEB, {305, 0, 705, 20});
        const int second = writer.Chord(700, {StemPlan{}});
        secondNote = second + 24 + 36;
        end = writer.Record(OT_TIE_END, {305, 0, 705, 20});
        WriteInt16(writer.At(start), 16, 5);
        WriteInt16(writer.At(end), 16, 5);
    }
};

TEST(MarkObjectSpan, ATieMarksTheNotesItsRecordsFollow)
{
    struct Row {
        const char* name;
        bool fromEnd;
        int expected;
        bool first;
        bool second;
        LRect area; // page coordinates: the stave lies at (100, 200)
    };
    const Row rows[] = {
        {"from the tie's start", false, 3, true, true, {400, 200, 812, 240}},
        {"from the tie's end", true, 2, false, true, {800, 200, 812, 240}},
    };
    for (const Row& row : rows) {
        TiedPair s;
        int count = -1;
        LRect area{};
        EXPECT_EQ(MarkObjectSpan(s.host, 0, row.fromEnd ? s.end : s.start, &area, count),
                  row.expected)
            << row.name;
        EXPECT_EQ(count, row.expected - 1) << row.name;
        EXPECT_EQ(marked(s.writer, s.firstNote), row.first) << row.name;
        EXPECT_EQ(marked(s.writer, s.secondNote), row.second) << row.name;
        EXPECT_EQ(std::vector<int>({area.left, area.top, area.right, area.bottom}),
                  std::vector<int>({row.area.left, row.area.top, row.area.right, row.area.bottom}))
            << row.name;
    }
}

TEST(MarkObjectSpan, ASlurMarksTheChordsInsideItsSpanAndTheirStems)
{
    PlacedStave s;
    const int before = s.writer.Chord(40, {StemPlan{}});
    const int slur = s.writer.Record(OT_SLUR, {150, -20, 560, 0});
    WriteCurvePoints(s.writer.At(slur), {{{150, 0}, {200, -20}, {500, -20}, {560, 0}}});
    const int inside1 = s.writer.Chord(300, {StemPlan{}});
    const int inside2 = s.writer.Chord(500, {StemPlan{}});
    const int after = s.writer.Chord(800, {StemPlan{}});
    int count = 0;
    LRect area{};
    EXPECT_EQ(MarkObjectSpan(s.host, 0, slur, &area, count), 3);
    EXPECT_EQ(count, 2);
    for (const auto& [offset, expected] :
         {std::pair{before, false}, {inside1, true}, {inside2, true}, {after, false}}) {
        EXPECT_EQ(marked(s.writer, offset), expected) << "chord at " << offset;
        EXPECT_EQ(marked(s.writer, offset + 24), expected) << "stem of chord at " << offset;
    }
    EXPECT_EQ(area.left, 400);
    EXPECT_EQ(area.right, 612);

    // Clearing the marks collects the stems' boxes; the chords are cleared
    // without counting.
    LRect cleared{};
    EXPECT_EQ(CollectSpanMarks(s.host, 0, cleared), 3);
    EXPECT_FALSE(marked(s.writer, inside1));
    EXPECT_FALSE(marked(s.writer, inside2 + 24));
    EXPECT_EQ(cleared.left, 400);
    EXPECT_EQ(cleared.right, 610);
    LRect again{};
    EXPECT_EQ(CollectSpanMarks(s.host, 0, again), 1);
    EXPECT_TRUE(again.IsEmpty());
}

// ---- Span limits -------------------------------------------------------------------

// The overhang worked out in double precision, truncated as integer division
// truncates and kept within 0..4 spaces.
int oracleOverhang(double run, double rise, double length, int space)
{
    if (run <= 0)
        return 0;
    const double e = std::trunc(run * run * length / ((run * run + rise * rise) * 5.0));
    return static_cast<int>(std::clamp(e, 0.0, 4.0 * space));
}

TEST(SpanLimits, LongCurvesNearTheCoordinateLimitsAgreeWithTheOracle)
{
    struct Row {
        const char* name;
        CurvePoints points;
    };
    const Row rows[] = {
        {"across the whole range", {{{-32767, 0}, {-2767, 1000}, {2767, 1000}, {32767, 0}}}},
        {"steep inner points", {{{-32000, 30000}, {-31000, -32767}, {31000, -32767}, {32000, 30000}}}},
        {"flat and long", {{{-30000, 5}, {20000, 5}, {-20000, 5}, {30000, 5}}}},
        {"ends reversed", {{{32767, 0}, {-32767, 100}, {32767, 100}, {-32767, 0}}}},
        {"short", {{{100, 0}, {120, -10}, {180, -10}, {200, 0}}}},
    };
    for (const Row& row : rows) {
        PlacedStave s;
        // A stave 20000 units high: a space of 5000, so that the overhang
        // may reach 20000 and an overflow cannot hide behind the limit.
        s.stave()->m_rcStaff = {0, 0, 32767, 20000};
        const int slur = s.writer.Record(OT_SLUR, {-32768, -100, 32767, 100});
        WriteCurvePoints(s.writer.At(slur), row.points);
        const SPoint* p = row.points.p;
        const int start = oracleOverhang(double(p[1].x) - p[0].x, double(p[1].y) - p[0].y,
                                         double(p[3].x) - p[0].x, 5000);
        const int end = oracleOverhang(double(p[3].x) - p[2].x, double(p[2].y) - p[3].y,
                                       double(p[3].x) - p[0].x, 5000);
        EXPECT_EQ(SpanStartX(s.host, 0, slur), p[0].x - start) << row.name;
        EXPECT_EQ(SpanEndX(s.host, 0, slur), p[3].x + end) << row.name;
    }
}

TEST(SpanLimits, ChordsAtTheEndsPullTheLimits)
{
    PlacedStave s; // a space of 10: the overhang reaches at most 40
    const int slur = s.writer.Record(OT_SLUR, {100, -20, 600, 0});
    WriteCurvePoints(s.writer.At(slur), {{{100, 0}, {140, 0}, {560, 0}, {600, 0}}});
    EXPECT_EQ(SpanStartX(s.host, 0, slur), 60) << "no chord: the start less the overhang";
    EXPECT_EQ(SpanEndX(s.host, 0, slur), 640);
    s.writer.Chord(70, {StemPlan{}});  // box 70..82, reaching into the overhang
    s.writer.Chord(620, {StemPlan{}}); // starting within the overhang
    EXPECT_EQ(SpanStartX(s.host, 0, slur), 69);
    EXPECT_EQ(SpanEndX(s.host, 0, slur), 620);
    s.writer.Chord(95, {StemPlan{}});  // holds the start
    s.writer.Chord(595, {StemPlan{}}); // holds the end
    EXPECT_EQ(SpanStartX(s.host, 0, slur), 94);
    EXPECT_EQ(SpanEndX(s.host, 0, slur), 600);
    const int dynamics = s.writer.Record(OT_DYNS);
    EXPECT_EQ(SpanStartX(s.host, 0, dynamics), -1) << "not a curve";
}

} // namespace
