// Beam stubs at a stem's end: a linked beam recorded (SetBeamEnd), the
// further lines beside the stem counted (FindBeamStubs) and the lines
// beyond the outer one added (ExtendBeamStubs), on drawn stems.

#include "drawn_beams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr int kThickness = 5; // a beam line, on a staff of spacing 10
constexpr int kGap = 3;       // between beam lines
constexpr int kPitch = kThickness + kGap;

TEST(BeamStubs, SetBeamEnd)
{
    struct Case {
        const char* name;
        int end;
        int y, xLeft, xRight;
        int result, left, right;
        int stemTop, stemBottom; // afterwards
        int yEnd;
    };
    // A stem over columns 200..201, rows 100..180; thickness 5 gives d = 8.
    const Case cases[] = {
        {"reaching neither side far enough", 0, 90, 193, 209, 0, 0, 0, 100, 180, 90},
        {"left only", 0, 90, 192, 209, 1, 1, 0, 90, 180, 90},
        {"right only", 0, 90, 193, 210, 1, 0, 1, 90, 180, 90},
        {"both", 0, 90, 150, 260, 1, 1, 1, 90, 180, 90},
        {"near the stem's top: the mean of the two", 0, 96, 150, 260, 1, 1, 1, 96, 180, 98},
        {"bottom end", 1, 185, 150, 260, 1, 1, 1, 100, 190, 190},
        {"bottom end near the stem's bottom", 1, 172, 150, 260, 1, 1, 1, 100, 177, 178},
    };
    for (const Case& c : cases) {
        CLocStem stem;
        stem.m_rcStem = {200, 100, 202, 180};
        stem.m_rcBounds = stem.m_rcStem;
        EXPECT_EQ(stem.SetBeamEnd(c.y, c.xLeft, c.xRight, kThickness, 0.1, c.end), c.result) << c.name;
        const CLocStemEnd& end = stem.m_End[c.end];
        EXPECT_EQ(end.m_nLeft, c.left) << c.name;
        EXPECT_EQ(end.m_nRight, c.right) << c.name;
        EXPECT_EQ(stem.m_rcStem.top, c.stemTop) << c.name;
        EXPECT_EQ(stem.m_rcStem.bottom, c.stemBottom) << c.name;
        EXPECT_EQ(stem.m_rcBounds.top, 100) << c.name << ": the bounds wait for UpdateBounds";
        if (c.result == 0)
            continue;
        EXPECT_EQ(end.m_y, c.yEnd) << c.name;
        const int step = c.end == 0 ? kThickness : -kThickness;
        EXPECT_EQ(end.m_nStep, step) << c.name;
        EXPECT_EQ(end.m_yLeft, c.yEnd + step) << c.name;
        EXPECT_EQ(end.m_dSlope, 0.1) << c.name;
    }
}

// A stem at columns 400..401 hanging from a stack of beam lines (top end)
// or standing on one (bottom end), the lines reaching `leftReach` and
// `rightReach` columns beside it.
struct StubCase {
    const char* name;
    int end;
    int leftLines, rightLines;
    int leftReach, rightReach;
    double slope;
    // Rows the linked beam's edge lies inside the outer line (a scan's
    // link found low in it), on an engraving whose stem is inked from the
    // innermost line on (white in the gaps between the lines).
    int linkInside = 0;
};

// The rows of line k of the stack at column x: counted from the stem's end.
int LineTop(const StubCase& c, int k, int x)
{
    const int shift = static_cast<int>(std::lround((x - 400) * c.slope));
    return c.end == 0 ? 200 + k * kPitch + shift : 300 - (k + 1) * kThickness - k * kGap + shift;
}

