// Where the lines of a staff begin and end, on drawn pages: the clusters of
// line ends, the extension of lines along the page, the confirmation of
// the outer ends in windows, and the refinement of the stored staves' ends
// and lines.

#include "drawn_staves.h"
#include "support/scripted_message_box.h"

#include "images/image_memory.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/staff_ends/staff_ends.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The five lines of a set are level, their points in increasing x.
void ExpectIncreasingPoints(const LineSet& set)
{
    for (int l = set.entries[0][kSetFirst]; l < set.entries[0][kSetEnd]; ++l) {
        const LineEntry& line = set.entries[l];
        for (int w = LineFirstWord(line); w + 2 < LineEndWord(line); w += 2)
            EXPECT_LT(PointAt(line, w).x, PointAt(line, w + 2).x) << "line " << l << ", word " << w;
    }
}

struct ClusterCase {
    const char* name;
    std::vector<int> starts;
    // Header words 4, 5, 6 and 8, 9, 10 after clustering the starts.
    std::vector<int> expected;
};

// Starts closer than (RecUnit + 1) / 2 + 1 = 3 pixels share a cluster; a
// start more than that left of the outer cluster opens a new outer one.
TEST(LineEndClusters, StartsWithinTheThresholdShareACluster)
{
    const std::vector<ClusterCase> cases = {
        {"two apart", {100, 102, 100, 101, 100}, {100, 5, 5, 32767, 0, 0}},
        {"three apart", {100, 103, 100, 100, 100}, {100, 4, 5, 103, 1, 2}},
        {"a new outer cluster", {100, 100, 96, 100, 100}, {96, 1, 3, 100, 4, 5}},
    };
    CDrawnDetection detection(DrawnPage(400, {}));
    for (const ClusterCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineSet set = LevelSet(detection.Page(), 100, 1100, 100, 20);
        for (int k = 0; k < 5; ++k)
            SetPoint(set.entries[1 + k], kLineNewFirst, c.starts[static_cast<std::size_t>(k)], 100 + 20 * k);
        ClusterLineEnds(detection.Page(), set, kLeftSide);
        const std::int16_t* header = set.entries[0];
        EXPECT_EQ((std::vector<int>{header[4], header[5], header[6], header[8], header[9], header[10]}), c.expected);
    }
}

struct EdgeCase {
    const char* name;
    int firstX;
    int extendedX;
};

// A line that starts within RecDpi / 64 + RecDpi / 128 = 6 pixels of the
// page's left edge is not extended to the left.
TEST(LineExtension, LinesAtTheLeftEdgeStay)
{
    CTestPage page(kDrawnPageWidth, 400);
    FillBlack(page, 0, 200, 1100, 202);
    CDrawnDetection detection(page);
    for (const EdgeCase& c : {EdgeCase{"six from the edge", 6, 6}, EdgeCase{"seven from the edge", 7, 0}}) {
        SCOPED_TRACE(c.name);
        LineSet set = LevelSet(detection.Page(), c.firstX, 1100, 200, 20, 0, 1);
        ExtendLines(detection.Page(), set, kLeftSide);
        EXPECT_EQ(FirstPoint(set.entries[1]).x, c.extendedX);
        EXPECT_EQ(FirstPoint(set.entries[1]).y, 200);
    }
}

struct SlantCase {
    const char* name;
    // Rows the line rises per 40 columns to the left (0 level).
    int rise;
    int firstWord;
};

// A new left end that continues the slope of the line's first segment is
// inserted before it; a level line's first point is moved instead. Either
// way the points stay in increasing x.
TEST(LineExtension, NewLeftEndsContinueTheSlopeOrReplaceTheFirstPoint)
{
    for (const SlantCase& c : {SlantCase{"slanting", 1, kLineNewFirst - 2}, SlantCase{"level", 0, kLineNewFirst}}) {
        SCOPED_TRACE(c.name);
        CTestPage page(kDrawnPageWidth, 400);
        const auto rowAt = [&](int x) { return 200 + c.rise * (x - 100) / 40; };
        for (int x = 100; x < 1100; ++x)
            FillBlack(page, x, rowAt(x), x + 1, rowAt(x) + 2);
        CDrawnDetection detection(page);
        LineSet set = LevelSet(detection.Page(), 700, 1100, 200, 20, 0, 1);
        LineEntry& line = set.entries[1];
        for (int p = 0; p < 4; ++p) {
            const int x = 700 + 100 * p;
            SetPoint(line, kLineNewFirst + 2 * p, x, rowAt(x));
        }
        ExtendLines(detection.Page(), set, kLeftSide);
        EXPECT_EQ(LineFirstWord(line), c.firstWord);
        EXPECT_NEAR(FirstPoint(line).x, 100, 2);
        EXPECT_NEAR(FirstPoint(line).y, rowAt(100), 2);
        ExpectIncreasingPoints(set);
    }
}

