// The rules of the line-symbol finder one at a time, on pages drawn pixel
// by pixel or by ImageMagick: the numeral test over the ten digits, the
// removal of two arcs of one closed shape, and the end refiner where its
// line has no slope.

#include "recognition/localizers/line_symbols.h"
#include "recognition/localizers/localizer.h"

#include "images/image_files.h"
#include "images/recognition_options.h"
#include "images/image_list.h"
#include "recognition/symbols/engraved_staves.h"
#include "recognition/test_page.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A set over a page with no staves, its units those of a staff with a line
// spacing of 20 pixels.
struct DrawnSet {
    explicit DrawnSet(const CTestPage& drawn) : built(drawn)
    {
        table.Count = 0;
        set.Attach(built.Page(), localizer, table);
        set.m_Units = {80, 24, 10, 20, 15};
    }
    CBuiltPage built;
    CLocalizer localizer;
    PageStaffTable table{};
    CLineSymbolSet set;
};

// The ten digits drawn by ImageMagick in Liberation Serif bold italic at
// 40 points, as a scanner's 1-bit pages (one run: the font loads slowly).
class DigitThree : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("orvanta_digits_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::string command = "convert -font Liberation-Serif-Bold-Italic -bordercolor white -pointsize 40";
        for (char digit = '0'; digit <= '9'; ++digit)
            command += std::string(" label:") + digit;
        command += " -border 6 -threshold 50% -type bilevel -compress Group4 +adjoin '" +
                   (folder / "digit%d.tif").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (int k = 0; k <= 9; ++k) {
            int code = 0;
            const std::string file = (folder / ("digit" + std::to_string(k) + ".tif")).string();
            ImageListPtr list = ImageLoadFile(file.c_str(), &code);
            ASSERT_NE(list, nullptr) << file;
            s_digits.emplace_back(*ImageListGet(list.get(), 0));
        }
        std::filesystem::remove_all(folder);
    }
    static void TearDownTestSuite() { s_digits.clear(); }

    static inline std::vector<CTestPage> s_digits;
};

// No digit but a 3 has three bars open on the left: the 5 and the 8 close
// it between two bars, the others have no three bars; the 2, whose arched
// top row pattern a rounded 3 shares, is open on the right below its middle
// bar. This font's 3 passes (its rounded top was refused while the arch
// alone refused a numeral).
TEST_F(DigitThree, NoOtherDigitPasses)
{
    ASSERT_EQ(s_digits.size(), 10u);
    for (int digit = 0; digit <= 9; ++digit) {
        const CTestPage& page = s_digits[static_cast<std::size_t>(digit)];
        DrawnSet drawn(page);
        LRect box{0, 0, page.Width(), page.Height()};
        EXPECT_EQ(drawn.set.IsDigitThree(box, -1, nullptr, true), digit == 3) << digit;
    }
}

// LilyPond's numeral in the gap of a bracket passes, the box narrowed to
// it; a 3 taller than three line spacings is no tuplet numeral.
TEST_F(DigitThree, EngravedNumeralPassesATallThreeFails)
{
    CEngravedStaves staves("line_symbols-3");
    CLocalizer localizer;
    CLineSymbolSet set;
    set.Attach(staves.Page(), localizer, staves.Table());
    set.m_Units = {80, 24, 10, 20, 15};
    LRect box{401, 85, 434, 128};
    ASSERT_TRUE(set.IsDigitThree(box, -1, nullptr, true));
    EXPECT_GT(box.left, 401);
    EXPECT_GT(box.top, 85);
    EXPECT_LT(box.right, 434);
    EXPECT_LT(box.bottom, 128);

    // The same numeral (24 rows) against line spacings of 7 pixels: taller
    // than three of them.
    set.m_Units.S = 7;
    LRect again{401, 85, 434, 128};
    EXPECT_FALSE(set.IsDigitThree(again, -1, nullptr, true));
}

// A scanned page's numeral of a curved tuplet bracket: its top row is
// lighter than the one under it, which is blacker than the next (rows of 7,
// 11 and 9 pixels), as a 2's arch is; but its lower bowl closes it on the
// right between its second and third bars, so it passes. (The drawn 2 of
// NoOtherDigitPasses, open there, still fails.)
TEST_F(DigitThree, AScannedNumeralWithARoundedTopPasses)
{
    CEngravedStaves staves("line_symbols_scan300-3");
    CLocalizer localizer;
    CLineSymbolSet set;
    set.Attach(staves.Page(), localizer, staves.Table());
    set.m_Units = {80, 24, 10, 20, 15};
    LRect box{1985, 458, 2012, 492};
    ASSERT_TRUE(set.IsDigitThree(box, -1, nullptr, true));
    EXPECT_EQ(box.top, 462);
    EXPECT_EQ(box.bottom, 488);
}

