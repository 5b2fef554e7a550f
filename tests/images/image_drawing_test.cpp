// CImage drawn through the device context over QPainter: at 100 percent the
// page, below it the reduced copy, pixel for pixel; the background around
// it; drawing that ands the page into what is there.

#include "handle_test_support.h"
#include "image_test_support.h"
#include "images/image_wrapper.h"
#include "platform/painter_dc.h"

#include <QImage>
#include <gtest/gtest.h>

namespace
{

// Reduces a colour to black or white at middle grey. The blue used as background below has a qGray
// of 39 and so counts as black, which means a place left undrawn shows up as a difference wherever
// white was expected.
bool drawnBlack(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// Pixels of the drawing in `area` that differ from `expected` placed with its
// top-left at (x0, y0).
long long differences(const QImage& drawn, const ImageRecord* expected, int x0, int y0,
                      const LRect& area)
{
    // Right and bottom of the area are exclusive. A negative x0 or y0 describes a scrolled image:
    // with x0 = -100, drawing column 0 is compared with column 100 of the expected one.
    long long wrong = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            wrong += drawnBlack(drawn, x, y) != IsBlack(expected, x - x0, y - y0);
    return wrong;
}

} // namespace

TEST(ImageDrawing, EachZoomDrawsThePageOrItsReducedCopy)
{
    for (const int zoom : {100, 50, 25}) {
        SCOPED_TRACE(zoom);
        CImage image;
        ASSERT_EQ(image.Load(PagePath("melody.tif").c_str(), 1), kImgOk);
        ASSERT_EQ(image.SetZoom(zoom), kImgOk);
        LRect shown;
        ASSERT_EQ(image.GetDisplayRect(&shown), kImgOk);
        // The context is exactly as large as the shown rectangle, so the comparison covers the
        // whole drawing with no margin.
        const auto dc = CPainterDC::CreateImageDC(shown.Width(), shown.Height(), 96);
        ASSERT_NE(dc, nullptr);
        ASSERT_EQ(image.Draw(*dc, -1, false), kImgOk);
        // At 100 percent the page itself is the reference; below that it is the reduced copy, so
        // this compares the drawing and not the quality of the reduction.
        const ImageRecord* expected = zoom < 100 ? image.GetDisplayImage() : image.GetPage();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(differences(*dc->Image(), expected, 0, 0, {0, 0, shown.Width(), shown.Height()}),
                  0);
        // Two blank images would also agree, so the reference must contain some black.
        EXPECT_GT(BlackPixels(LibrarySenseCopy(expected).get()), 0);
    }
}

TEST(ImageDrawing, AFittedPageIsDrawnCentredWithTheBackgroundAround)
{
    CImage image;
    ASSERT_EQ(image.Load(PagePath("melody.tif").c_str(), 1), kImgOk);
    // A window twice as wide as it is high leaves room at the left and right of the fitted page,
    // which the assertion on the left edge makes sure of.
    const auto dc = CPainterDC::CreateImageDC(600, 300, 96);
    ASSERT_NE(dc, nullptr);
    // Blue is neither a page colour nor the later brush colour, so untouched pixels can be told
    // apart.
    dc->FillSolidRect({0, 0, 600, 300}, RGB(0, 0, 255));
    LRect shown;
    int zoom = 0;
    ASSERT_EQ(image.FitToWindow({0, 0, 600, 300}, &shown, &zoom), kImgOk);
    ASSERT_GT(shown.left, 0);
    ASSERT_EQ(image.Draw(*dc, -1, false), kImgOk);
    EXPECT_EQ(differences(*dc->Image(), image.GetDisplayImage(), shown.left, shown.top, shown), 0);
    // The window beside the page is not drawn on, until the background is
    // erased around it; the page stays.
    EXPECT_EQ(dc->Image()->pixel(shown.left - 1, 150), qRgb(0, 0, 255));
    EXPECT_EQ(image.EraseBackground(*dc, CBrush{RGB(200, 200, 200)}, nullptr), 1);
    EXPECT_EQ(dc->Image()->pixel(0, 0), qRgb(200, 200, 200));
    EXPECT_EQ(dc->Image()->pixel(shown.left - 1, 150), qRgb(200, 200, 200));
    // The right edge is exclusive, so this is the first column beside the page.
    EXPECT_EQ(dc->Image()->pixel(shown.right, 150), qRgb(200, 200, 200));
    EXPECT_EQ(differences(*dc->Image(), image.GetDisplayImage(), shown.left, shown.top, shown), 0);
}

TEST(ImageDrawing, TheClampKeepsTheCopiedBlockInsideTheReducedCopy)
{
    CImage image;
    ASSERT_EQ(image.Load(PagePath("melody.tif").c_str(), 1), kImgOk);
    ASSERT_EQ(image.SetZoom(25), kImgOk);
    // Sizes are taken from the reduced copy, because the scroll offsets below are measured in its
    // pixels.
    const int width = ImageGetWidth(image.GetDisplayImage());
    const int height = ImageGetHeight(image.GetDisplayImage());
    // Scrolled so far that the window's block would run past the copy's end.
    ASSERT_EQ(image.SetDisplayRect({0, 0, width, height}, -(width - 50), -(height - 50)), kImgOk);
    const ImageRecord* display = image.GetDisplayImage();
    ASSERT_NE(display, nullptr);
    // The copy must exceed the 200 x 150 window both ways, or the clamp could not fill the window.
    ASSERT_GT(width, 200);
    ASSERT_GT(height, 150);
    for (const bool clamp : {false, true}) {
        SCOPED_TRACE(clamp);
        const auto dc = CPainterDC::CreateImageDC(200, 150, 96);
        dc->FillSolidRect({0, 0, 200, 150}, RGB(0, 0, 255));
        ASSERT_EQ(image.Draw(*dc, -1, clamp), kImgOk);
        if (clamp) {
            // Clamped, the block is moved back until it ends with the copy: it starts at column
            // width - 200 and row height - 150 and fills the whole window.
            EXPECT_EQ(differences(*dc->Image(), display, -(width - 200), -(height - 150),
                                  {0, 0, 200, 150}),
                      0);
        } else {
            // Unclamped, the offset stays as set. Just the last 50 columns and rows of the copy
            // fall into the window, in its top-left corner.
            EXPECT_EQ(differences(*dc->Image(), display, -(width - 50), -(height - 50),
                                  {0, 0, 50, 50}),
                      0);
            // Beyond those 50 x 50 pixels there is nothing to copy, so the blue stays.
            EXPECT_EQ(dc->Image()->pixel(100, 100), qRgb(0, 0, 255));
        }
    }
}

TEST(ImageDrawing, AndingThePageKeepsWhatIsUnderItsWhite)
{
    const ImageHandle handle = MakeHandleImage(64, 32, [](int x, int) { return x < 16; });
    CImage image;
    ASSERT_EQ(image.Attach(handle.get()), kImgOk);
    image.SetRasterOp(SRCAND);
    const auto dc = CPainterDC::CreateImageDC(64, 32, 96);
    // Anding with black, 0, clears each channel, while anding with white, 255, keeps it. Columns 0
    // to 15 therefore turn black and the rest keep this colour.
    dc->FillSolidRect({0, 0, 64, 32}, RGB(200, 100, 50));
    ASSERT_EQ(image.Draw(*dc, 100, false), kImgOk);
    EXPECT_EQ(dc->Image()->pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(dc->Image()->pixel(40, 5), qRgb(200, 100, 50));

    // An image without a page reports a failure instead of drawing nothing in silence.
    CImage empty;
    EXPECT_EQ(empty.Draw(*dc, 100, false), kImgFailure);
}
