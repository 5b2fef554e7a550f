// Staff and system detection on pages engraved by LilyPond, each held
// against its truth: the staves with the y of their lines at every
// breakpoint, their spacing and ends, the systems joined at the left end
// and the staves joined by span bars at the right end.

#include "barline_truth.h"
#include "engraved_pages.h"
#include "staff_truth.h"

#include "images/image_list.h"
#include "images/image_rotate.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/staff_detection/staff_detection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace
{

struct EngravedStaffPage {
    const char* name;
    // The y of a line at a breakpoint lies this close to the truth.
    double lineTolerance;
};

class EngravedStaffDetection : public ::testing::TestWithParam<EngravedStaffPage>
{
};

TEST_P(EngravedStaffDetection, FindsTheStavesAndSystemsOfTheTruth)
{
    const EngravedStaffPage& row = GetParam();
    const nlohmann::json truth = LoadPageTruth(row.name);
    const CTestPage page = LoadEngravedPage(row.name);
    CBuiltPage built(page, truth.value("dpi", 300));
    PageStaffTable* table = built.Page().AllocStaffTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(FindStaves(built.Page()), 1);
    // The work stores are gone once detection is done.
    EXPECT_EQ(built.Page().GetLongRunTable(), nullptr);
    EXPECT_EQ(built.Page().GetStaffWorkStore(), nullptr);
    EXPECT_EQ(built.Page().GetWorkBlock(), nullptr);

    const auto& staves = truth["staves"];
    ASSERT_EQ(table->Count, static_cast<int>(staves.size()));
    const int unit = built.Page().RecUnit();
    for (int s = 0; s < table->Count; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        const StaffRecord& staff = table->Staves[s];
        const auto& lines = staves[static_cast<std::size_t>(s)]["lines"];
        EXPECT_NEAR(staff.LineSpacing, TruthLineSpacing(lines), 1.0);
        EXPECT_NEAR(staff.XStart, lines[0]["x1"].get<double>(), 2.0 * unit);
        EXPECT_NEAR(staff.XEnd, lines[0]["x2"].get<double>(), 2.0 * unit);
        for (int b = 0; b < staff.BreakCount; ++b)
            for (int k = 0; k < kStaffLineCount; ++k)
                EXPECT_NEAR(staff.Breaks[b].y[k], TruthLineY(lines[k], staff.Breaks[b].x), row.lineTolerance)
                    << "breakpoint " << b << " at x " << staff.Breaks[b].x << ", line " << k;
    }
    EXPECT_EQ(DetectedSystems(*table), TruthSystems(truth));
    PageStaffTable expected{};
    FillStaffTableFromTruth(built.Page(), expected, truth);
    for (int s = 0; s < table->Count; ++s)
        EXPECT_EQ(table->Staves[s].Links & (kStaffJoinBelow | kStaffJoinAbove),
                  expected.Staves[s].Links & (kStaffJoinBelow | kStaffJoinAbove))
            << "staff " << s;
}

std::string StaffPageName(const ::testing::TestParamInfo<EngravedStaffPage>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedStaffDetection,
                         ::testing::Values(EngravedStaffPage{"systems-1", 2}, EngravedStaffPage{"groups-1", 2},
                                           EngravedStaffPage{"staves-1", 2}, EngravedStaffPage{"staves-2", 2},
                                           EngravedStaffPage{"staves-3", 2},
                                           EngravedStaffPage{"systems_600-1", 3},
                                           EngravedStaffPage{"groups_600-1", 3},
                                           EngravedStaffPage{"staves_600-1", 3},
                                           EngravedStaffPage{"staves_600-2", 3},
                                           EngravedStaffPage{"staves_600-3", 3},
                                           EngravedStaffPage{"systems_border-1", 2},
                                           EngravedStaffPage{"time_signatures_16-1", 2},
                                           EngravedStaffPage{"time_signatures_16-2", 2},
                                           EngravedStaffPage{"time_signatures_20-1", 2},
                                           EngravedStaffPage{"time_signatures_16_600-1", 3},
                                           EngravedStaffPage{"keys-4", 2},
                                           EngravedStaffPage{"keys-6", 2},
                                           // Its truth lies 2.5 rows below the lines.
                                           EngravedStaffPage{"groups-2", 3}),
                         StaffPageName);

// The engraved page turned by `degrees` (clockwise on screen, so that
// positive angles drift downwards to the right).
struct TurnedPage {
    const char* name;
    double degrees;
};

class TurnedPageSlant : public ::testing::TestWithParam<TurnedPage>
{
};

// The staves of a turned page are all found, and SkewRatio, the
// horizontal length per pixel of drift, follows the turn: its sign the
// turn's and its size 1 / tan(angle) within a fifth.
TEST_P(TurnedPageSlant, SkewRatioFollowsTheTurn)
{
    const TurnedPage& row = GetParam();
    const nlohmann::json truth = LoadPageTruth(row.name);
    const CTestPage page = LoadEngravedPage(row.name);
    CBuiltPage built(page, truth.value("dpi", 300));
    PageStaffTable* table = built.Page().AllocStaffTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(FindStaves(built.Page()), 1);
    ASSERT_EQ(table->Count, static_cast<int>(truth["staves"].size()));
    const double expected = 1 / std::tan(row.degrees * std::numbers::pi / 180);
    EXPECT_GT(table->SkewRatio * row.degrees, 0) << table->SkewRatio;
    EXPECT_NEAR(table->SkewRatio, expected, std::abs(expected) / 5);
    for (int s = 0; s < table->Count; ++s)
        EXPECT_GT(table->Staves[s].Drift * row.degrees, 0) << "staff " << s;
}

std::string TurnedPageName(const ::testing::TestParamInfo<TurnedPage>& info)
{
    return StaffPageName(::testing::TestParamInfo<EngravedStaffPage>({info.param.name, 0}, info.index));
}

// Half a degree drifts by more than the 15 pixels of a level staff only
// at 600 dpi.
INSTANTIATE_TEST_SUITE_P(Pages, TurnedPageSlant,
                         ::testing::Values(TurnedPage{"systems_tilt_n15-1", -1.5},
                                           TurnedPage{"systems_tilt_p15-1", 1.5},
                                           TurnedPage{"systems_rotated-1", 0.8},
                                           TurnedPage{"systems_600_tilt_n05-1", -0.5},
                                           TurnedPage{"systems_600_tilt_p05-1", 0.5}),
                         TurnedPageName);

// A scanned page found slanting is turned straight as File > Recognize
// turns it (by the angle its SkewRatio gives, three shears in place) and
// read again: every staff is found once more, level. On the 200 dpi beams
// page the first staff's 32nd beams rise from one line to the next; the
// lines' ends, followed along them, must go back to their lines before
// lines are merged, or the first staff's lines merge into three.
TEST(EngravedStaffPages, AScanTurnedStraightKeepsEveryStaff)
{
    const char* name = "beams_20_scan200-1";
    const nlohmann::json truth = LoadPageTruth(name);
    const int dpi = truth.value("dpi", 300);
    const ImageListPtr image = LoadEngravedImage(name);
    ASSERT_NE(image, nullptr);
    ImageRecord* record = ImageListGet(image.get(), 0);
    int skewRatio = 0;
    {
        CBuiltPage built(CTestPage(*record), dpi);
        ASSERT_NE(built.Page().AllocStaffTable(), nullptr);
        ASSERT_EQ(FindStaves(built.Page()), 1);
        skewRatio = built.Page().StaffTable()->SkewRatio;
    }
    ASSERT_NE(skewRatio, 0) << "the scan slants";
    ASSERT_EQ(ImageShearRotate(record, -std::atan(1.0 / skewRatio) * 180 / std::numbers::pi, 1), 0);
    CBuiltPage built(CTestPage(*record), dpi);
    PageStaffTable* table = built.Page().AllocStaffTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(FindStaves(built.Page()), 1);
    EXPECT_EQ(table->SkewRatio, 0);
    ASSERT_EQ(table->Count, static_cast<int>(truth["staves"].size()));
    for (int s = 0; s < table->Count; ++s)
        EXPECT_NEAR(table->Staves[s].LineSpacing,
                    TruthLineSpacing(truth["staves"][static_cast<std::size_t>(s)]["lines"]), 1.0)
            << "staff " << s;
}

// Level pages: SkewRatio 0, and no Drift on a staff of 16 RecSixth or
// less.
TEST(EngravedStaffPages, LevelPageHasNoSkew)
{
    for (const char* name : {"systems-1", "groups-1", "staves-3", "systems_600-1"}) {
        SCOPED_TRACE(name);
        const nlohmann::json truth = LoadPageTruth(name);
        const CTestPage page = LoadEngravedPage(name);
        CBuiltPage built(page, truth.value("dpi", 300));
        PageStaffTable* table = built.Page().AllocStaffTable();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(FindStaves(built.Page()), 1);
        EXPECT_EQ(table->SkewRatio, 0);
        for (int s = 0; s < table->Count; ++s) {
            const StaffRecord& staff = table->Staves[s];
            EXPECT_LE(std::abs(staff.Drift), 2) << "staff " << s;
            if (staff.XEnd - staff.XStart <= 16 * built.Page().RecSixth()) {
                EXPECT_EQ(staff.Drift, 0) << "staff " << s;
            }
        }
    }
}

// Impulse noise over the whole page leaves the number of staves as it is.
TEST(EngravedStaffPages, NoisyPageKeepsItsStaffCount)
{
    const nlohmann::json truth = LoadPageTruth("systems_noisy-1");
    const CTestPage page = LoadEngravedPage("systems_noisy-1");
    CBuiltPage built(page);
    PageStaffTable* table = built.Page().AllocStaffTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(FindStaves(built.Page()), 1);
    EXPECT_EQ(table->Count, static_cast<int>(truth["staves"].size()));
}

// Staves shorter than the middle of the page cross no row of the scan's
// first band: the scan moves to the middle of the page's ink and finds
// them all, and the work stores are freed all the same.
TEST(EngravedStaffPages, ShortStavesFoundWhereTheInkIs)
{
    const nlohmann::json truth = LoadPageTruth("keys-1");
    const CTestPage page = LoadEngravedPage("keys-1");
    CBuiltPage built(page);
    ASSERT_NE(built.Page().AllocStaffTable(), nullptr);
    EXPECT_EQ(FindStaves(built.Page()), 1);
    EXPECT_EQ(built.Page().StaffTable()->Count, static_cast<int>(truth["staves"].size()));
    EXPECT_LT(built.Page().ScanColumn(), page.Width() / 2);
    EXPECT_EQ(built.Page().GetLongRunTable(), nullptr);
    EXPECT_EQ(built.Page().GetStaffWorkStore(), nullptr);
    EXPECT_EQ(built.Page().GetWorkBlock(), nullptr);
}

} // namespace