// A cup drawn as a fermata's arc (3 pixels thick, its tips `depth` above
// its bottom row `base`), with a filled round blob of `diameter` pixels in
// the middle of its bowl when the diameter is above 0; the curve the finder
// would build over it.
CLineSymbol DrawnCup(CTestPage& page, int left, int width, int base, int depth, int diameter)
{
    const double half = width / 2.0;
    const double cx = left + half;
    for (int x = left; x < left + width; ++x) {
        const double t = (x + 0.5 - cx) / half;
        const int y = base - static_cast<int>(std::lround(depth * t * t));
        for (int k = 0; k < 3; ++k)
            page.SetBlack(x, y - k, true);
    }
    const double r = diameter / 2.0;
    const double cy = base - 0.6 * depth;
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
        for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x)
            if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r)
                page.SetBlack(x, y, true);
    CLineSymbol c;
    c.m_nSymbolId = kSlurSymbolId;
    c.m_bOpensUpwards = 1;
    c.m_left = {left, base - depth};
    c.m_right = {left + width - 1, base - depth};
    c.m_rect = {left, base - depth, left + width, base};
    c.UpdateArea();
    return c;
}

// A short arc with a dot in the middle of its bowl is a fermata's, no slur;
// without the dot, with a note head's blob there, or wider than three and a
// half line spacings (20 pixels here) it may be one.
TEST(LineSymbolRules, AFermatasArcIsNoSlur)
{
    struct Case {
        const char* name;
        int width;
        int diameter;
        bool fermata;
    };
    const Case cases[] = {
        {"a fermata", 40, 10, true},
        {"no dot", 40, 0, false},
        {"a note head's blob", 40, 24, false},
        {"a dot under a wide arc", 90, 10, false},
    };
    for (const Case& c : cases) {
        CTestPage page(300, 200);
        const CLineSymbol arc = DrawnCup(page, 100, c.width, 120, 16, c.diameter);
        DrawnSet drawn(page);
        EXPECT_EQ(drawn.set.IsFermataArc(arc), c.fermata) << c.name;
    }
}

std::unique_ptr<CLineSymbol> Arc(int stave, bool cup, LinePoint left, LinePoint right, int top, int bottom)
{
    auto c = std::make_unique<CLineSymbol>();
    c->m_nStave = stave;
    c->m_nSymbolId = kSlurSymbolId;
    c->m_bOpensUpwards = cup ? 1 : 0;
    c->m_left = left;
    c->m_right = right;
    c->m_rect = {left.x + 10, top, right.x - 10, bottom};
    c->UpdateArea();
    return c;
}

// An arch and a cup whose left (or right) ends lie closer than 10 pixels
// are the two arcs of one closed shape: both go; at 10 pixels both stay.
TEST(LineSymbolRules, ArcsOfOneClosedShapeAreRemovedTogether)
{
    struct Case {
        int dx;
        bool right;
        std::size_t left;
    };
    const Case cases[] = {{9, false, 1}, {10, false, 3}, {9, true, 1}, {0, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        CTestPage page(400, 300);
        DrawnSet drawn(page);
        CLineSymbolSet& set = drawn.set;
        set.m_Curves.push_back(Arc(1, false, {100, 120}, {200, 120}, 100, 104));
        const LinePoint left = c.right ? LinePoint{150, 140} : LinePoint{100 + c.dx, 120};
        const LinePoint right = c.right ? LinePoint{200 + c.dx, 120} : LinePoint{260, 140};
        set.m_Curves.push_back(Arc(1, true, left, right, 136, 140));
        set.m_Curves.push_back(Arc(1, false, {300, 200}, {380, 200}, 180, 184));
        set.RemoveDuplicates();
        EXPECT_EQ(set.m_Curves.size(), c.left);
    }
}

// The end refiner's line through the stroke above the last run and the
// run's middle: when both lie in one column it has no slope, the refiner
// fails and the end stays where the tracer left it.
TEST(LineSymbolRules, RefinerWithoutSlopeLeavesTheEnd)
{
    CTestPage page(100, 100);
    for (int x = 10; x < 21; ++x)
        page.SetBlack(x, 50, true); // the last thin run, middle 15
    for (int y = 45; y < 50; ++y)
        page.SetBlack(15, y, true); // the stroke above it in the middle's column
    DrawnSet drawn(page);
    LinePoint end{12, 50};
    EXPECT_FALSE(drawn.set.RefineEnd(50, 10, 21, 15, true, true, true, end));
    EXPECT_EQ(end.x, 12);
    EXPECT_EQ(end.y, 50);
}

} // namespace