struct RightEdgeCase {
    const char* name;
    int lineEnd;
    int result;
    bool written;
};

// In mode 0 the right ends are written back only in a window that touches
// the page's right edge; elsewhere the stage answers 1 while the window's
// estimate agrees with the end.
TEST(ReachStaveEnds, ModeZeroWritesRightEndsOnlyAtThePageEdge)
{
    for (const RightEdgeCase& c :
         {RightEdgeCase{"at the page edge", 1200, 0, true}, RightEdgeCase{"inside the page", 1100, 1, false}}) {
        SCOPED_TRACE(c.name);
        CDrawnDetection detection(DrawnPage(600, {StaffAt(200, 100, c.lineEnd)}));
        ASSERT_NE(detection.Page().AllocWorkBlock(), nullptr);
        // The old ends lie three rows below the lines' first rows.
        LineSet set = LevelSet(detection.Page(), 100, c.lineEnd, 203, 20);
        EXPECT_EQ(ReachStaveEnds(detection.Page(), set, kRightSide, 0), c.result);
        for (int k = 0; k < 5; ++k) {
            const LinePoint end = LastPoint(set.entries[1 + k]);
            EXPECT_EQ(end.x, c.lineEnd) << "line " << k;
            // Written back: the row where the search met the line.
            EXPECT_EQ(end.y, c.written ? 201 + 20 * k : 203 + 20 * k) << "line " << k;
        }
        ExpectIncreasingPoints(set);
    }
}

// Seven lines found in mode 0 are cut to five from the ends of their run,
// the end line with the smaller value first; the lines cut keep their end
// points, the others take the found rows.
TEST(ReachStaveEnds, ModeZeroKeepsFiveOfSevenLines)
{
    CTestPage page = DrawnPage(600, {});
    for (int k = 0; k < 7; ++k)
        FillBlack(page, k < 5 ? 100 : 160, 200 + 20 * k, 1100, 202 + 20 * k);
    CDrawnDetection detection(page);
    ASSERT_NE(detection.Page().AllocWorkBlock(), nullptr);
    LineSet set = LevelSet(detection.Page(), 100, 1100, 203, 20, 0, 7);
    EXPECT_EQ(ReachStaveEnds(detection.Page(), set, kLeftSide, 0), 0);
    for (int k = 0; k < 7; ++k) {
        const LinePoint start = FirstPoint(set.entries[1 + k]);
        EXPECT_EQ(start.x, 100) << "line " << k;
        EXPECT_EQ(start.y, k < 5 ? 201 + 20 * k : 203 + 20 * k) << "line " << k;
    }
}

// Mode 1 at the left with fewer than five lines found, the reference
// line's first segment longer than 17 spacings: the lines the search
// reached lose 16 spacings at their left, the reference line along its own
// first segment, a line whose own first segment is shorter by dropping its
// first point (so that no first point passes its second).
TEST(ReachStaveEnds, ModeOneCutsBackLongFirstSegments)
{
    CTestPage page = DrawnPage(600, {});
    FillBlack(page, 0, 280, 1100, 282);
    CDrawnDetection detection(page);
    ASSERT_NE(detection.Page().AllocWorkBlock(), nullptr);
    LineSet set = LevelSet(detection.Page(), 100, 1100, 200, 20);
    // The reference line (the start cluster's last) and the line above it.
    SetPoint(set.entries[5], kLineNewFirst + 2, 500, 280);
    SetPoint(set.entries[4], kLineNewFirst + 2, 300, 260);
    const LineSet before = set;
    EXPECT_EQ(ReachStaveEnds(detection.Page(), set, kLeftSide, 1), 0);
    // ImproveEnds found the lines interrupted and moved the reference
    // line's start to 120; 16 spacings further in it starts at 440.
    EXPECT_EQ(LineFirstWord(set.entries[5]), kLineNewFirst);
    EXPECT_EQ(FirstPoint(set.entries[5]).x, 440);
    EXPECT_EQ(FirstPoint(set.entries[5]).y, 280);
    EXPECT_EQ(LineFirstWord(set.entries[4]), kLineNewFirst + 2);
    EXPECT_EQ(FirstPoint(set.entries[4]).x, 300);
    // The lines the search did not reach keep their starts.
    for (int l = 1; l <= 3; ++l)
        EXPECT_EQ(std::memcmp(set.entries[l], before.entries[l], sizeof(LineEntry)), 0) << "line " << l;
    ExpectIncreasingPoints(set);
}

