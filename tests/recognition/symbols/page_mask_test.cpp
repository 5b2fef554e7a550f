// The page mask on a page image in both bit senses: marking whitens and
// spares the staff-line strips, clearing the strips blackens them again,
// the run sets follow, and a copy of the page holds every row.

#include "recognition/symbols/page_mask.h"

#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/loc_stem.h"

#include "images/image_record.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/test_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{

// A page image of `width` x `height` pixels in bit sense `whiteIsOne`, all
// black unless said, the job that holds it and the page in recognition
// whose run sets the mask rebuilds.
class MaskedPage
{
public:
    MaskedPage(int width, int height, int whiteIsOne, bool black = true)
        : m_nWhiteIsOne(whiteIsOne), m_pImage(ImageNewBinary(height, width)),
          m_TestPage(width, height, whiteIsOne), m_Built(m_TestPage), m_pTable(std::make_unique<PageStaffTable>())
    {
        job.m_pImage = m_pImage.get();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetBlack(x, y, black);
    }

    bool Black(int x, int y) const
    {
        const std::uint8_t* row = ImageGetRow(m_pImage.get(), y);
        const bool set = (row[x >> 3] >> (7 - (x & 7))) & 1;
        return set != (m_nWhiteIsOne != 0);
    }
    void SetBlack(int x, int y, bool black)
    {
        std::uint8_t* row = ImageGetRow(m_pImage.get(), y);
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
        if (black != (m_nWhiteIsOne != 0))
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= static_cast<std::uint8_t>(~bit);
    }
    int BlackInRow(int y, int from, int to) const
    {
        int n = 0;
        for (int x = from; x < to; ++x)
            n += Black(x, y) ? 1 : 0;
        return n;
    }
    // A level staff whose top line lies at `top`, lines `spacing` apart,
    // from x 20 to 220 with `breaks` breakpoints.
    void AddStaff(int top, int spacing, int breaks, int strokeBase)
    {
        StaffRecord& staff = m_pTable->Staves[m_pTable->Count++];
        staff = StaffRecord{};
        staff.strokeBase = strokeBase;
        staff.XStart = 20;
        staff.XEnd = 220;
        staff.BreakCount = breaks;
        for (int b = 0; b < breaks; ++b) {
            staff.Breaks[b].x = 20 + b * 200 / (breaks - 1);
            for (int l = 0; l < kStaffLineCount; ++l)
                staff.Breaks[b].y[l] = top + l * spacing;
        }
    }
    void Init(int levels = 3) { mask.Init(m_Built.Page(), job, *m_pTable, levels); }
    CRecognitionPage& Page() { return m_Built.Page(); }
    ImageRecord* Image() { return m_pImage.get(); }
    const StaffRecord& Staff(int s) const { return m_pTable->Staves[s]; }

    RecognitionJob job;
    CLocPageMask mask;

private:
    int m_nWhiteIsOne;
    ImageRecordPtr m_pImage;
    CTestPage m_TestPage;
    CBuiltPage m_Built;
    std::unique_ptr<PageStaffTable> m_pTable;
};

class PageMaskBothSenses : public ::testing::TestWithParam<int>
{
};

TEST_P(PageMaskBothSenses, SetBitsWhitensExactlyThePixels)
{
    struct Case {
        int x0;
        int x1;
    };
    for (const Case c : {Case{8, 16}, Case{3, 5}, Case{0, 1}, Case{7, 9}, Case{5, 43}, Case{0, 64}}) {
        MaskedPage page(64, 4, GetParam());
        page.Init();
        page.mask.SetBits(2, c.x0, c.x1);
        for (int x = 0; x < 64; ++x)
            EXPECT_EQ(page.Black(x, 2), x < c.x0 || x >= c.x1) << c.x0 << ".." << c.x1 << " at " << x;
        EXPECT_EQ(page.BlackInRow(1, 0, 64), 64);
        EXPECT_EQ(page.BlackInRow(3, 0, 64), 64);
        page.mask.ClearBits(2, c.x0, c.x1);
        EXPECT_EQ(page.BlackInRow(2, 0, 64), 64);
    }
}

