// Column runs, the staff rectangle, the thin and thick classes of
// barlines, and stroke tracing.

#include "test_page.h"

#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/barlines/stroke_tracing.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

TEST(ColumnRuns, StretchesAtOrAboveTheThreshold)
{
    const std::vector<std::int16_t> counts = {0, 5, 5, 1, 4, 9, 9, 9, 0, 7};
    ColumnRunTable table{};
    EXPECT_EQ(FindColumnRuns(5, SRect{100, 0, 110, 10}, counts.data(), table), 6);
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.fields[1], 0);
    EXPECT_EQ(table.X(1), 101);
    EXPECT_EQ(table.Width(1), 2);
    EXPECT_EQ(table.X(2), 105);
    EXPECT_EQ(table.Width(2), 3);
    EXPECT_EQ(table.X(3), 109);
    EXPECT_EQ(table.Width(3), 1);
}

TEST(ColumnRuns, NinetyNineRunsAtMost)
{
    std::vector<std::int16_t> counts(400);
    for (std::size_t i = 0; i < counts.size(); i += 2)
        counts[i] = 8;
    ColumnRunTable table{};
    EXPECT_EQ(FindColumnRuns(8, SRect{0, 0, 400, 10}, counts.data(), table), 198);
    EXPECT_EQ(table.X(99), 196);
}

TEST(StaffRectangleOfAStaff, ReachesFourSpacingsLeftTwoRightAndIsClipped)
{
    CTestPage page(400, 300);
    CBuiltPage built(page, 300);
    StaffRecord staff{};
    staff.LineSpacing = 10;
    staff.XStart = 50;
    staff.XEnd = 390;
    staff.BreakCount = 2;
    staff.Breaks[0] = StaffBreakpoint{50, {100, 110, 120, 130, 140}};
    staff.Breaks[1] = StaffBreakpoint{390, {96, 106, 116, 126, 146}};
    const SRect rect = StaffRectangle(built.Page(), staff);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 92);
    EXPECT_EQ(rect.right, 400) << "clipped to the page width";
    EXPECT_EQ(rect.bottom, 150);
}

// Barline rows of a system of two staves for the classification.
class BarlineClasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_page.Descriptor() = CTestPage(100, 100).Descriptor();
        m_page.SetResolution(300);
        m_pBarlines = m_page.AllocBarlineBuffer();
        ASSERT_NE(m_pBarlines, nullptr);
    }
    // Writes entries of the given widths (0 width: no barline) into the
    // blocks of staves 0 and 1, the same for both.
    void Write(const std::vector<int>& widths, std::int16_t kind = 0x8)
    {
        for (int s = 0; s < 2; ++s) {
            BarlineBlock& block = m_pBarlines->blocks[s];
            block.rows[0].left = static_cast<std::int16_t>(widths.size() + 1);
            for (std::size_t i = 0; i < widths.size(); ++i) {
                BarlineRow& row = block.rows[i + 1];
                row = BarlineRow{static_cast<std::int16_t>(10 * i), 0,
                                 static_cast<std::int16_t>(10 * i + widths[i]), 5,
                                 widths[i] == 0 ? kBarNone : kind};
            }
        }
    }
    std::vector<int> Kinds(int staff) const
    {
        std::vector<int> kinds;
        const BarlineBlock& block = m_pBarlines->blocks[staff];
        for (int i = 1; i < block.Count(); ++i)
            kinds.push_back(block.rows[i].kind);
        return kinds;
    }

    CRecognitionPage m_page;
    PageBarlines* m_pBarlines = nullptr;
};

TEST_F(BarlineClasses, OneWidthMakesEveryBarlineThin)
{
    Write({4, 4, 5, 4}, 0x8 | 0x40);
    ClassifyBarlineWidths(m_page, 0, 2);
    EXPECT_EQ(Kinds(0), (std::vector<int>{0x42, 0x42, 0x42, 0x42}))
        << "the ending marks stay, the other bits go";
    EXPECT_EQ(Kinds(1), Kinds(0));
}

TEST_F(BarlineClasses, TwoWidthsApartMakeTheWideOnesThick)
{
    Write({4, 4, 14, 4, 0, 13});
    ClassifyBarlineWidths(m_page, 0, 2);
    EXPECT_EQ(Kinds(0), (std::vector<int>{2, 2, 4, 2, 0, 4})) << "a row without barlines is left alone";
}

TEST_F(BarlineClasses, AnEleventhWidthEvictsTheLeastFrequentCluster)
{
    // Ten widths 3 apart fill the clusters, 3 twice and 30 three times; the
    // eleventh width, 60, evicts the last of the single ones (27), and
    // 3 and 30 stay the two largest clusters.
    std::vector<int> widths = {3, 3, 30, 30, 30};
    for (int w = 6; w <= 27; w += 3)
        if (w != 30)
            widths.push_back(w);
    widths.push_back(60);
    Write(widths);
    ClassifyBarlineWidths(m_page, 0, 1);
    const std::vector<int> kinds = Kinds(0);
    EXPECT_EQ(kinds[0], 2);
    EXPECT_EQ(kinds[2], 4);
    EXPECT_EQ(kinds.back(), 4);
}

TEST(StrokeTracing, FollowsAStrokeAcrossRowsAndBridgesAGap)
{
    // A stroke stepping down one row every 60 pixels, each step overlapping
    // the one before by 10, with a 3-pixel gap in its third step.
    CTestPage page(300, 40);
    for (int i = 0; i < 4; ++i)
        for (int x = i == 0 ? 20 : 10 + 60 * i; x < 80 + 60 * i; ++x)
            if (x < 160 || x >= 163)
                page.SetBlack(x, 10 + i, true);
    CBuiltPage built(page, 300);
    RunPoint left{}, right{};
    EXPECT_EQ(ScanHorizontalSegments(built.Page(), SRect{0, 12, 300, 13}, 5, left, right), 1);
    EXPECT_EQ(left.x, 20);
    EXPECT_EQ(left.y, 10);
    EXPECT_EQ(right.x, 260);
    EXPECT_EQ(right.y, 13);
    // Without bridging the trace starts from the longer piece and cannot
    // step back over the gap.
    EXPECT_EQ(ScanHorizontalSegments(built.Page(), SRect{0, 12, 300, 13}, 0, left, right), 1);
    EXPECT_EQ(left.x, 163);
    EXPECT_EQ(ScanHorizontalSegments(built.Page(), SRect{0, 30, 300, 40}, 5, left, right), 0)
        << "no black";
}

TEST(StrokeTracing, OnlyRunsMostlyInsideTheRectangleCount)
{
    CTestPage page(40, 200);
    for (int y = 50; y < 140; ++y)
        page.SetBlack(12, y, true);
    for (int y = 60; y < 200; ++y)
        page.SetBlack(20, y, true); // longer, but mostly below the rectangle
    CBuiltPage built(page, 300);
    RunPoint top{}, bottom{};
    EXPECT_EQ(ScanVerticalSegments(built.Page(), SRect{0, 40, 25, 100}, 0, top, bottom), 1);
    EXPECT_EQ(top.x, 12);
    EXPECT_EQ(top.y, 50);
    EXPECT_EQ(bottom.x, 12);
    EXPECT_EQ(bottom.y, 120) << "the end below the rectangle is pulled back halfway";
}

} // namespace
