// Staff and system detection on small drawn pages: the edge cases of the
// long-run scan, of storing a staff, of the staff limit, and of the joins
// of system detection; and detection's work stores freed on every way out.

#include "drawn_staves.h"
#include "support/scripted_message_box.h"

#include "images/image_memory.h"
#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/staff_detection/long_runs.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/staff_detection/staff_detection.h"
#include "recognition/pages/staff_detection/staff_detection_steps.h"
#include "recognition/pages/systems/system_detection.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

// ---- The joins of system detection ----

struct SystemCase {
    const char* name;
    // Two staves, or one.
    int staves;
    // A stroke from the top line of the first staff to the bottom line of
    // the last, at the staves' left end.
    bool leftStroke;
    std::vector<int> flags;
    std::vector<int> links;
    // The two bars of a C clef, a thick and a thin one from the top line to
    // the bottom line, 0.8 spacings right of where the lines begin.
    bool clefBars = false;
    // White columns between the left stroke and the lines: a brace before
    // a lone staff.
    int strokeGap = 0;
};

TEST(DrawnSystems, JoinsAtTheLeftEnd)
{
    const std::vector<SystemCase> cases = {
        // One staff is joined to nothing.
        {"one staff", 1, false, {0}, {0}},
        // Staves without a connector stay apart.
        {"no connector", 2, false, {0, 0}, {0, 0}},
        // A brace stroke joins the two staves, and both start at it.
        {"brace stroke", 2, true, {kStaffLeftStroke | kStaffJoinBelow, kStaffLeftStroke | kStaffJoinAbove},
         {kLinkCheckDue | kStaffJoinBelow, kLinkCheckDue | kStaffJoinAbove}},
        // Strokes that the lines run into stand on the staff: a C clef
        // opening it is no connector, and the staff starts where its lines
        // do, not at the clef's thin bar.
        {"C clef at the start", 1, false, {0}, {0}, true},
        {"C clef on two staves", 2, false, {0, 0}, {0, 0}, true},
        // A stroke standing apart from the lines: the staff starts where
        // its lines do, after the gap, not a unit left of the stroke's edge.
        {"brace before a lone staff", 1, true, {kStaffLeftStroke}, {0}, false, 12},
    };
    for (const SystemCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RasterStaff> staves;
        for (int s = 0; s < c.staves; ++s)
            staves.push_back(StaffAt(200 + 200 * s));
        CTestPage page = DrawnPage(900, staves);
        constexpr int kStrokeRight = 100;
        if (c.leftStroke)
            FillBlack(page, kStrokeRight - c.strokeGap - 8, staves.front().top, kStrokeRight - c.strokeGap,
                      staves.back().Bottom() + 2);
        if (c.clefBars)
            for (const RasterStaff& staff : staves) {
                FillBlack(page, 116, staff.top, 128, staff.Bottom() + 2);
                FillBlack(page, 131, staff.top, 134, staff.Bottom() + 2);
            }
        CDrawnDetection detection(page);
        ASSERT_EQ(FindStaves(detection.Page()), 1);
        ASSERT_EQ(detection.Table().Count, c.staves);
        for (int s = 0; s < c.staves; ++s) {
            SCOPED_TRACE("staff " + std::to_string(s));
            EXPECT_EQ(detection.Staff(s).Flags, c.flags[static_cast<std::size_t>(s)]);
            EXPECT_EQ(detection.Staff(s).Links, c.links[static_cast<std::size_t>(s)]);
            // The start lies where the lines begin, or on a stroke they reach.
            EXPECT_NEAR(detection.Staff(s).XStart, c.leftStroke && c.strokeGap == 0 ? kStrokeRight - kDrawnUnit : 100,
                        2 * kDrawnUnit);
            EXPECT_EQ(detection.Staff(s).Breaks[0].x, detection.Staff(s).XStart);
        }
    }
}