TEST_P(PageMaskBothSenses, MarkSpanClipsToThePage)
{
    MaskedPage page(40, 6, GetParam());
    page.Init();
    page.mask.MarkSpan(1, -5, 3);
    EXPECT_EQ(page.BlackInRow(1, 0, 40), 37);
    EXPECT_FALSE(page.Black(2, 1));
    EXPECT_TRUE(page.Black(3, 1));
    page.mask.MarkSpan(2, 30, 40 + 10);
    EXPECT_EQ(page.BlackInRow(2, 0, 40), 30);
    // Outside the page: nothing.
    page.mask.MarkSpan(-1, 0, 40);
    page.mask.MarkSpan(6, 0, 40);
    page.mask.MarkSpan(3, -9, -1);
    page.mask.MarkSpan(3, 40, 50);
    EXPECT_EQ(page.BlackInRow(3, 0, 40), 40);
    page.mask.MarkRect(LRect{10, 4, 10, 6}); // no width
    EXPECT_EQ(page.BlackInRow(4, 0, 40), 40);
    page.mask.MarkRect(LRect{10, 4, 12, 6});
    EXPECT_EQ(page.BlackInRow(4, 0, 40), 38);
    EXPECT_EQ(page.BlackInRow(5, 0, 40), 38);
}

TEST_P(PageMaskBothSenses, StripsAreSparedUnlessUnclipped)
{
    MaskedPage page(260, 120, GetParam());
    page.AddStaff(40, 12, 2, 10); // strips reach 1 pixel above and below
    page.Init(3);
    ASSERT_EQ(page.mask.Strips().size(), 5u * 8u);
    EXPECT_EQ(page.mask.Step(), 25 - 2);
    // Row 40 is the top line: marking the row leaves x 20..219 black.
    page.mask.MarkSpan(40, 0, 260);
    EXPECT_EQ(page.BlackInRow(40, 0, 260), 200);
    EXPECT_EQ(page.BlackInRow(40, 20, 220), 200);
    // Row 41 lies inside the strips too; row 43 does not.
    page.mask.MarkSpan(43, 0, 260);
    EXPECT_EQ(page.BlackInRow(43, 0, 260), 0);
    page.mask.SetNoClip(true);
    page.mask.MarkSpan(41, 0, 260);
    EXPECT_EQ(page.BlackInRow(41, 0, 260), 0);
    page.mask.SetNoClip(false);

    // Clearing the strips blackens them again, rows top..bottom inclusive.
    page.mask.MarkRect(LRect{0, 30, 260, 100});
    page.mask.SetNoClip(true);
    page.mask.MarkRect(LRect{0, 30, 260, 100});
    EXPECT_EQ(page.BlackInRow(40, 0, 260), 0);
    page.mask.ClearStaffStrips();
    for (int line = 0; line < kStaffLineCount; ++line) {
        const int y = 40 + 12 * line;
        for (int dy : {-1, 0, 1})
            EXPECT_EQ(page.BlackInRow(y + dy, 0, 260), 200) << y + dy;
        EXPECT_EQ(page.BlackInRow(y + 2, 0, 260), 0) << y + 2;
    }
}

TEST_P(PageMaskBothSenses, RebuildRleShowsTheMarkedPage)
{
    MaskedPage page(64, 32, GetParam());
    page.Init();
    ASSERT_EQ(page.mask.RebuildRle(), 1);
    std::int16_t x = 10;
    std::int16_t end = 0;
    EXPECT_EQ(FindRunInRow(page.Page(), x, end, 5), 0); // black
    page.mask.MarkRect(LRect{8, 4, 20, 9});
    ASSERT_EQ(page.mask.RebuildRle(), 1);
    x = 10;
    EXPECT_EQ(FindRunInRow(page.Page(), x, end, 5), 1);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(end, 20);
    std::int16_t y = 6;
    EXPECT_EQ(GetRunAt(page.Page(), 12, y, end), 1);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(end, 9);
}

