// Drawing on a band of a page through CImageDC, in page coordinates.

#include "handle_test_support.h"
#include "image_test_support.h"
#include "images/image_dc.h"
#include "images/image_wrapper.h"

#include <gtest/gtest.h>

namespace
{

// Makes the image a page without a single black pixel, so whatever is black later was drawn by the
// test. A fatal assertion in here returns from this helper alone, not from the calling test.
void attachWhitePage(CImage& image, int width, int height)
{
    // The callback answers whether a pixel is black; false everywhere gives a white page.
    const ImageHandle white = MakeHandleImage(width, height, [](int, int) { return false; });
    ASSERT_EQ(image.Attach(white.get()), kImgOk);
}

} // namespace

TEST(ImageDC, ABandGivenBottomUpIsNormalisedAndDrawnInPageCoordinates)
{
    CImage image;
    // At 203 pixels a row takes 28 bytes, or 224 bits, which leaves 21 padding bits for the check
    // near the end to look at.
    attachWhitePage(image, 203, 100);
    ASSERT_EQ(image.SetZoom(50), kImgOk);
    // Both pairs are the wrong way round: left 150 lies beyond right 20, and top 80 is below
    // bottom 30. The band keeps the sorted rows 30 to 80 but widens to the full page width.
    const LRect bottomUp{150, 80, 20, 30};
    {
        // The inner scope matters: the band is copied back when the context is destroyed, so the
        // page may be read after the closing brace.
        const auto dc = CImageDC::Attach(image, &bottomUp);
        ASSERT_NE(dc, nullptr);
        const LRect band = dc->Band();
        EXPECT_EQ(band.left, 0);
        EXPECT_EQ(band.top, 30);
        EXPECT_EQ(band.right, 203);
        EXPECT_EQ(band.bottom, 80);
        // Reaches past the band on every side: only the band's rows change.
        dc->FillSolidRect({10, 0, 190, 100}, RGB(0, 0, 0));
    }
    const ImageRecord* page = image.GetPage();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 203; ++x)
            ASSERT_EQ(IsBlack(page, x, y), y >= 30 && y < 80 && x >= 10 && x < 190)
                << x << "," << y;
    EXPECT_TRUE(HasHandlePalette(page));
    EXPECT_EQ(PaddingBitsSet(page), 0);
    // The reduced copy follows the page.
    ASSERT_NE(image.GetDisplayImage(), nullptr);
    // At 50 percent this pixel stands for page pixels 100-101 by 50-51, inside the fill. The next
    // one stands for rows 10-11, above the band.
    EXPECT_TRUE(IsBlack(image.GetDisplayImage(), 50, 25));
    EXPECT_FALSE(IsBlack(image.GetDisplayImage(), 50, 5));
}

TEST(ImageDC, ReleaseCopiesBackOnceAndTheWholePageWithoutARectangle)
{
    CImage image;
    attachWhitePage(image, 40, 20);
    const auto dc = CImageDC::Attach(image, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->Band().bottom, 20);
    // Blackens rows 15 to 19; row 14 is the last one that stays white.
    dc->FillSolidRect({0, 15, 40, 20}, RGB(0, 0, 0));
    dc->Release();
    EXPECT_TRUE(IsBlack(image.GetPage(), 0, 19));
    EXPECT_FALSE(IsBlack(image.GetPage(), 0, 14));
    // A second release, and the destructor's, copy nothing more.
    ASSERT_EQ(ImgInvert(image.Handle()), kImgOk);
    // The inversion has just turned row 19 white. Copying the context's black row back again would
    // make it black, which the next line would notice.
    dc->Release();
    EXPECT_FALSE(IsBlack(image.GetPage(), 0, 19));
}

TEST(ImageDC, GreyPagesKeepTheirLevels)
{
    const ImageRecordPtr grey = MakeImage(30, 10, kImageGrey, [](int, int) { return 255u; });
    const std::vector<std::uint8_t> dib = PackedDib(grey.get());
    ImageHandle handle;
    ASSERT_EQ(ImgCreate(0, 0, dib.data(), dib.size(), &handle), kImgOk);
    CImage image;
    ASSERT_EQ(image.Attach(handle.get()), kImgOk);
    {
        const auto dc = CImageDC::Attach(image, nullptr);
        ASSERT_NE(dc, nullptr);
        // Covers the left 10 of 30 columns, so one drawn and one untouched level can be compared.
        dc->FillSolidRect({0, 0, 10, 10}, RGB(100, 100, 100));
    }
    EXPECT_EQ(Pixel(image.GetPage(), 5, 5), 100u);
    EXPECT_EQ(Pixel(image.GetPage(), 15, 5), 255u);
}

TEST(ImageDC, NothingToDrawOnIsRefused)
{
    CImage empty;
    EXPECT_EQ(CImageDC::Attach(empty, nullptr), nullptr);
    CImage image;
    attachWhitePage(image, 40, 20);
    // Lies wholly to the right of the 40-pixel page.
    const LRect outside{50, 0, 60, 10};
    EXPECT_EQ(CImageDC::Attach(image, &outside), nullptr);
    // Top and bottom are both 5, so the rectangle has no rows.
    const LRect flat{5, 5, 30, 5};
    EXPECT_EQ(CImageDC::Attach(image, &flat), nullptr);
}