// Two piano systems, each joined by a brace stroke at the left and a
// barline through its gap at the right: each pair is joined at both ends,
// and PairStaves leaves the pairs as they are.
TEST(DrawnSystems, PianoSystemsKeepTheirLinks)
{
    std::vector<RasterStaff> staves;
    for (int s = 0; s < 4; ++s)
        staves.push_back(StaffAt(150 + 180 * s + (s >= 2 ? 100 : 0)));
    CTestPage page = DrawnPage(1100, staves);
    for (int pair = 0; pair < 2; ++pair) {
        const RasterStaff& upper = staves[static_cast<std::size_t>(2 * pair)];
        const RasterStaff& lower = staves[static_cast<std::size_t>(2 * pair + 1)];
        FillBlack(page, 92, upper.top, 100, lower.Bottom() + 2);
        FillBlack(page, 1097, upper.top, 1100, lower.Bottom() + 2);
    }
    CDrawnDetection detection(page);
    ASSERT_EQ(FindStaves(detection.Page()), 1);
    ASSERT_EQ(detection.Table().Count, 4);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        const int join = s % 2 == 0 ? kStaffJoinBelow : kStaffJoinAbove;
        EXPECT_EQ(detection.Staff(s).Flags, kStaffLeftStroke | join);
        EXPECT_EQ(detection.Staff(s).Links & (kStaffJoinBelow | kStaffJoinAbove), join);
        EXPECT_NE(detection.Staff(s).Links & kLinkConnector, 0);
    }
    // PairStaves once more on the finished table changes nothing.
    PageStaffTable before = detection.Table();
    PairStaves(detection.Table());
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(detection.Table().Staves[s].Links, before.Staves[s].Links);
}

struct PairCase {
    const char* name;
    std::vector<int> flags;
    std::vector<int> links;
    std::vector<int> expected;
};