TEST(BeamStubs, FindBeamStubsCountsTheLinesOfEachSide)
{
    const StubCase cases[] = {
        {"one line each side", 0, 1, 1, 40, 40, 0.0},
        {"two lines left", 0, 2, 0, 40, 0, 0.0},
        {"three lines both sides", 0, 3, 3, 40, 40, 0.0},
        {"16th and 8th", 0, 2, 1, 40, 40, 0.0},
        {"three lines, sloping", 0, 3, 3, 40, 40, 0.15},
        {"bottom end, two lines", 1, 2, 2, 40, 40, 0.0},
        {"bottom end, three lines sloping down", 1, 3, 3, 40, 40, -0.1},
        // Two lines that end at the next stem, 10 columns on: too short
        // for a trace (H / 3 = 13 columns), still stubs.
        {"a stub ending at the next stem", 0, 0, 2, 0, 12, 0.0},
        // The gap after the outer line lies within (H + 4) / 8 rows of the
        // stem's end: it is no white row at the end.
        {"a stem reaching into its outer line", 0, 2, 2, 40, 40, 0.0, 2},
        {"a stem reaching into its outer line, three lines", 0, 3, 3, 40, 40, 0.0, 2},
    };
    for (const StubCase& c : cases) {
        RasterStaff staff{100, 1100, 400, 10, 2};
        CBeamPage page(1200, 700, staff);
        const int lines[2] = {c.leftLines, c.rightLines};
        const int reach[2] = {c.leftReach, c.rightReach};
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < lines[side]; ++k) {
                const int from = side == 0 ? 400 - reach[side] : 402;
                // Lines run through the stem where it is white between them.
                const int to = side == 0 ? (c.linkInside > 0 ? 402 : 400) : 402 + reach[side];
                for (int x = from; x < to; ++x)
                    FillBlack(page.Pixels(), x, LineTop(c, k, x), x + 1, LineTop(c, k, x) + kThickness);
            }
        const LRect stemRect{400, 200, 402, 300};
        const int innermost = std::max(c.leftLines, c.rightLines) - 1;
        const int inkTop = c.linkInside > 0 ? LineTop(c, innermost, 400) : stemRect.top;
        FillBlack(page.Pixels(), stemRect.left, inkTop, stemRect.right, stemRect.bottom);
        std::vector<LRect> stems{stemRect};
        if (c.rightReach > 0 && c.rightReach < 20) { // the next stem
            FillBlack(page.Pixels(), 412, 200, 414, 300);
            stems.push_back({412, 200, 414, 300});
        }
        page.Build();
        page.AddStems(stems);
        CLocStem& stem = page.Stave().GetStem(0);
        if (c.rightReach > 0 && c.rightReach < 20) {
            EXPECT_EQ(stem.m_Beam[c.end].m_bValid, 0) << c.name << ": no record from a short trace";
        }
        const int y = (c.end == 0 ? 200 : 300 - kThickness) + c.linkInside;
        ASSERT_EQ(stem.SetBeamEnd(y, 400 - c.leftReach, 402 + c.rightReach, kThickness, c.slope, c.end), 1)
            << c.name;
        stem.FindBeamStubs(page.Page(), c.end, page.Params());
        EXPECT_EQ(stem.m_End[c.end].m_nLeft, c.leftLines) << c.name;
        EXPECT_EQ(stem.m_End[c.end].m_nRight, c.rightLines) << c.name;
    }
}

// A stem standing on its own two beam lines, in line with another voice's
// stem through a head they share: that voice's long beam line above, a
// wider white apart than the stack's gaps, is not one of this stem's lines;
// the same line at the stack's gap is.
TEST(BeamStubs, FindBeamStubsStopsAtAnotherVoicesBeam)
{
    const struct {
        const char* name;
        int gap; // white rows between the second line and the third
        int counted;
    } cases[] = {
        {"another voice's beam a wider white apart", 3 * kGap, 2},
        {"a third line of the stack", kGap, 3},
    };
    for (const auto& c : cases) {
        RasterStaff staff{100, 1100, 400, 10, 2};
        CBeamPage page(1200, 700, staff);
        const int tops[3] = {300 - kThickness, 300 - 2 * kThickness - kGap,
                             300 - 3 * kThickness - kGap - c.gap};
        for (int top : tops)
            FillBlack(page.Pixels(), 360, top, 400, top + kThickness);
        const LRect stemRect{400, 200, 402, 300};
        FillBlack(page.Pixels(), stemRect.left, stemRect.top, stemRect.right, stemRect.bottom);
        page.Build();
        page.AddStems({stemRect});
        CLocStem& stem = page.Stave().GetStem(0);
        ASSERT_EQ(stem.SetBeamEnd(300 - kThickness, 360, 402, kThickness, 0.0, 1), 1) << c.name;
        stem.FindBeamStubs(page.Page(), 1, page.Params());
        EXPECT_EQ(stem.m_End[1].m_nLeft, c.counted) << c.name;
    }
}

TEST(BeamStubs, ExtendBeamStubsStopsAtFour)
{
    struct Case {
        const char* name;
        int linesBeyond;
        int stubs;
    };
    const Case cases[] = {
        {"nothing beyond", 0, 1},
        {"one line beyond", 1, 2},
        {"two lines beyond", 2, 3},
        {"five lines beyond: four in all", 5, 4},
    };
    for (const Case& c : cases) {
        RasterStaff staff{100, 1100, 400, 10, 2};
        CBeamPage page(1200, 700, staff);
        // The stem hangs from the line at row 200; the lines beyond lie
        // above it, across both sides.
        for (int k = 0; k <= c.linesBeyond; ++k)
            FillBlack(page.Pixels(), 340, 200 - k * kPitch, 462, 200 - k * kPitch + kThickness);
        FillBlack(page.Pixels(), 400, 200, 402, 300);
        page.Build();
        CLocStem stem;
        stem.m_rcStem = {400, 200, 402, 300};
        ASSERT_EQ(stem.SetBeamEnd(200, 340, 462, kThickness, 0.0, 0), 1) << c.name;
        stem.ExtendBeamStubs(page.Page(), 0, page.Params());
        EXPECT_EQ(stem.m_End[0].m_nLeft, c.stubs) << c.name;
        EXPECT_EQ(stem.m_End[0].m_nRight, c.stubs) << c.name;
        EXPECT_EQ(stem.m_End[0].m_y, 200 - (c.stubs - 1) * kPitch) << c.name << ": the outer line's edge";
    }
}

} // namespace
