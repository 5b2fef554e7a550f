// The barline candidate tests: the run classifiers on column counts, and
// the two verifiers on staves drawn pixel by pixel (line spacing 20 at
// 300 dpi unless a case says otherwise).

#include "staff_raster.h"

#include "recognition/pages/barlines/barline_candidate_steps.h"
#include "recognition/pages/barlines/barline_candidates.h"
#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/barlines/barline_run_classes.h"
#include "recognition/pages/runs/barline_windows.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace
{

// The window of a column-count array, on a page wide enough for it.
WindowCounts CountsWindow(const std::vector<std::int16_t>& counts, int height)
{
    WindowCounts window;
    window.window = BarWindow{100, 0, 100 + static_cast<int>(counts.size()), height};
    window.max = *std::max_element(counts.begin(), counts.end());
    return window;
}

// A page of `dpi` for the classifiers, which read only its recognition
// units.
class CUnitsPage : public CRecognitionPage
{
public:
    explicit CUnitsPage(int dpi) { SetResolution(dpi); }
};

TEST(BarlineRunClasses, MeasureBarRunClassesTheOuterRunByWidth)
{
    const CUnitsPage units(300); // RecUnit 4: thin up to 8, too wide beyond 20
    struct Case {
        const char* name;
        std::vector<std::int16_t> counts;
        int cls;
        int x;
        int width;
    };
    const Case cases[] = {
        {"thin", {0, 0, 0, 9, 9, 9, 0, 0, 0}, kRunThin, 103, 3},
        {"thick", {0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0}, kRunThick, 101, 11},
        {"too wide", std::vector<std::int16_t>(30, 9), kRunTooWide, 100, 30},
        {"nothing reaches the threshold: the middle, width 0", {1, 2, 3, 2, 1}, kRunRejected, 102, 0},
        {"the line nearest the middle", {9, 0, 0, 0, 0, 0, 0, 9, 9, 0, 0}, kRunThin, 107, 2},
    };
    for (const Case& c : cases) {
        int x = -1;
        int width = -1;
        EXPECT_EQ(MeasureBarRun(units, CountsWindow(c.counts, 20), 9, x, width, c.counts), c.cls)
            << c.name;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
    }
}

TEST(BarlineRunClasses, NarrowClassifiersRejectSpreadLinesAndGiveUpAwayFromTheMiddle)
{
    const CUnitsPage units(300);
    // Largest 40: the search threshold is 32.
    const std::vector<std::int16_t> line = {0, 5, 12, 40, 40, 40, 12, 5, 0};
    EXPECT_EQ(MeasureCentralRun(units, CountsWindow(line, 50), 10, 40, line), kRunThin)
        << "inner 3, outer 5: spread 2 < 6";
    int x = 0;
    int width = 0;
    EXPECT_EQ(MeasureLineRun(units, CountsWindow(line, 50), 10, 40, x, width, line), kRunThin);
    EXPECT_EQ(x, 103) << "the inner run's start";
    EXPECT_EQ(width, 4) << "the mean of the outer (5) and inner (3) widths";
    const std::vector<std::int16_t> spread = {12, 12, 12, 12, 40, 12, 12, 12, 12};
    EXPECT_EQ(MeasureCentralRun(units, CountsWindow(spread, 50), 10, 40, spread), kRunRejected)
        << "outer 9 against inner 1";
    // The only line lies more than a quarter of the width from the middle.
    std::vector<std::int16_t> aside(40, 0);
    aside[5] = aside[6] = 40;
    EXPECT_EQ(MeasureCentralRun(units, CountsWindow(aside, 50), 10, 40, aside), kRunRejected);
    EXPECT_EQ(MeasureLineRun(units, CountsWindow(aside, 50), 10, 40, x, width, aside),
              kRunRejected);
    int barX = 0;
    EXPECT_EQ(MeasureBarRun(units, CountsWindow(aside, 50), 40, barX, width, aside), kRunThin)
        << "MeasureBarRun searches the whole width";
}

TEST(BarlineRunClasses, StaffBarRunSecondThresholdByResolution)
{
    // Threshold 40: the outer run reaches 37 (15/16) at high resolution,
    // 2 (a sixteenth of that) at low resolution.
    std::vector<std::int16_t> counts(24, 0);
    for (int i = 8; i < 16; ++i)
        counts[i] = 3;
    counts[11] = counts[12] = 88;
    counts[10] = 37;
    const WindowCounts window = CountsWindow(counts, 88);
    int x = 0;
    int width = 0;
    {
        const CUnitsPage units(300);
        EXPECT_EQ(MeasureStaffBarRun(units, window, 40, 88, 10, x, width, counts), kRunThin);
        EXPECT_EQ(x, 110);
        EXPECT_EQ(width, 3);
    }
    {
        const CUnitsPage units(150); // RecUnit 2
        EXPECT_EQ(MeasureStaffBarRun(units, window, 40, 88, 10, x, width, counts), kRunRejected)
            << "the outer run takes the columns at 2 and more: 8 wide, 4 RecUnit";
        EXPECT_EQ(x, 108);
        EXPECT_EQ(width, 8);
    }
}

TEST(BarlineRunClasses, StaffBarRunNothingFoundAndGreyBlobs)
{
    const CUnitsPage units(300);
    const std::vector<std::int16_t> light(20, 10);
    int x = 0;
    int width = 0;
    EXPECT_EQ(MeasureStaffBarRun(units, CountsWindow(light, 88), 40, 10, 10, x, width, light),
              kRunNotFound);
    EXPECT_EQ(MeasureSingleStaffBarRun(units, CountsWindow(light, 88), 40, 10, 10, x, width, light),
              kRunRejected);
    EXPECT_EQ(x, 110) << "the window's middle";
    EXPECT_EQ(width, 0);
    // A short dark stretch (below half the height + 4 RecUnit) with many
    // columns above the mean + RecUnit: a grey blob, its width that count.
    std::vector<std::int16_t> blob(20, 0);
    for (int i = 4; i < 16; ++i)
        blob[i] = 30;
    blob[10] = 45;
    EXPECT_EQ(MeasureStaffBarRun(units, CountsWindow(blob, 88), 40, 45, 20, x, width, blob),
              kRunRejected);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(width, 12);
    // A thick line needs most of its columns across the window but 3 RecUnit.
    std::vector<std::int16_t> thick(24, 10);
    for (int i = 6; i < 18; ++i)
        thick[i] = 88;
    EXPECT_EQ(MeasureStaffBarRun(units, CountsWindow(thick, 88), 40, 88, 40, x, width, thick),
              kRunThick);
    for (int i = 6; i < 18; i += 2)
        thick[i] = 60;
    EXPECT_EQ(MeasureStaffBarRun(units, CountsWindow(thick, 88), 40, 88, 40, x, width, thick),
              kRunRejected)
        << "only half its columns reach 76";
}

// A staff of the verifier cases: lines 2 rows thick at rows 100, 120, ...,
// 180, from column 100 to 900; strokeBase 10.
const RasterStaff kStaff{};
// The same with lines 3 rows thick, strokeBase 14.
const RasterStaff kHeavyStaff{100, 900, 100, 20, 3};

// The column runs of the staff rectangle at the per-staff scan's
// threshold (2 strokeBase less an eighth, at least 2 spacings at high
// resolution); returns the index of the run starting at `x`, 0 for none.
int ScanRunAt(CRasterAnalysis& analysis, int x)
{
    const StaffRecord& staff = analysis.Staff(0);
    const SRect rect = StaffRectangle(analysis.Page(), staff);
    MeasureColumns(analysis.Page(), BarWindow{rect.left, rect.top, rect.right, rect.bottom},
                   analysis.Counts());
    int threshold = 2 * staff.strokeBase - staff.strokeBase / 8;
    if (IsHighResolution(analysis.Page()))
        threshold = std::max(threshold, 2 * staff.LineSpacing);
    FindColumnRuns(threshold, rect, analysis.Counts().data(), analysis.Page().ScannedRuns());
    for (int k = 1; k <= analysis.Page().ScannedRuns().Count(); ++k)
        if (analysis.Page().ScannedRuns().X(k) == x)
            return k;
    return 0;
}

struct CandidateCase {
    const char* name;
    void (*draw)(CTestPage&);
    int runX;               // the candidate: the run starting at this column
    int kind;               // the kind expected
    int left = -1;          // the row expected, when not -1
    int width = -1;
    bool single = false;    // VerifySingleStaffBarline
    const RasterStaff* staff = &kStaff;
    int strokeBase = 10;
    int previousLeft = -1;  // a barline row before the candidate's, at this x
};

void PrintTo(const CandidateCase& c, std::ostream* os)
{
    *os << c.name;
}

// Full height: through the staff from its top line to its bottom line.
void Line(CTestPage& page, int left, int right)
{
    FillBlack(page, left, 100, right, 182);
}

const CandidateCase kCandidateCases[] = {
    {"a thin line", [](CTestPage& p) { Line(p, 500, 503); }, 500, kBarThin, 500, 3},
    {"a thick line", [](CTestPage& p) { Line(p, 500, 512); }, 500, kBarThick, 500, 12},
    {"a stem with its head, reaching above the staff",
     [](CTestPage& p) {
         FillBlack(p, 500, 40, 502, 152);
         FillBlack(p, 486, 141, 502, 157);
     },
     500, kBarNone},
    {"a line under a black band above the staff",
     [](CTestPage& p) {
         Line(p, 500, 503);
         FillBlack(p, 440, 60, 560, 100);
     },
     500, kBarNone},
    {"a short line at the staff start", [](CTestPage& p) { FillBlack(p, 102, 110, 105, 150); }, 102,
     kBarShortAtStart, 102, 3},
    {"a tall line at the staff start keeps its class", [](CTestPage& p) { Line(p, 102, 105); }, 102,
     kBarThin, 102, 3},
    {"a line one pixel right of another is measured from the other's end",
     [](CTestPage& p) {
         Line(p, 496, 500);
         FillBlack(p, 500, 100, 501, 132); // 38 with the lines below: joins at 15/16 only
         Line(p, 501, 504);
     },
     501, kBarNone, 500, 4},
    {"a long line through the staff beyond 4 margins from its start",
     [](CTestPage& p) { FillBlack(p, 194, 60, 197, 220); }, 194, kBarThin, 194, 3},
    {"the same line within 4 margins of the start meets the bands",
     [](CTestPage& p) { FillBlack(p, 170, 60, 173, 220); }, 170, kBarNone},
    {"a long line found again where the previous row lies",
     [](CTestPage& p) { FillBlack(p, 194, 60, 197, 220); }, 194, kBarNone, 194, 3, false, &kStaff, 10,
     196},
    {"a thin line shorter than 1.5 spacings above the lines' crossing is short",
     [](CTestPage& p) { FillBlack(p, 500, 100, 503, 132); }, 500, kBarShortAtStart, 500, 3, false,
     &kHeavyStaff, 14},
    {"a thick line as short is rejected", [](CTestPage& p) { FillBlack(p, 500, 100, 512, 132); }, 500,
     kBarNone, -1, -1, false, &kHeavyStaff, 14},
    {"one dark column among white ones does not make a side dark",
     [](CTestPage& p) {
         Line(p, 494, 495);
         Line(p, 500, 503);
     },
     500, kBarThin, 500, 3},
    {"a side dark in every column is dark",
     [](CTestPage& p) {
         FillBlack(p, 488, 100, 500, 130);
         Line(p, 500, 503);
     },
     500, kBarNone},
    {"a line at the staff's end with a white side is judged by its darkness: dark",
     [](CTestPage& p) { FillBlack(p, 897, 100, 900, 184); }, 897, kBarThin, 897, 3, false, &kHeavyStaff,
     14},
    {"a line at the staff's end with a white side is judged by its darkness: faint",
     [](CTestPage& p) { FillBlack(p, 897, 150, 900, 186); }, 897, kBarNone, 897, 3, false, &kHeavyStaff,
     14},
    {"a single staff's thin line", [](CTestPage& p) { Line(p, 500, 503); }, 500, kBarThin, 500, 3, true},
    {"a single staff's stem with its head",
     [](CTestPage& p) {
         FillBlack(p, 500, 40, 502, 152);
         FillBlack(p, 486, 141, 502, 157);
     },
     500, kBarNone, -1, -1, true},
    // A staff standing alone has no system line: a line running on beyond
    // both its outer lines there is a bracket (a guitar barre's) or a stem.
    {"a single staff's long line beyond both outer lines",
     [](CTestPage& p) { FillBlack(p, 500, 60, 503, 220); }, 500, kBarNone, -1, -1, true},
    {"a single staff's wide line at its start is thick", [](CTestPage& p) { Line(p, 102, 120); }, 102,
     kBarThick, 102, 18, true},
};

class BarlineCandidates : public ::testing::TestWithParam<CandidateCase>
{
};

TEST_P(BarlineCandidates, KindAndRow)
{
    const CandidateCase& c = GetParam();
    CTestPage page(1000, 300);
    DrawStaff(page, *c.staff);
    c.draw(page);
    CRasterAnalysis analysis(page, {MakeStaffRecord(*c.staff, c.strokeBase)});
    const int run = ScanRunAt(analysis, c.runX);
    ASSERT_NE(run, 0) << "no run starts at " << c.runX;
    BarlineBlock& block = analysis.Barlines().blocks[0];
    const int rowIndex = c.previousLeft >= 0 ? 2 : 1;
    if (c.previousLeft >= 0)
        block.rows[1].left = static_cast<std::int16_t>(c.previousLeft);
    const StaffRecord& staff = analysis.Staff(0);
    const int margin = staff.LineSpacing + staff.strokeBase / 8;
    const int kind = c.single ? VerifySingleStaffBarline(analysis.Page(), run, block, rowIndex,
                                                         margin, analysis.Counts())
                              : VerifyBarlineCandidate(analysis.Page(), run, block, rowIndex,
                                                       margin, analysis.Counts());
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(block.rows[rowIndex].kind, c.kind) << "the kind is written into the row";
    if (c.left >= 0) {
        EXPECT_EQ(block.rows[rowIndex].left, c.left);
        EXPECT_EQ(block.rows[rowIndex].right - block.rows[rowIndex].left, c.width);
    }
}

INSTANTIATE_TEST_SUITE_P(Staves, BarlineCandidates, ::testing::ValuesIn(kCandidateCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The last run of a staff ending at its XEnd skips the stem test; the
// quarters test still measures the line over the staff's lower half, and a
// line broken in its lowest quarter fails it.
TEST(BarlineCandidateQuarters, LastRunAtTheStaffEndIsMeasuredForTheQuarters)
{
    for (const bool broken : {false, true}) {
        CTestPage page(1000, 300);
        DrawStaff(page, RasterStaff{100, 950}); // the lines run on past XEnd
        Line(page, 896, 899);
        if (broken)
            FillWhite(page, 896, 160, 899, 180);
        StaffRecord record = MakeStaffRecord(kStaff, 10); // XEnd 900
        CRasterAnalysis analysis(page, {record});
        const int run = ScanRunAt(analysis, 896);
        ASSERT_EQ(run, analysis.Page().ScannedRuns().Count()) << "the last run";
        BarlineBlock& block = analysis.Barlines().blocks[0];
        EXPECT_EQ(VerifyBarlineCandidate(analysis.Page(), run, block, 1, 21, analysis.Counts()),
                  broken ? kBarNone : kBarThin)
            << (broken ? "broken" : "whole");
    }
}

// Beside a close previous run, a right side darker than the left by at
// least RecUnit and less than a spacing rejects the line; by a spacing or
// more it passes. No staff lines are drawn, so the left side is white.
TEST(BarlineCandidateSides, CloseRunAndTheDarkerRightSide)
{
    struct Case {
        int darker;
        bool rejected;
    };
    for (const Case& c : {Case{0, false}, Case{4, true}, Case{19, true}, Case{20, false}}) {
        CTestPage page(1000, 300);
        Line(page, 490, 493);                        // the previous run, 4 columns before
        Line(page, 497, 500);                        // the line
        Line(page, 504, 507);                        // a close next run
        FillBlack(page, 500, 100, 504, 100 + c.darker); // the right strip's other columns
        FillBlack(page, 507, 100, 508, 100 + c.darker);
        CRasterAnalysis analysis(page, {MakeStaffRecord(kStaff, 10)});
        const int run = ScanRunAt(analysis, 497);
        ASSERT_EQ(run, 2);
        CandidateLine line{CandidateTest::JoinedStaff, &analysis.Staff(0), run, 100, 180, 497, 3, kBarThin};
        const std::optional<int> decided = TestDarkSides(analysis.Page(), line, analysis.Counts());
        if (c.rejected)
            EXPECT_EQ(decided, std::optional<int>(0)) << "darker by " << c.darker;
        else
            EXPECT_FALSE(decided.has_value()) << "darker by " << c.darker;
    }
}

TEST(BarlineCandidateBounds, WithoutAPageARunOrARowNothingIsWritten)
{
    CTestPage page(1000, 300);
    DrawStaff(page, kStaff);
    Line(page, 500, 503);
    CRasterAnalysis analysis(page, {MakeStaffRecord(kStaff, 10)});
    const int run = ScanRunAt(analysis, 500);
    ASSERT_NE(run, 0);
    BarlineBlock& block = analysis.Barlines().blocks[0];
    EXPECT_EQ(VerifyBarlineCandidate(analysis.Page(), run + 1, block, 1, 21, analysis.Counts()), 0)
        << "no such run";
    EXPECT_EQ(VerifyBarlineCandidate(analysis.Page(), run, block, 0, 21, analysis.Counts()), 0)
        << "the header row";
    EXPECT_EQ(VerifyBarlineCandidate(analysis.Page(), run, block, kBarlineRowsPerStaff, 21,
                                     analysis.Counts()),
              0)
        << "past the block";
    EXPECT_EQ(block.rows[0].left, 0);
    EXPECT_EQ(block.rows[1].left, 0);
    // A count buffer shorter than the window: the window is clipped to it.
    std::vector<std::int16_t> shortCounts(8);
    EXPECT_EQ(VerifyBarlineCandidate(analysis.Page(), run, block, 1, 21, shortCounts), kBarNone);
}

} // namespace