namespace
{

// The tuplet page (engraved unless named) searched with Triplets on.
struct TupletPage {
    explicit TupletPage(const char* name = "line_symbols-3") : staves(name)
    {
        localizer.SetSettings({.m_wFlags = kRecTriplets});
        for (int s = 0; s < staves.StaffCount(); ++s)
            staves.SetParams(s, localizer.GetStave(s).m_Params);
        localizer.LineSymbols().FindLineSymbols(staves.Page(), localizer, staves.Table());
    }
    CLineSymbolSet& Set() { return localizer.LineSymbols(); }
    const CTupletBracket* FirstComplete()
    {
        for (const auto& b : Set().m_Brackets)
            if (b->IsComplete())
                return b.get();
        return nullptr;
    }
    CEngravedStaves staves;
    CLocalizer localizer;
};

// A half bracket completed from the page: the run beyond the numeral
// becomes its missing hook, from either side.
TEST(TupletHalves, CompleteFindsTheOtherPartBeyondTheNumeral)
{
    TupletPage page;
    const CTupletBracket* whole = page.FirstComplete();
    ASSERT_NE(whole, nullptr);
    page.Set().LoadStave(whole->m_nStave);
    for (const bool keepLeft : {true, false}) {
        SCOPED_TRACE(keepLeft);
        CTupletBracket half;
        half.m_pSet = &page.Set();
        half.m_nSide = whole->m_nSide;
        half.m_nStave = whole->m_nStave;
        if (keepLeft)
            half.SetLeftHook(whole->m_leftHook);
        else
            half.SetRightHook(whole->m_rightHook);
        EXPECT_TRUE(half.Complete(page.Set(), nullptr));
        ASSERT_TRUE(half.IsComplete());
        const LRect& found = keepLeft ? half.m_rightHook : half.m_leftHook;
        const LRect& engraved = keepLeft ? whole->m_rightHook : whole->m_leftHook;
        EXPECT_NEAR(found.left, engraved.left, 2);
        EXPECT_NEAR(found.right, engraved.right, 2);
    }
}

// A stored half that takes in a new half with no numeral 3 between them
// loses its rect and the hook it took; a half of another side is left alone.
TEST(TupletHalves, JoiningWithoutANumeralEmptiesTheStoredHalf)
{
    TupletPage page;
    page.Set().LoadStave(0);
    const int y = page.staves.Page().Height() - 200; // blank paper
    CTupletBracket stored;
    stored.m_pSet = &page.Set();
    stored.m_nSide = -1;
    stored.SetRightHook({300, y, 400, y + 15});
    CTupletBracket other;
    other.m_nSide = 1;
    other.SetLeftHook({200, y, 280, y + 15});
    EXPECT_FALSE(stored.JoinHalf(other, nullptr));
    EXPECT_FALSE(CTupletBracket::IsEmptyHook(stored.m_rect));
    other.m_nSide = -1;
    EXPECT_FALSE(stored.JoinHalf(other, nullptr));
    EXPECT_TRUE(CTupletBracket::IsEmptyHook(stored.m_rect));
    EXPECT_TRUE(CTupletBracket::IsEmptyHook(stored.m_leftHook));
}

// The numerals of the page's beamed triplets (third staff), each looked for
// in the box under its beam as the finder forms it: one clear of the staff,
// one whose box begins on the staff's bottom line, and one whose box
// reaches across the fourth line above it while the bottom line runs
// through it. That last was refused: the line above was taken for its top
// bar and the line through it widened its columns to the whole staff.
// On the scanned copy that numeral's box begins on the fourth line, whose
// blurred lower edge (row 683) leaves ink in the box's columns before the
// white above the numeral: the line was kept as a fourth bar. Each passes,
// its box narrowed to the numeral.
TEST(TupletNumerals, BeamedTripletNumeralsAmongTheStaffLines)
{
    struct Row {
        const char* page;
        LRect box;
        LRect numeral; // LilyPond's numeral, within a pixel or two
    };
    const Row rows[] = {
        {"line_symbols-3", {308, 710, 332, 750}, {310, 719, 331, 744}},
        {"line_symbols-3", {1075, 690, 1099, 730}, {1077, 699, 1098, 724}},
        {"line_symbols-3", {563, 670, 587, 710}, {565, 679, 586, 704}},
        {"line_symbols_scan300-3", {546, 680, 570, 720}, {549, 685, 569, 712}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.page) + " x " + std::to_string(row.box.left));
        TupletPage page(row.page);
        constexpr int kBeamedStaff = 2;
        page.Set().LoadStave(kBeamedStaff);
        const CLocStaveParams& params = page.localizer.GetStave(kBeamedStaff).m_Params;
        LRect box = row.box;
        ASSERT_TRUE(page.Set().IsDigitThree(box, 1, &params, true));
        EXPECT_GE(box.left, row.numeral.left);
        EXPECT_LE(box.right, row.numeral.right);
        EXPECT_GE(box.top, row.numeral.top - 5);
        EXPECT_LE(box.bottom, row.numeral.bottom + 1);
    }
}

} // namespace