INSTANTIATE_TEST_SUITE_P(Senses, PageMaskBothSenses, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param != 0 ? std::string("WhiteIsOne") : std::string("BlackIsOne");
                         });

TEST(PageMask, StripsFollowTheLinesBetweenBreakpoints)
{
    MaskedPage page(260, 120, 0);
    page.AddStaff(40, 12, 3, 20);
    page.Init(1);
    // 2 pieces x 5 lines x 2 segments, each 50 wide, reaching 2 pixels.
    ASSERT_EQ(page.mask.Strips().size(), 20u);
    const LRect& first = page.mask.Strips()[0];
    EXPECT_EQ(first.left, 20);
    EXPECT_EQ(first.right, 70);
    EXPECT_EQ(first.top, 38);
    EXPECT_EQ(first.bottom, 42);
    EXPECT_EQ(page.mask.Step(), 48);
    // Strip 3 of the top line holds x0.
    int index = -1;
    int x0 = 200;
    int x1 = 260;
    page.mask.ClipToStrips(41, x0, x1, index);
    EXPECT_EQ(x0, 220);
    EXPECT_EQ(x1, 260);
    EXPECT_EQ(index, 3);
    // The strips are walked in turn: an end moved to a strip's edge may be
    // moved again by the next strip of the line.
    x0 = 30;
    x1 = 60;
    page.mask.ClipToStrips(41, x0, x1, index);
    EXPECT_GE(x0, x1);
    page.mask.Free();
    EXPECT_FALSE(page.mask.IsBuilt());
    EXPECT_TRUE(page.mask.Strips().empty());
}

// Against a polygon fill: every pixel on which the two disagree lies within
// a pixel and a half of an edge.
TEST(PageMask, MarkQuadFillsTheBand)
{
    struct Quad {
        int xL, tL, bL, xR, tR, bR;
    };
    const Quad quads[] = {
        {10, 20, 30, 90, 40, 50}, // falling beam
        {10, 40, 50, 90, 20, 30}, // rising beam
        {10, 20, 28, 90, 20, 28}, // level
        {5, 10, 60, 95, 30, 35},  // narrowing
        {20, 30, 34, 40, 5, 9},   // steep
    };
    for (const Quad& q : quads) {
        MaskedPage page(100, 80, 0);
        page.Init();
        page.mask.MarkQuad(q.xL, q.tL, q.bL, q.xR, q.tR, q.bR);
        const auto distance = [](double x, double y, int x0, int y0, int x1, int y1) {
            const double dx = x1 - x0;
            const double dy = y1 - y0;
            return std::fabs(dy * (x - x0) - dx * (y - y0)) / std::sqrt(dx * dx + dy * dy);
        };
        int marked = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                const double cx = x + 0.5;
                const double t = (cx - q.xL) / (q.xR - q.xL);
                const double top = q.tL + t * (q.tR - q.tL);
                const double bottom = q.bL + t * (q.bR - q.bL);
                const bool inside = x >= q.xL && x < q.xR && y + 0.5 >= top && y + 0.5 < bottom;
                const bool white = !page.Black(x, y);
                marked += white ? 1 : 0;
                if (inside == white)
                    continue;
                const double near = std::min(distance(x + 0.5, y + 0.5, q.xL, q.tL, q.xR, q.tR),
                                             distance(x + 0.5, y + 0.5, q.xL, q.bL, q.xR, q.bR));
                EXPECT_LE(near, 1.5) << "quad " << q.xL << "," << q.tL << " pixel " << x << "," << y;
            }
        EXPECT_GT(marked, 0);
    }
}