struct BlockStageCase {
    const char* name;
    int (*stage)(CRecognitionPage& page, LineSet& set);
    int captionId;
    const char* caption;
};

// Without the work block both window stages report under their own
// caption and change nothing.
TEST(ReachStaveEnds, WithoutTheWorkBlockNothingMoves)
{
    const std::vector<BlockStageCase> cases = {
        {"reach in mode 0",
         [](CRecognitionPage& page, LineSet& set) {
             return ReachStaveEnds(page, set, kLeftSide, 0);
         },
         IDS_REC_REACH_ENDS_CAPTION, "ReachStaveEnds\nlock small proj. buff"},
        {"reach in mode 1",
         [](CRecognitionPage& page, LineSet& set) {
             return ReachStaveEnds(page, set, kRightSide, 1);
         },
         IDS_REC_REACH_ENDS_CAPTION, "ReachStaveEnds\nlock small proj. buff"},
        {"improve the ends",
         [](CRecognitionPage& page, LineSet& set) {
             int end = 0;
             BarWindow window{0, 100, 300, 400};
             return ImproveEnds(page, set, end, window, kLeftSide);
         },
         IDS_REC_IMPROVE_ENDS_CAPTION, "ImproveEnds\nlock small proj. buff"},
    };
    CDrawnDetection detection(DrawnPage(600, {StaffAt(200)}));
    for (const BlockStageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageBox box;
        LineSet set = LevelSet(detection.Page(), 100, 1100, 203, 20);
        const LineSet before = set;
        EXPECT_EQ(c.stage(detection.Page(), set), 0);
        EXPECT_EQ(std::memcmp(&set, &before, sizeof(LineSet)), 0);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, IDS_REC_MEMORY);
        EXPECT_EQ(box.Calls()[0].captionId, c.captionId);
        EXPECT_EQ(box.Calls()[0].Caption(), c.caption);
        EXPECT_EQ(box.Calls()[0].Text(), "Memory");
        EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
    }
}

// ---- Refining the ends of stored staves ----

struct CorrectionCase {
    const char* name;
    // Rows of the middle line.
    int thickness;
    int correctedY;
};

// A line's y at a breakpoint moves to the middle of its run of rows, but
// a run of 2 RecUnit rows or more is no line and leaves the y as it was.
TEST(RefineStaffEnds, LineCorrectionKeepsTheYOfThickRuns)
{
    for (const CorrectionCase& c :
         {CorrectionCase{"seven rows", 7, 243}, CorrectionCase{"eight rows", 8, 242}}) {
        SCOPED_TRACE(c.name);
        CTestPage page = DrawnPage(600, {StaffAt(200)});
        FillBlack(page, 100, 240, 1100, 240 + c.thickness);
        CDrawnDetection detection(page);
        // The breakpoints' rows lie two below the lines' first rows.
        detection.Table().Count = 1;
        detection.Table().Staves[0] = MakeStaffRecord(RasterStaff{100, 1100, 202, 20, 2}, 0);
        RefineStaffEnds(detection.Page(), detection.Table());
        const StaffRecord& staff = detection.Staff(0);
        for (int b = 0; b < staff.BreakCount; ++b) {
            for (int k = 0; k < 5; ++k) {
                const int expected = k == 2 ? c.correctedY : 201 + 20 * k;
                EXPECT_EQ(staff.Breaks[b].y[k], expected) << "breakpoint " << b << ", line " << k;
            }
        }
    }
}