namespace
{

// The scanned slur of line_symbols_scan300-4's third staff, traced from its
// top row towards its left end at the system's start (292, 640 in the
// truth): one-pixel notches inside the stroke's rows cut a row's run
// short, the next row was taken for a head met, and the end stayed at 558.
TEST(ScannedCurves, TracingCarriesTheSlurAcrossNotches)
{
    CEngravedStaves staves("line_symbols_scan300-4");
    CLocalizer localizer;
    for (int s = 0; s < staves.StaffCount(); ++s)
        staves.SetParams(s, localizer.GetStave(s).m_Params);
    CLineSymbolSet& set = localizer.LineSymbols();
    set.Attach(staves.Page(), localizer, staves.Table());
    constexpr int kSlurStaff = 2;
    set.LoadStave(kSlurStaff);
    LinePoint end;
    ASSERT_TRUE(set.TraceEnd({595, 571}, end, true, true, true));
    EXPECT_LE(end.x, 300);
    EXPECT_NEAR(end.y, 635, 6);
}

// A curve's end refined onto a staff line is carried across it to the
// stroke just beyond, when the line is a staff line's thickness (C / 5 =
// 3 pixels here) and a stroke narrower than U goes on there; a beam, or
// nothing beyond, keeps the end where it was.
TEST(ScannedCurves, AnEndOnAStaffLineIsCarriedAcrossIt)
{
    struct Case {
        const char* name;
        int lineRows;
        bool strokeBeyond;
        bool crossed;
    };
    const Case cases[] = {
        {"a staff line with the slur below", 3, true, true},
        {"a beam with the slur below", 12, true, false},
        {"a staff line with nothing below", 3, false, false},
    };
    for (const Case& c : cases) {
        CTestPage page(300, 200);
        for (int y = 100; y < 100 + c.lineRows; ++y)
            for (int x = 20; x < 280; ++x)
                page.SetBlack(x, y, true);
        if (c.strokeBeyond)
            for (int k = 0; k < 20; ++k)
                for (int t = 0; t < 3; ++t)
                    page.SetBlack(150 - 2 * k - t, 100 + c.lineRows + k, true);
        DrawnSet drawn(page);
        LinePoint at{150, 101};
        EXPECT_EQ(drawn.set.CrossStaffLine(at, true, true), c.crossed) << c.name;
        if (c.crossed) {
            EXPECT_NEAR(at.y, 100 + c.lineRows, 1) << c.name;
            EXPECT_TRUE(page.Black(at.x, at.y)) << c.name;
        }
    }
}

// A flat decrescendo drawn along a staff line: its lower stroke, whose
// lowest row lies on no hairpin's run, was traced as a cup under the
// hairpin (line_symbols_scan300-1's second staff). A curve whose two ends
// lie within T of one stored hairpin stroke is that stroke; one end off the
// stroke, or beyond its columns, leaves a curve.
TEST(ScannedCurves, AHairpinsStrokeIsNoSlur)
{
    struct Case {
        const char* name;
        LinePoint left;
        LinePoint right;
        bool along;
    };
    // Line B runs from (400, 240) at the apex to (100, 260) at the open end.
    const Case cases[] = {
        {"along the lower stroke", {101, 262}, {398, 238}, true},
        {"along the upper stroke", {101, 218}, {398, 232}, true},
        {"one end a line spacing off", {101, 262}, {398, 218}, false},
        {"reaching past the apex", {101, 262}, {430, 238}, false},
    };
    for (const Case& c : cases) {
        CTestPage page(500, 400);
        DrawnSet drawn(page);
        auto hairpin = std::make_unique<CLineSymbol>();
        hairpin->m_nSymbolId = kDecrescendoSymbolId;
        hairpin->m_lineA = {{100, 220}, {400, 234}};
        hairpin->m_lineB = {{400, 240}, {100, 260}};
        hairpin->m_rect = {100, 220, 400, 260};
        drawn.set.m_Curves.push_back(std::move(hairpin));
        CLineSymbol curve;
        curve.m_nSymbolId = kSlurSymbolId;
        curve.m_left = c.left;
        curve.m_right = c.right;
        EXPECT_EQ(drawn.set.LiesAlongHairpin(curve), c.along) << c.name;
    }
}

} // namespace