// A legal uncompressed bitmap may hold 0 as its image size: the copy takes
// the rows by stride x height all the same.
TEST(PageMask, CopyPageCopiesEveryRowWhateverTheHeaderSays)
{
    MaskedPage page(70, 30, 0, false);
    for (int y = 0; y < 30; ++y)
        page.SetBlack((y * 7) % 70, y, true);
    ImageGetBitmapInfo(page.Image())->biSizeImage = 0;
    page.Init();
    ImageRecordPtr copy = page.mask.CopyPage();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ImageGetWidth(copy.get()), 70);
    EXPECT_EQ(ImageGetHeight(copy.get()), 30);
    EXPECT_EQ(ImageGetBitmapInfo(copy.get())->biSizeImage, 0u); // the header as it was
    const int bytes = ImageGetStride(page.Image()) * 30;
    EXPECT_EQ(std::memcmp(ImageGetBits(copy.get()), ImageGetBits(page.Image()), bytes), 0);
    EXPECT_EQ(std::memcmp(ImageGetPalette(copy.get()), ImageGetPalette(page.Image()), 8), 0);

    // Swapped in, the mask writes into the copy; swapped back, the page is
    // as it was.
    copy = page.mask.SwapPage(std::move(copy));
    page.mask.MarkRect(LRect{0, 0, 70, 30});
    EXPECT_EQ(page.BlackInRow(3, 0, 70), 0);
    copy = page.mask.SwapPage(std::move(copy));
    EXPECT_TRUE(page.Black(21, 3));
    EXPECT_EQ(page.BlackInRow(3, 0, 70), 1);
    std::int16_t x = 21;
    std::int16_t end = 0;
    ASSERT_EQ(page.mask.RebuildRle(), 1);
    EXPECT_EQ(FindRunInRow(page.Page(), x, end, 3), 0);
}

// A chord blanked in the mask: the late mode takes only the accidentals
// found late; the full mode the stem widened by its width, the heads and
// every accidental, while the staff-line strips keep their ink.
TEST(PageMask, AChordIsBlankedAndTheLateModeTakesOnlyLateAccidentals)
{
    MaskedPage page(260, 120, 0);
    page.AddStaff(40, 12, 3, 2); // lines at 40, 52, 64, 76, 88
    page.Init(1);
    CLocStaveParams params;
    params.m_pStaff = &page.Staff(0);
    CLocStem stem;
    stem.Reset();
    stem.m_rcStem = {100, 20, 102, 70};
    stem.m_Note[0].InitFromRect(131, LRect{88, 59, 100, 69});
    stem.m_Note[0].m_nAcc = 128;
    stem.m_Note[0].m_rcAcc = {70, 55, 80, 75};
    stem.m_Note[0].m_bAccLate = 1;
    stem.m_Note[1].InitFromRect(129, LRect{88, 83, 100, 93});
    stem.m_Note[1].m_nAcc = 32;
    stem.m_Note[1].m_rcAcc = {40, 80, 50, 95};
    stem.m_nNotes = 2;

    EXPECT_EQ(stem.MarkOnMask(page.mask, 1, params), 2);
    EXPECT_FALSE(page.Black(75, 58)) << "the late accidental";
    EXPECT_TRUE(page.Black(45, 82)) << "an accidental found while localizing";
    EXPECT_TRUE(page.Black(101, 30)) << "the stem";

    EXPECT_EQ(stem.MarkOnMask(page.mask, 0, params), 2);
    EXPECT_FALSE(page.Black(45, 82));
    for (const int x : {98, 101, 103})
        EXPECT_FALSE(page.Black(x, 30)) << "the stem and its margins at " << x;
    EXPECT_TRUE(page.Black(97, 30)) << "beyond the stem's margin";
    EXPECT_FALSE(page.Black(94, 60)) << "a head";
    EXPECT_TRUE(page.Black(94, 64)) << "the staff line through the head";
}

} // namespace