// A stroke a spacing above the staff over its right half, onto which the
// line set followed the top line there: correcting each line a spacing
// below the one above put all five lines a spacing too high over the right
// half. Each line stays on its own ink, where the staff's lines left of the
// breakpoint put it; a staff whose lines were right keeps them.
TEST(RefineStaffEnds, ATopLineFollowedOntoAStrokeAboveMovesNoOtherLine)
{
    struct StrokeCase {
        const char* name;
        // The top line's y at the breakpoints right of the first.
        int topY;
    };
    for (const StrokeCase& c : {StrokeCase{"top line on the stroke", 180}, StrokeCase{"top line on its ink", 200}}) {
        SCOPED_TRACE(c.name);
        CTestPage page = DrawnPage(600, {StaffAt(200)});
        FillBlack(page, 540, 180, 1100, 182);
        CDrawnDetection detection(page);
        detection.Table().Count = 1;
        StaffRecord& staff = detection.Table().Staves[0];
        staff = MakeStaffRecord(StaffAt(200), 0);
        for (int b = 1; b < staff.BreakCount; ++b)
            staff.Breaks[b].y[0] = c.topY;
        RefineStaffEnds(detection.Page(), detection.Table());
        for (int b = 0; b < staff.BreakCount; ++b)
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(staff.Breaks[b].y[k], 201 + 20 * k) << "breakpoint " << b << ", line " << k;
    }
}

struct LeftEndCase {
    const char* name;
    // Where the lines begin, right of a stroke at 64..70.
    int linesStart;
    int xStart;
};

// The left end moves behind a dense stroke and a white gap to where black
// resumes; lines that run into the stroke keep their XStart.
TEST(RefineStaffEnds, LeftEndMovesBehindAStrokeAndAGap)
{
    for (const LeftEndCase& c : {LeftEndCase{"stroke, gap, lines", 100, 100}, LeftEndCase{"lines at the stroke", 70, 90}}) {
        SCOPED_TRACE(c.name);
        CTestPage page = DrawnPage(600, {StaffAt(200, c.linesStart, 1100)});
        FillBlack(page, 64, 184, 70, 298);
        CDrawnDetection detection(page);
        detection.Table().Count = 1;
        StaffRecord& staff = detection.Table().Staves[0];
        staff = MakeStaffRecord(StaffAt(200, 90, 1100), 0);
        RefineStaffEnds(detection.Page(), detection.Table());
        EXPECT_EQ(staff.XStart, c.xStart);
        EXPECT_EQ(staff.Breaks[0].x, c.xStart);
    }
}

// When no staff finds its mark at the right end, the search is not
// repeated with the wider window (which would mark every staff).
TEST(RefineStaffEnds, NoMarkNoWiderSearch)
{
    CDrawnDetection detection(DrawnPage(800, {StaffAt(200), StaffAt(500)}));
    detection.Table().Count = 2;
    detection.Table().Staves[0] = MakeStaffRecord(StaffAt(200), 0);
    detection.Table().Staves[1] = MakeStaffRecord(StaffAt(500), 0);
    RefineStaffEnds(detection.Page(), detection.Table());
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(detection.Staff(s).EndMarks[0], 0) << "staff " << s;
        EXPECT_EQ(detection.Staff(s).EndMarks[1], 0) << "staff " << s;
        EXPECT_EQ(detection.Staff(s).XEnd, 1100) << "staff " << s;
    }
}

// Without its projection buffer the refinement shows an error box with OK
// and leaves the staves as they are.
TEST(RefineStaffEnds, WithoutItsBufferAnErrorAndNoChange)
{
    CTestPage page = DrawnPage(600, {StaffAt(200, 100, 1100)});
    FillBlack(page, 64, 184, 70, 298);
    CDrawnDetection detection(page);
    detection.Table().Count = 1;
    detection.Table().Staves[0] = MakeStaffRecord(RasterStaff{90, 1100, 202, 20, 2}, 0);
    const PageStaffTable before = detection.Table();
    ScriptedMessageBox box;
    // Max(600 rows, 4 RecSixth) counts of two bytes.
    ImageSetAllocFailure([](std::size_t bytes) { return bytes == 1200; });
    RefineStaffEnds(detection.Page(), detection.Table());
    ImageSetAllocFailure({});
    EXPECT_EQ(std::memcmp(&detection.Table().Staves[0], &before.Staves[0], sizeof(StaffRecord)), 0);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_REC_LONG_RUNS_MEMORY);
    EXPECT_EQ(box.Calls()[0].captionId, IDS_REC_MESSAGE_CAPTION);
    EXPECT_EQ(box.Calls()[0].Text(), "Can't allocate memory for longRuns");
    EXPECT_EQ(box.Calls()[0].Caption(), "MESSAGE");
    EXPECT_EQ(box.Calls()[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
}

} // namespace
