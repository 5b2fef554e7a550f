// The clef search on pages engraved by LilyPond (treble, bass, alto and
// tenor clefs at 300 and 600 dpi and at three line spacings, the staff
// table and the clefs' truth from the page's truth), the start-clef
// decision and the C clef's kind as tables, the peak regions of a profile,
// and clef changes handed to the localizer.

#include "recognition/barline_truth.h"
#include "recognition/engraved_pages.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_search.h"
#include "recognition/signs/column_operations.h"
#include "sign_pages.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace
{

// The clef kind the truth's glyph and box say for a staff's lines.
int TruthKind(const nlohmann::json& clef, const StaffRecord& staff)
{
    const std::string glyph = clef["glyph"].get<std::string>();
    if (glyph.rfind("clefs.G", 0) == 0)
        return kClefTreble;
    if (glyph.rfind("clefs.F", 0) == 0)
        return kClefBass;
    if (glyph.rfind("clefs.C", 0) != 0)
        return 0;
    const auto& box = clef["box"];
    const double middle = (box[1].get<double>() + box[3].get<double>()) / 2;
    int nearest = 0;
    for (int k = 1; k < kStaffLineCount; ++k)
        if (std::abs(staff.Breaks[0].y[k] - middle) < std::abs(staff.Breaks[0].y[nearest] - middle))
            nearest = k;
    return nearest == 1   ? kClefTenor
           : nearest == 2 ? kClefAlto
           : nearest == 3 ? kClefMezzoSoprano
                          : 0;
}

struct StartClefTally {
    int staves = 0;
    int right = 0;
    std::vector<std::string> wrong;
    std::map<int, int> kinds; // staves by the truth's kind
};

void TallyStartClefs(const std::string& name, StartClefTally& tally)
{
    CSignPage page(name);
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    for (int s = 0; s < page.Staves(); ++s) {
        const StaffRowSet rows = page.Rows(s);
        const StaffRecord& staff = *rows.m_pStaff;
        int expected = 0;
        for (const auto& clef : page.Truth()["clefs"])
            if (clef["staff"].get<int>() == s &&
                clef["box"][0].get<double>() < staff.XStart + 2 * staff.LineSpacing) {
                expected = TruthKind(clef, staff);
                break;
            }
        SRect rect{};
        const int code = RecognizeStartClef(page.Page(), rect, lists.Buffers(), staff, s);
        ++tally.staves;
        ++tally.kinds[expected];
        if (code == expected)
            ++tally.right;
        else
            tally.wrong.push_back(name + " staff " + std::to_string(s) + ": " +
                                  std::to_string(code) + " for " + std::to_string(expected));
    }
    EXPECT_TRUE(lists.GuardsHold()) << name;
}

TEST(StartClefs, EngravedClefsAreRecognisedOnNearlyEveryStaff)
{
    StartClefTally tally;
    for (const char* name :
         {"keys-1", "keys-2", "keys-3", "keys-4", "keys-5", "keys-6", "keys-7", "systems-1",
          "groups-1", "groups-2", "symbols_16-1", "symbols_20-1", "symbols_25-1", "systems_600-1",
          "groups_600-1", "staves_600-1", "piano_600-1"})
        TallyStartClefs(name, tally);
    std::string misses;
    for (const std::string& line : tally.wrong)
        misses += "\n  " + line;
    std::printf("start clefs: %d of %d staves%s\n", tally.right, tally.staves, misses.c_str());
    for (const auto& [kind, staves] : tally.kinds)
        std::printf("  kind %d: %d staves\n", kind, staves);
    for (int kind : {kClefTreble, kClefBass, kClefAlto, kClefTenor})
        EXPECT_GT(tally.kinds[kind], 0) << "the pages hold every kind but mezzo-soprano";
    EXPECT_GE(tally.right * 100, 98 * tally.staves) << misses;
}

// A start clef's rectangle, widened over its tail, ends where the truth's
// box of the clef ends: at small staff heights the peak regions stop short
// of a treble clef's thin lower-bowl arc, which then stood unmasked beside
// the clef (read as an eighth rest). It reaches no further than a pixel or
// two of anti-aliasing beyond, so a key signature's first accidental stays
// out.
TEST(StartClefs, TheMaskedBoxReachesTheClefsRightEdge)
{
    constexpr int kShortBy = 1; // pixels the box may end left of the truth's
    constexpr int kLongBy = 2;  // pixels it may end right of it
    for (const char* name : {"dynamics_16-1", "symbols_16-1", "symbols_20-1", "symbols_25-1",
                             "keys-1", "groups-1", "piano_600-1"}) {
        CSignPage page(name);
        CSignWorkLists lists(page.Page().Width(), page.Page().Height());
        for (int s = 0; s < page.Staves(); ++s) {
            const StaffRecord& staff = *page.Rows(s).m_pStaff;
            SRect rect{};
            if (RecognizeStartClef(page.Page(), rect, lists.Buffers(), staff, s) == 0)
                continue;
            ExtendClefOverItsTail(page.Page(), rect, lists.Buffers().m_Profile,
                                  rect.bottom - rect.top);
            for (const auto& clef : page.Truth()["clefs"]) {
                const auto& box = clef["box"];
                if (clef["staff"].get<int>() != s || box[0].get<double>() > rect.right)
                    continue;
                const double right = box[2].get<double>();
                EXPECT_GE(rect.right, right - kShortBy) << name << " staff " << s;
                EXPECT_LE(rect.right, right + kLongBy) << name << " staff " << s;
                break;
            }
        }
        EXPECT_TRUE(lists.GuardsHold()) << name;
    }
}

// The staff's clean column: lines only, left of the start clef.
constexpr int kCleanColumnOffset = 8;

// Rows of staff `s` of a truth, half a staff height beyond its lines.
struct StaffRows {
    int top;
    int bottom;
};
StaffRows RowsOf(const nlohmann::json& truth, int s)
{
    const auto& lines = truth["staves"][s]["lines"];
    const int top = static_cast<int>(lines[0]["y"].get<double>());
    const int bottom = static_cast<int>(lines[4]["y"].get<double>()) + 3;
    return StaffRows{top - (bottom - top) / 2, bottom + (bottom - top) / 2};
}

// Columns [left, right) of staff `s` made bare staff lines.
void Clean(CTestPage& page, const nlohmann::json& truth, int s, int left, int right)
{
    const StaffRows rows = RowsOf(truth, s);
    const int clean =
        static_cast<int>(truth["staves"][s]["lines"][0]["x1"].get<double>()) + kCleanColumnOffset;
    for (int y = rows.top; y < rows.bottom; ++y)
        for (int x = left; x < right; ++x)
            page.SetBlack(x, y, page.Black(clean, y));
}

// The start clef of staff `s` copied with its lines to column `to`;
// returns its truth box moved there.
SRect PasteStartClef(CTestPage& page, const nlohmann::json& truth, int s, int to)
{
    const auto& box = truth["clefs"][s]["box"];
    const int left = static_cast<int>(box[0].get<double>()) - 1;
    const int right = static_cast<int>(box[2].get<double>()) + 2;
    const StaffRows rows = RowsOf(truth, s);
    for (int y = rows.top; y < rows.bottom; ++y)
        for (int x = left; x < right; ++x)
            page.SetBlack(to + x - left, y, page.Black(x, y));
    return SRect{static_cast<std::int16_t>(to), static_cast<std::int16_t>(box[1].get<double>()),
                 static_cast<std::int16_t>(to + right - left),
                 static_cast<std::int16_t>(box[3].get<double>())};
}

// A staff whose clef is left out gets no clef.
TEST(StartClefs, AStaffWithoutAClefGetsNone)
{
    for (const char* name : {"systems-1", "symbols_20-1"}) {
        CSignPage page(name, [](CTestPage& image, const nlohmann::json& truth) {
            for (const auto& clef : truth["clefs"]) {
                const auto& box = clef["box"];
                Clean(image, truth, clef["staff"].get<int>(),
                      static_cast<int>(box[0].get<double>()) - 1,
                      static_cast<int>(box[2].get<double>()) + 2);
            }
        });
        CSignWorkLists lists(page.Page().Width(), page.Page().Height());
        for (int s = 0; s < page.Staves(); ++s) {
            const StaffRowSet rows = page.Rows(s);
            SRect rect{};
            EXPECT_EQ(RecognizeStartClef(page.Page(), rect, lists.Buffers(), *rows.m_pStaff, s), 0)
                << name << " staff " << s;
            EXPECT_GE(rect.left, rows.m_pStaff->XStart)
                << "the rectangle's left is raised to the staff's start";
        }
    }
}

// The treble score must pass 0.72, the bass score 0.62, the C clef score
// 0.55. On the accuracy pages every treble clef scores at least 0.755 as a
// treble; the F and C clefs of the noisy pages score up to 0.70 as one,
// and as F clefs down to 0.634 (rows marked "noisy", as measured).
TEST(StartClefs, TheDecisionByTheThreeBestScores)
{
    struct Case {
        double g, f, c;
        int code;
    };
    const Case cases[] = {
        {0.72, 0.62, 0.55, 0},            // none passes its threshold
        {0.73, 0.0, 0.0, kClefTreble},    //
        {0.75, 0.75, 0.75, kClefTreble},  // treble wins ties
        {0.60, 0.70, 0.70, kClefBass},    // bass wins a tie with the C clef
        {0.73, 0.80, 0.0, kClefBass},     // the higher of two passing scores
        {0.60, 0.60, 0.56, kClefAlto},    // the C clef alone
        {0.50, 0.67, 0.68, kClefAlto},    // above the bass score
        {0.73, 0.60, 0.80, kClefAlto},    // above the treble score
        {0.60, 0.80, 0.50, kClefBass},    //
        {0.62, 0.61, 0.54, 0},            //
        {0.699, 0.634, 0.0, kClefBass},   // noisy: an F clef
        {0.678, 0.533, 0.670, kClefAlto}, // noisy: a C clef
        {0.591, 0.635, -1.0, kClefBass},  // noisy: an F clef
        {0.755, 0.416, 0.0, kClefTreble}, // the lowest treble clef
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideStartClef(c.g, c.f, c.c), c.code) << c.g << ", " << c.f << ", " << c.c;
}

TEST(ClefKinds, ACClefsKindByItsMarginsAroundAQuarterOfTheStaff)
{
    // Staff from 100 to 180: a quarter of its height is 20.
    struct Case {
        int a, b; // the symbol's top below the staff's top, its bottom above the staff's bottom
        int kind;
    };
    const Case cases[] = {
        {10, 10, kClefAlto},         {0, 19, kClefAlto},         {19, 0, kClefAlto},
        {0, 20, kClefTenor},         {20, 0, kClefMezzoSoprano}, {-5, 30, kClefTenor},
        {30, -5, kClefMezzoSoprano},
    };
    for (const Case& c : cases) {
        const SRect rect{0, static_cast<std::int16_t>(100 + c.a), 40,
                         static_cast<std::int16_t>(180 - c.b)};
        EXPECT_EQ(CClefKind(rect, 100, 180), c.kind) << c.a << ", " << c.b;
    }
}

TEST(PeakRegions, ExtendLeftWhileStrongAndRightUntilWeakColumnsGather)
{
    struct Case {
        const char* name;
        std::vector<std::int16_t> profile;
        int threshold;
        int start;
        int result, first, last, peak;
    };
    const std::vector<Case> cases = {
        {"at or below the threshold", {0, 9, 9, 0}, 9, 1, -1, 1, 1, 1},
        {"left while above", {9, 12, 11, 15, 0}, 10, 3, 15, 1, 3, 3},
        {"right until a weak column", {0, 12, 13, 20, 8, 30}, 10, 1, 20, 1, 3, 3},
        // t = 12: weak columns lie in (10, 12]; more than 12 >> 2 = 3 end it.
        {"weak columns gather", {13, 12, 12, 12, 12, 30}, 12, 0, 13, 0, 3, 0},
        {"a strong column forgives", {13, 12, 12, 12, 20, 12, 12, 12, 12, 40}, 12, 0, 20, 0, 7, 4},
    };
    for (const Case& c : cases) {
        int start = c.start;
        int end = -7;
        int peak = -7;
        const int result = FindPeakRegion(c.profile, static_cast<int>(c.profile.size()),
                                          c.threshold, start, end, peak);
        EXPECT_EQ(result, c.result) << c.name;
        if (result < 0)
            continue;
        EXPECT_EQ(start, c.first) << c.name;
        EXPECT_EQ(end, c.last) << c.name;
        EXPECT_EQ(peak, c.peak) << c.name;
    }
}

// One column projection of a window serves the three finders: each leaves
// it as it found it, in both modes, on windows of every staff of the clef
// changes page (a measure wide, slid along each staff by half a measure).
TEST(ClefFinders, TheWindowsProjectionIsLeftAsItWasFound)
{
    CSignPage page("clef_changes-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    const std::span<std::int16_t> profile = lists.Buffers().m_Profile;
    CLocalizer localizer;
    for (int s = 0; s < page.Staves(); ++s) {
        const StaffRecord& staff = *page.Rows(s).m_pStaff;
        const auto top = static_cast<std::int16_t>(staff.Breaks[0].y[0]);
        const auto bottom = static_cast<std::int16_t>(staff.Breaks[0].y[kStaffLineCount - 1]);
        const int h = bottom - top;
        for (int x = staff.XStart; x + 2 * h <= staff.XEnd; x += h) {
            const SRect window{static_cast<std::int16_t>(x), top, static_cast<std::int16_t>(x + 2 * h), bottom};
            const ProjectionStats stats = ProjectColumns(page.Page(), window, profile);
            const std::vector<std::int16_t> made(profile.begin(), profile.begin() + stats.count);
            const ClefFinderInput in{page.Page(), s, window, window, window, profile,
                                     lists.Buffers().m_Projection, &localizer, nullptr};
            const auto unchanged = [&](const char* finder) {
                EXPECT_TRUE(std::equal(made.begin(), made.end(), profile.begin()))
                    << finder << " on staff " << s << " at " << x;
            };
            for (const bool best : {false, true}) {
                ClefBest found;
                FindBassClefs(in, h, best ? &found : nullptr);
                unchanged("the bass finder");
                FindTrebleClefs(in, stats.min, best ? &found : nullptr);
                unchanged("the treble finder");
                FindCClefs(in, stats.min, best ? &found : nullptr);
                unchanged("the C clef finder");
            }
        }
    }
}

// A clef change pasted into a cleaned measure of a staff, just before its
// barline or in the middle of the measure, goes once to the localizer with
// its inside-staff code, and its rectangle into the staff's block.
TEST(ClefChanges, EachChangeGoesOnceToTheLocalizerWithItsCode)
{
    struct Case {
        const char* name;
        int staff;
        int kind;
        bool beforeBarline;
    };
    const Case cases[] = {
        {"treble before the barline", 0, kClefTreble, true},
        {"treble mid-measure", 0, kClefTreble, false},
        {"alto before the barline", 3, kClefAlto, true},
        {"alto mid-measure", 3, kClefAlto, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRect pasted{};
        int gapLeft = 0;
        int gapRight = 0;
        CSignPage page("systems-1", [&](CTestPage& image, const nlohmann::json& truth) {
            // The second measure: the first barline right of the start clef
            // and the next.
            std::vector<TruthBarline> bars = TruthBarlinesOf(truth, c.staff);
            const double clefRight = truth["clefs"][c.staff]["box"][2].get<double>();
            std::erase_if(bars, [&](const TruthBarline& bar) { return bar.x < clefRight; });
            ASSERT_GE(bars.size(), 2u);
            gapLeft = static_cast<int>(std::ceil(bars[0].x + bars[0].width)) + 4;
            gapRight = static_cast<int>(bars[1].x) - 1;
            Clean(image, truth, c.staff, gapLeft, gapRight);
            const auto& box = truth["clefs"][c.staff]["box"];
            const int width = static_cast<int>(box[2].get<double>() - box[0].get<double>()) + 3;
            const int to =
                c.beforeBarline ? gapRight - 20 - width : (gapLeft + gapRight - width) / 2;
            pasted = PasteStartClef(image, truth, c.staff, to);
            gapRight = static_cast<int>(std::ceil(bars[1].x + bars[1].width));
        });
        CSignWorkLists lists(page.Page().Width(), page.Page().Height());
        lists.SelectStaffBlock(c.staff);
        page.Rows(c.staff);
        CLocalizer localizer;
        const SRect gap{static_cast<std::int16_t>(gapLeft - 4), 0,
                        static_cast<std::int16_t>(gapRight), 0};
        EXPECT_EQ(RecognizeClefChange(page.Page(), localizer, gap, lists.Buffers(), c.staff), 0);
        ASSERT_EQ(localizer.Clefs().GetCount(), 1);
        const CLocCodeItem& item = localizer.Clefs().Get(0);
        EXPECT_EQ(item.m_nCode, kClefInsideStaff | c.kind);
        EXPECT_EQ(item.m_nStave, c.staff);
        EXPECT_LT(std::abs(item.m_rc.left - pasted.left), 8);
        const RectList block(lists.Buffers().m_StaffBlock);
        ASSERT_EQ(block.End(), 8);
        EXPECT_EQ(block.RectAt(4).left, item.m_rc.left);
        EXPECT_TRUE(lists.GuardsHold());
    }
}

} // namespace