TEST(DrawnSystems, PairStavesJoinsTwoStaffSystemsWhenMostAreJoined)
{
    constexpr int kUp = kStaffJoinBelow;
    constexpr int kDown = kStaffJoinAbove;
    const std::vector<PairCase> cases = {
        // Three of four staves already joined at the right: all pairs are.
        {"most joined", {kUp, kDown, kUp, kDown}, {kUp, kDown, kUp, 0}, {kUp, kDown, kUp, kDown}},
        // Half of them: nothing changes.
        {"half joined", {kUp, kDown, kUp, kDown}, {kUp, kDown, 0, 0}, {kUp, kDown, 0, 0}},
        // Not a page of two-staff systems: nothing changes.
        {"three joined", {kUp, kUp | kDown, kDown, 0}, {kUp, kDown, kUp, 0}, {kUp, kDown, kUp, 0}},
        // An odd number of staves is left alone.
        {"odd", {kUp, kDown, 0}, {kUp, kDown, 0}, {kUp, kDown, 0}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageStaffTable table{};
        table.Count = static_cast<int>(c.flags.size());
        for (int s = 0; s < table.Count; ++s) {
            table.Staves[s].Flags = c.flags[static_cast<std::size_t>(s)];
            table.Staves[s].Links = c.links[static_cast<std::size_t>(s)];
        }
        PairStaves(table);
        for (int s = 0; s < table.Count; ++s)
            EXPECT_EQ(table.Staves[s].Links, c.expected[static_cast<std::size_t>(s)]) << "staff " << s;
    }
}

// ---- The long-run scan ----

struct BorderCase {
    const char* name;
    int borderRows;
    // The row of the first long run.
    int firstRow;
};

// Dark rows at the top of a scan are skipped, but only down to RecSixth +
// 2 RecUnit (58 rows at 300 dpi).
TEST(DrawnLongRuns, DarkTopBorderIsSkippedToItsLimit)
{
    const RasterStaff staff = StaffAt(200);
    for (const BorderCase& c : {BorderCase{"no border", 0, 200}, BorderCase{"border of 40 rows", 40, 200},
                                BorderCase{"border of 80 rows", 80, 58}}) {
        SCOPED_TRACE(c.name);
        CTestPage page = DrawnPage(600, {staff});
        FillBlack(page, 0, 0, kDrawnPageWidth, c.borderRows);
        CDrawnDetection detection(page);
        LongRunTable* runs = detection.Page().AllocLongRunTable();
        ASSERT_NE(runs, nullptr);
        ASSERT_TRUE(FindLongRuns(detection.Page(), *runs));
        ASSERT_GT(LongRunsInUse(*runs), 0);
        EXPECT_EQ(runs->entries[1][kRunRow], c.firstRow);
    }
}

// Level lines evenly spaced give their spacing exactly: the slope
// correction of level lines is 0, not a row.
TEST(DrawnLineSets, LevelLinesGiveTheirSpacing)
{
    for (const int spacing : {12, 18, 19, 20, 21, 24}) {
        SCOPED_TRACE("spacing " + std::to_string(spacing));
        CDrawnDetection detection(DrawnPage(600, {RasterStaff{100, 1100, 200, spacing, 2}}));
        ASSERT_EQ(FindStaves(detection.Page()), 1);
        ASSERT_EQ(detection.Table().Count, 1);
        EXPECT_EQ(detection.Staff(0).LineSpacing, spacing);
    }
}

// A staff whose lines 2 and 4 are faded where the scan looks for lines
// (the two bands of 2 RecSixth either side of the page's middle column)
// has long runs only at lines 1, 3 and 5, two of the page's line
// distances apart. The lines between are looked for at the scan column,
// and where they are faded there too, along the lines: a staff faded
// across both bands was lost (its first two lines two spacings apart and
// nothing found between them), and is now found at its own spacing.
TEST(DrawnLineSets, LinesFadedAtTheScanColumnAreFoundAlongTheStaff)
{
    struct FadeCase {
        const char* name;
        // The faded columns [left, right) and the faded staff's index.
        int left;
        int right;
        int staff;
    };
    for (const FadeCase& c : {FadeCase{"faded left of the middle, staff in the middle", 480, 600, 1},
                              FadeCase{"faded left of the middle, last staff", 480, 600, 2},
                              FadeCase{"faded across both bands, staff in the middle", 480, 720, 1},
                              FadeCase{"faded across both bands, last staff", 480, 720, 2}}) {
        SCOPED_TRACE(c.name);
        const std::vector<RasterStaff> staves = {StaffAt(100), StaffAt(300), StaffAt(500)};
        CTestPage page = DrawnPage(700, staves);
        const RasterStaff& faded = staves[static_cast<std::size_t>(c.staff)];
        for (const int k : {1, 3})
            FillWhite(page, c.left, faded.LineY(k), c.right, faded.LineY(k) + faded.thickness);
        CDrawnDetection detection(page);
        ASSERT_EQ(FindStaves(detection.Page()), 1);
        ASSERT_EQ(detection.Table().Count, 3);
        const StaffRecord& staff = detection.Staff(c.staff);
        EXPECT_EQ(staff.LineSpacing, 20);
        for (int b = 0; b < staff.BreakCount; ++b)
            for (int k = 0; k < kStaffLineCount; ++k)
                EXPECT_NEAR(staff.Breaks[b].y[k], faded.LineY(k), 1) << "breakpoint " << b << ", line " << k;
    }
}

// ---- Storing a staff ----

struct StoreCase {
    const char* name;
    int left;
    int right;
    int squeeze;
    bool stored;
    int spacing = 20;
};

TEST(DrawnStaffStore, ShortStavesAndCloseLinesAreNotStored)
{
    const std::vector<StoreCase> cases = {
        {"long staff", 100, 1100, 0, true},
        // W / 8 is 150 pixels.
        {"an eighth of the page", 500, 650, 0, true},
        {"shorter than an eighth", 500, 649, 0, false},
        // Adjacent lines at the left end within min((20 + 1) / 2, 2 RecUnit)
        // = 8 rows.
        {"lines 8 rows apart", 100, 1100, 8, true},
        {"lines 7 rows apart", 100, 1100, 7, false},
        // Eight spacings of 12 rows are less than W / 8: a staff as short as
        // a clef, a signature and a note is stored.
        {"eight spacings, shorter than an eighth", 500, 596, 0, true, 12},
        {"shorter than eight spacings", 500, 595, 0, false, 12},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawnDetection detection(DrawnPage(600, {}));
        std::vector<std::int16_t> counts(2000);
        LineSet set = LevelSet(detection.Page(), c.left, c.right, 200, c.spacing, c.squeeze);
        EXPECT_EQ(StoreStaff(detection.Page(), detection.Table(), set, counts), c.stored);
        EXPECT_EQ(detection.Table().Count, c.stored ? 1 : 0);
        if (!c.stored)
            continue;
        const StaffRecord& staff = detection.Staff(0);
        EXPECT_EQ(staff.XStart, c.left);
        EXPECT_EQ(staff.XEnd, c.right);
        EXPECT_EQ(staff.LineSpacing, c.spacing);
        // Four points, eight point words a line: two halvings, five
        // breakpoints.
        EXPECT_EQ(staff.BreakCount, 5);
        const int step = (c.right - c.left) >> 2;
        EXPECT_EQ(staff.Breaks[1].x, c.left + step);
        EXPECT_EQ(staff.Breaks[2].x, (c.left + c.right) / 2);
        EXPECT_EQ(staff.Breaks[3].x, c.right - step);
    }
}

// Staves no wider than the scan's band (4 RecSixth, 200 pixels): the
// lines' ends are found where the ink ends, not RecSixth beyond on white
// page (which put a staff's start 35 pixels left of its lines and made it
// long enough to pass as a wider one), and a staff of some ten spacings,
// shorter than an eighth of the page, is stored.
TEST(DrawnStaffStore, ShortStavesEndWhereTheirLinesEnd)
{
    struct ShortCase {
        const char* name;
        RasterStaff staff;
    };
    for (const ShortCase& c : {ShortCase{"ten spacings of 13", RasterStaff{100, 230, 200, 13, 2}},
                               ShortCase{"ten spacings of 17", RasterStaff{100, 270, 200, 17, 2}},
                               ShortCase{"longer than an eighth", RasterStaff{100, 300, 200, 20, 2}}}) {
        SCOPED_TRACE(c.name);
        CDrawnDetection detection(DrawnPage(600, {c.staff}));
        ASSERT_EQ(FindStaves(detection.Page()), 1);
        ASSERT_EQ(detection.Table().Count, 1);
        const StaffRecord& staff = detection.Staff(0);
        const int unit = detection.Page().RecUnit();
        EXPECT_NEAR(staff.XStart, c.staff.left, unit);
        EXPECT_NEAR(staff.XEnd, c.staff.right, unit);
        EXPECT_EQ(staff.LineSpacing, c.staff.spacing);
    }
}

// A staff whose breakpoints lie in black squares is no staff.
TEST(DrawnStaffStore, StaffInBlackIsNotStored)
{
    CTestPage page = DrawnPage(600, {StaffAt(200)});
    FillBlack(page, 100, 200, 1100, 282);
    CDrawnDetection detection(page);
    std::vector<std::int16_t> counts(2000);
    LineSet set = LevelSet(detection.Page(), 100, 1100, 200, 20);
    EXPECT_FALSE(StoreStaff(detection.Page(), detection.Table(), set, counts));
    EXPECT_EQ(detection.Table().Count, 0);
}

// A set whose first line lies within a spacing and RecUnit of the page top
// and whose last line lies as close to the bottom gets no added lines; one
// with room gets lines until it spans seven entries.
TEST(DrawnStaffStore, AddedLinesStayOnThePage)
{
    // The five lines of LevelSet moved to entries 3..7, on a page of
    // `height` rows; the set's first and end entries after AddLines.
    const auto added = [](int height, int top) {
        CDrawnDetection detection(DrawnPage(height, {}));
        LineSet set = LevelSet(detection.Page(), 100, 1100, top, 20);
        for (int k = 4; k >= 0; --k)
            std::copy(std::begin(set.entries[1 + k]), std::end(set.entries[1 + k]), set.entries[3 + k]);
        set.entries[0][kSetFirst] = 3;
        set.entries[0][kSetEnd] = 8;
        AddLines(detection.Page(), set);
        return set;
    };
    const LineSet tight = added(120, 20);
    EXPECT_EQ(tight.entries[0][kSetFirst], 3);
    EXPECT_EQ(tight.entries[0][kSetEnd], 8);

    const LineSet roomy = added(600, 200);
    EXPECT_EQ(roomy.entries[0][kSetFirst], 2);
    EXPECT_EQ(roomy.entries[0][kSetEnd], 9);
    // The added lines lie a spacing beyond their neighbours.
    EXPECT_EQ(LineDenseRow(roomy.entries[2]), 180);
    EXPECT_EQ(LineDenseRow(roomy.entries[8]), 300);
}

// ---- The final steps ----

struct SkewCase {
    const char* name;
    // Per staff: the length from the first breakpoint to the last, and the
    // top line's drift over it.
    std::vector<std::pair<int, int>> staves;
    std::vector<int> drifts;
    int skewRatio;
};

TEST(DrawnStaffSkew, DriftOfLongStavesGivesTheSkewRatio)
{
    const std::vector<SkewCase> cases = {
        {"level", {{1000, 0}, {1000, 3}, {1000, -3}}, {0, 3, -3}, 0},
        // 16 RecSixth is 800 pixels at 300 dpi: a staff that long has no
        // drift.
        {"short staves", {{800, 30}, {800, 30}, {802, 30}}, {0, 0, 30}, 0},
        // (1000 + 20 / 2) / 20 = 50 pixels a row, (1000 + 30 / 2) / 30 =
        // 33: a mean of 45.75.
        {"down to the right", {{1000, 20}, {1000, 20}, {1000, 30}, {1000, 20}}, {20, 20, 30, 20}, 46},
        {"up to the right", {{1000, -20}, {1000, -20}}, {-20, -20}, -50},
        // Two level staves against two slanting ones: no slant.
        {"undecided", {{1000, 0}, {1000, 0}, {1000, 20}, {1000, 20}}, {0, 0, 20, 20}, 0},
        // One level staff against four slanting ones: a slant.
        {"mostly down", {{1000, 0}, {1000, 20}, {1000, 20}, {1000, 20}, {1000, 20}}, {0, 20, 20, 20, 20}, 50},
    };
    CDrawnDetection detection(DrawnPage(600, {}));
    for (const SkewCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageStaffTable& table = detection.Table();
        table = PageStaffTable{};
        table.Count = static_cast<int>(c.staves.size());
        for (int s = 0; s < table.Count; ++s) {
            StaffRecord& staff = table.Staves[s];
            const auto [length, drift] = c.staves[static_cast<std::size_t>(s)];
            staff.BreakCount = 3;
            staff.XStart = 100;
            staff.XEnd = 100 + length;
            for (int b = 0; b < 3; ++b) {
                staff.Breaks[b].x = 100 + b * length / 2;
                for (int k = 0; k < 5; ++k)
                    staff.Breaks[b].y[k] = 100 + 100 * s + 20 * k + b * drift / 2;
            }
        }
        MeasureSkew(detection.Page(), table);
        EXPECT_EQ(table.SkewRatio, c.skewRatio);
        for (int s = 0; s < table.Count; ++s)
            EXPECT_EQ(table.Staves[s].Drift, c.drifts[static_cast<std::size_t>(s)]) << "staff " << s;
    }
}

// A breakpoint not right of its predecessor is removed; the last slot is
// cleared and XEnd follows the last breakpoint.
TEST(DrawnStaffSkew, BackwardBreakpointsAreRemoved)
{
    PageStaffTable table{};
    table.Count = 1;
    StaffRecord& staff = table.Staves[0];
    staff.BreakCount = 5;
    const int xs[5] = {100, 300, 300, 250, 900};
    for (int b = 0; b < 5; ++b) {
        staff.Breaks[b].x = xs[b];
        staff.Breaks[b].y[0] = b;
    }
    staff.XEnd = 950;
    RemoveBackwardBreakpoints(table);
    ASSERT_EQ(staff.BreakCount, 3);
    EXPECT_EQ(staff.Breaks[0].x, 100);
    EXPECT_EQ(staff.Breaks[1].x, 300);
    EXPECT_EQ(staff.Breaks[1].y[0], 1);
    EXPECT_EQ(staff.Breaks[2].x, 900);
    EXPECT_EQ(staff.Breaks[2].y[0], 4);
    EXPECT_EQ(staff.Breaks[3].x, 0);
    EXPECT_EQ(staff.Breaks[4].x, 0);
    EXPECT_EQ(staff.XEnd, 900);
}

// ---- The staff limit ----

// 37 staves: one warning, and the first 36 are kept.
TEST(DrawnStaffLimit, ThirtySeventhStaffWarnsOnce)
{
    std::vector<RasterStaff> staves;
    for (int s = 0; s < 37; ++s)
        staves.push_back(RasterStaff{100, 1100, 100 + 80 * s, 10, 2});
    CDrawnDetection detection(DrawnPage(100 + 80 * 37 + 60, staves));
    ScriptedMessageBox box;
    ASSERT_EQ(FindStaves(detection.Page()), 1);
    EXPECT_EQ(detection.Table().Count, kMaxPageStaves);
    ASSERT_EQ(box.Calls().size(), 1u);
    const platform::Message& warning = box.Calls()[0];
    EXPECT_EQ(warning.textId, IDS_REC_TOO_MANY_STAVES);
    EXPECT_EQ(warning.captionId, IDS_REC_WARNING_CAPTION);
    EXPECT_EQ(warning.icon, platform::MsgIcon::Warning);
    EXPECT_EQ(warning.Caption(), "WARNING");
    EXPECT_EQ(warning.Text(), "This version recognize up to 36 staves on page.");
    EXPECT_NEAR(detection.Staff(35).Breaks[0].y[0], 100 + 80 * 35, 1);
}

// ---- Hostile pages ----

struct HostilePage {
    const char* name;
    CTestPage page;
};

// Pages that are no music at all, or music under heavy damage: detection
// ends, frees its stores, and whatever it stores is a sound staff table.
TEST(DrawnStaffDetectionFailures, HostilePagesLeaveASoundTable)
{
    std::mt19937 random(19);
    std::vector<HostilePage> pages;
    pages.push_back({"white", CTestPage(kDrawnPageWidth, 600)});
    CTestPage black(kDrawnPageWidth, 600);
    FillBlack(black, 0, 0, kDrawnPageWidth, 600);
    pages.push_back({"black", black});
    pages.push_back({"one row", CTestPage(kDrawnPageWidth, 1)});
    pages.push_back({"tiny", CTestPage(8, 8)});
    for (int k = 0; k < 3; ++k) {
        CTestPage noise(kDrawnPageWidth, 700);
        noise.Randomise(random, false);
        pages.push_back({"random runs", noise});
    }
    for (int k = 0; k < 3; ++k) {
        CTestPage damaged = DrawnPage(900, {StaffAt(150), StaffAt(400, 60, 1190), StaffAt(650, 0, 1200)});
        std::uniform_int_distribution<int> x(0, kDrawnPageWidth - 1);
        std::uniform_int_distribution<int> y(0, 899);
        std::uniform_int_distribution<int> size(1, 60);
        for (int blot = 0; blot < 400; ++blot) {
            const int left = x(random);
            const int top = y(random);
            const bool white = blot % 2 == 0;
            if (white)
                FillWhite(damaged, left, top, left + size(random), top + size(random) / 8 + 1);
            else
                FillBlack(damaged, left, top, left + size(random) / 8 + 1, top + size(random));
        }
        pages.push_back({"damaged staves", damaged});
    }
    for (const HostilePage& hostile : pages) {
        SCOPED_TRACE(hostile.name);
        CDrawnDetection detection(hostile.page);
        ScriptedMessageBox box;
        const int result = FindStaves(detection.Page());
        EXPECT_TRUE(result == 0 || result == 1);
        EXPECT_TRUE(detection.WorkFreed());
        const PageStaffTable& table = detection.Table();
        ASSERT_GE(table.Count, 0);
        ASSERT_LE(table.Count, kMaxPageStaves);
        for (int s = 0; s < table.Count; ++s) {
            const StaffRecord& staff = table.Staves[s];
            ASSERT_GE(staff.BreakCount, 1);
            ASSERT_LE(staff.BreakCount, kMaxStaffBreaks);
            for (int b = 1; b < staff.BreakCount; ++b)
                EXPECT_GT(staff.Breaks[b].x, staff.Breaks[b - 1].x) << "staff " << s;
            EXPECT_EQ(staff.XEnd, staff.Breaks[staff.BreakCount - 1].x);
        }
    }
}

// ---- Work stores and messages on every way out ----

struct FailureCase {
    const char* name;
    // Allocations of this size fail (0: none).
    std::size_t failingBytes;
    int textId;
    int captionId;
    platform::MsgIcon icon;
};

TEST(DrawnStaffDetectionFailures, WorkStoresAreFreedOnEveryWayOut)
{
    const std::vector<FailureCase> cases = {
        {"long-run table", sizeof(LongRunTable), IDS_REC_LONG_RUNS_MEMORY, IDS_REC_MESSAGE_CAPTION,
         platform::MsgIcon::None},
        {"work block", sizeof(WorkBlock), IDS_REC_MEMORY, 0, platform::MsgIcon::None},
        {"work store", sizeof(StaffWorkStore), IDS_REC_MEMORY, 0, platform::MsgIcon::None},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawnDetection detection(DrawnPage(600, {StaffAt(200)}));
        ScriptedMessageBox box;
        ImageSetAllocFailure([&](std::size_t bytes) { return bytes == c.failingBytes; });
        const int result = FindStaves(detection.Page());
        ImageSetAllocFailure({});
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(detection.WorkFreed());
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, c.textId);
        EXPECT_EQ(box.Calls()[0].captionId, c.captionId);
        EXPECT_EQ(box.Calls()[0].icon, c.icon);
    }
}

