// The thumbnail of a page: how far it is reduced to fit, the greys of a
// 1-bit page's blocks, and the rectangle of the page's content that the
// Scan dialog proposes as its crop frame.

#include "image_test_support.h"
#include "images/thumbnail_reduction.h"

#include <gtest/gtest.h>

namespace
{

constexpr int kBinary = kImageBinary;

TEST(ThumbnailReduction, TheSmallestFactorThatFits)
{
    struct Row {
        const char* name;
        int sourceWidth, sourceHeight, clientWidth, clientHeight;
        int factor, width, height;
    };
    const Row rows[] = {
        {"a letter page at 300 dpi in a small preview", 2550, 3300, 180, 220, 15, 170, 220},
        {"a page no larger than the client", 120, 90, 180, 220, 1, 120, 90},
        {"the width decides", 1000, 100, 180, 220, 6, 166, 16},
        {"an empty client", 100, 100, 0, 220, 1, 0, 0},
    };
    for (const Row& row : rows) {
        const ThumbnailReduction r = ComputeThumbnailReduction(row.sourceWidth, row.sourceHeight,
                                                               row.clientWidth, row.clientHeight);
        EXPECT_EQ(r.m_nFactor, row.factor) << row.name;
        EXPECT_EQ(r.m_nWidth, row.width) << row.name;
        EXPECT_EQ(r.m_nHeight, row.height) << row.name;
    }
}

// One black pixel makes its block black and leaves the others white; the
// blocks are counted from the bottom, so with 10 rows in blocks of 4 the
// top two rows are dropped.
TEST(ThumbnailGreys, TheDarkestBlockIsBlackAndEmptyBlocksWhite)
{
    const ImageRecordPtr page = MakeImage(8, 10, kBinary, [](int x, int y) { return x == 5 && y == 3 ? 1u : 0u; });
    const ThumbnailReduction r = ComputeThumbnailReduction(8, 10, 2, 3);
    ASSERT_EQ(r.m_nFactor, 4);
    ASSERT_EQ(r.m_nHeight, 2);
    const std::vector<std::uint8_t> greys = ThumbnailGreys(*page, r, true);
    // Row 3 from the top is memory row 6: the upper block (memory rows 4..7).
    EXPECT_EQ(greys, (std::vector<std::uint8_t>{255, 0, 255, 255}));

    const ImageRecordPtr blank = MakeImage(8, 8, kBinary, [](int, int) { return 0u; });
    EXPECT_EQ(ThumbnailGreys(*blank, ComputeThumbnailReduction(8, 8, 2, 2), true),
              (std::vector<std::uint8_t>(4, 255)));
    // The same page in the other polarity is all black.
    EXPECT_EQ(ThumbnailGreys(*blank, ComputeThumbnailReduction(8, 8, 2, 2), false),
              (std::vector<std::uint8_t>(4, 0)));
}

// A block half as dark as the darkest (level 127 of 255) takes
// 1 - (1 - 127/255)² of black: grey 65.
TEST(ThumbnailGreys, LightBlocksAreDarkened)
{
    const ImageRecordPtr page =
        MakeImage(4, 2, kBinary, [](int x, int y) { return x < 2 || (x >= 2 && y == 0) ? 1u : 0u; });
    const std::vector<std::uint8_t> greys = ThumbnailGreys(*page, ComputeThumbnailReduction(4, 2, 2, 1), true);
    EXPECT_EQ(greys, (std::vector<std::uint8_t>{0, 65}));
}

TEST(ThumbnailContent, ABlockWithItsMarginAndABlankPageWhole)
{
    // A block of 160 x 200 pixels at (80, 100) on a 400 x 500 page: the
    // columns of its strips and the seventh rows of its runs, widened by
    // 400 / 32 = 12 pixels, at factor 2.
    const ImageRecordPtr page = MakeImage(400, 500, kBinary, [](int x, int y) {
        return x >= 80 && x < 240 && y >= 100 && y < 300 ? 1u : 0u;
    });
    const LRect content = ThumbnailContentRect(*page, 2);
    EXPECT_EQ(content.left, (80 - 12) / 2);
    EXPECT_EQ(content.top, (106 - 12) / 2);
    EXPECT_EQ(content.right, (232 + 12) / 2);
    EXPECT_EQ(content.bottom, (293 + 12) / 2);

    const ImageRecordPtr blank = MakeImage(400, 500, kBinary, [](int, int) { return 0u; });
    const LRect whole = ThumbnailContentRect(*blank, 2);
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.right, 399 / 2);
    EXPECT_EQ(whole.bottom, 499 / 2);
}

// An engraved page: the content lies inside the paper's white margins and
// holds every staff line.
TEST(ThumbnailContent, AnEngravedPageLosesItsMargins)
{
    const ImageRecordPtr page = FirstTiffPage("melody.tif");
    ASSERT_NE(page, nullptr);
    const int width = ImageGetWidth(page.get());
    const int height = ImageGetHeight(page.get());
    const LRect content = ThumbnailContentRect(*page, 1);
    EXPECT_GT(content.left, 0);
    EXPECT_GT(content.top, 0);
    EXPECT_LT(content.right, width - 1);
    EXPECT_LT(content.bottom, height - 1);
    long long outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x < content.left || x > content.right || y < content.top || y > content.bottom) &&
                Pixel(page.get(), x, y) != 0)
                ++outside;
    EXPECT_LT(outside, BlackPixels(page.get()) / 100) << "all but stray ink lies inside";
}

} // namespace