// More than 198 line candidates through the middle of the page end the
// scan: detection fails without a message and frees its stores.
TEST(DrawnStaffDetectionFailures, TooManyLongRunsFreeTheStores)
{
    CTestPage page(kDrawnPageWidth, 1400);
    for (int y = 20; y < 1380; y += 6)
        FillBlack(page, 450, y, 750, y + 1);
    CDrawnDetection detection(page);
    ScriptedMessageBox box;
    EXPECT_EQ(FindStaves(detection.Page()), 0);
    EXPECT_TRUE(detection.WorkFreed());
    EXPECT_TRUE(box.Calls().empty());
    EXPECT_EQ(detection.Table().Count, 0);
}

// Without its buffer, system detection reports and leaves the staves'
// joins clear.
TEST(DrawnStaffDetectionFailures, SystemsWithoutTheirBuffer)
{
    CDrawnDetection detection(DrawnPage(600, {StaffAt(200)}));
    ScriptedMessageBox box;
    ASSERT_EQ(FindStaves(detection.Page()), 1);
    ASSERT_EQ(detection.Table().Count, 1);
    ImageSetAllocFailure([](std::size_t bytes) { return bytes == 2 * kDrawnPageWidth; });
    const int result = GetSystems(detection.Page(), detection.Table());
    ImageSetAllocFailure({});
    EXPECT_EQ(result, 0);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_REC_SYSTEMS_MEMORY);
    EXPECT_EQ(box.Calls()[0].captionId, IDS_REC_ERROR_CAPTION);
    EXPECT_EQ(box.Calls()[0].Text(), "Get systems: Not enough memory.");
    EXPECT_EQ(box.Calls()[0].Caption(), "ERROR");
    EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
}

} // namespace
