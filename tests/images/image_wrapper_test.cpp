// CImage: one page with its zoom, reduced copy and rectangles.

#include "handle_test_support.h"
#include "image_test_support.h"
#include "images/image_files.h"
#include "images/image_wrapper.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

namespace
{

// Returns -1 when the count cannot be read, so that a failure cannot pass for a number of pages.
int pageCount(const std::string& path)
{
    int count = 0;
    return ImgGetPageCount(path.c_str(), &count) == kImgOk ? count : -1;
}

} // namespace

TEST(CImage, MakingOneClearsTheScanFrame)
{
    // Four different values other than -1 go in first, so the checks below show that the
    // constructor reset the shared frame and did not merely find it that way.
    TheScanFrame() = ScanFrame{1.0, 2.0, 3.0, 4.0};
    const CImage image;
    EXPECT_EQ(TheScanFrame().m_dLeft, -1.0);
    EXPECT_EQ(TheScanFrame().m_dTop, -1.0);
    EXPECT_EQ(TheScanFrame().m_dRight, -1.0);
    EXPECT_EQ(TheScanFrame().m_dBottom, -1.0);
    EXPECT_EQ(image.Zoom(), 100);
    EXPECT_EQ(image.Status(), kImgOk);
    EXPECT_EQ(image.GetPage(), nullptr);
}

TEST(CImage, CreateMakesOneBitPagesOnly)
{
    CImage image;
    // A refused depth must also leave the object without a page, not with a half-made one.
    EXPECT_EQ(image.Create(100, 50, 8), kImgFailure);
    EXPECT_EQ(image.GetPage(), nullptr);
    ASSERT_EQ(image.Create(100, 50, kImageDepthBinary), kImgOk);
    LSize size;
    EXPECT_EQ(image.GetSize(&size), 1);
    EXPECT_EQ(size.cx, 100);
    EXPECT_EQ(size.cy, 50);
    EXPECT_TRUE(image.IsMonochrome());
    EXPECT_TRUE(HasHandlePalette(image.GetPage()));
    // A new page starts with both rectangles at its full size, 100 by 50, since the zoom is 100.
    LRect source, shown;
    ASSERT_EQ(image.GetSourceRect(&source), kImgOk);
    ASSERT_EQ(image.GetDisplayRect(&shown), kImgOk);
    EXPECT_EQ(source.right, 100);
    EXPECT_EQ(source.bottom, 50);
    EXPECT_EQ(shown.right, 100);
    EXPECT_EQ(shown.bottom, 50);
}

TEST(CImage, ALoadThatCannotOpenKeepsThePageAndOneThatCannotReadDropsIt)
{
    TempFolder folder;
    const std::string text = folder.File("text.tif");
    // The name ends in .tif but the content is no page format, so the file opens and then fails to
    // be recognised.
    WriteBytes(text, {'t', 'e', 'x', 't'});
    CImage image;
    ASSERT_EQ(image.Load(PagePath("three_pages.tif").c_str(), 2), kImgOk);
    // The width serves as the mark by which the page is known again after the failed load.
    const int width = ImageGetWidth(image.GetPage());

    ScriptedMessageBox box;
    // The file is missing, so the load fails before the old page is given up.
    EXPECT_EQ(image.Load(folder.File("missing.tif").c_str(), 1), kImgFailure);
    ASSERT_NE(image.GetPage(), nullptr);
    EXPECT_EQ(ImageGetWidth(image.GetPage()), width);

    // This file does open, and by the time its content is refused the old page is gone.
    EXPECT_EQ(image.Load(text.c_str(), 1), kImgUnknownFormat);
    EXPECT_EQ(image.GetPage(), nullptr);
    LRect rect;
    // With the page dropped there is no display rectangle to give either.
    EXPECT_EQ(image.GetDisplayRect(&rect), kImgFailure);
    // Neither failure puts up a message box: Load reports through its return value alone.
    EXPECT_TRUE(box.Calls().empty());
}

TEST(CImage, PagesSavedOneByOneMakeAMultiPageFile)
{
    TempFolder folder;
    const std::string path = folder.File("scan.tif");
    for (int page = 0; page < 3; ++page) {
        CImage image;
        // Load counts pages from 1 and Save from 0, hence the + 1 here and the plain index below.
        ASSERT_EQ(image.Load(PagePath("three_pages.tif").c_str(), page + 1), kImgOk);
        ASSERT_EQ(image.Save(path.c_str(), kFormatTiffGroup4, page), kImgOk);
        // Saving leaves the page in handle sense.
        EXPECT_TRUE(HasHandlePalette(image.GetPage()));
        // A second, untouched load of the same page is the reference: saving must not change the
        // pixels of the page in memory.
        ImageHandle fresh;
        ASSERT_EQ(ImgLoadPage(PagePath("three_pages.tif").c_str(), page + 1, &fresh), kImgOk);
        EXPECT_EQ(DifferingPixels(image.GetPage(), ImgRecord(fresh.get())), 0);
    }
    ASSERT_EQ(pageCount(path), 3);
    // Compares the finished file page by page with its source, which checks the order of the pages
    // as well as their content.
    for (int page = 1; page <= 3; ++page) {
        ImageHandle saved, source;
        ASSERT_EQ(ImgLoadPage(path.c_str(), page, &saved), kImgOk);
        ASSERT_EQ(ImgLoadPage(PagePath("three_pages.tif").c_str(), page, &source), kImgOk);
        EXPECT_EQ(DifferingPixels(ImgRecord(saved.get()), ImgRecord(source.get())), 0) << page;
    }
    // Page 0 starts the file again.
    CImage first;
    // The file holds three pages at this point, so a count of one afterwards shows that it was
    // replaced and not extended.
    ASSERT_EQ(first.Load(PagePath("three_pages.tif").c_str(), 1), kImgOk);
    ASSERT_EQ(first.Save(path.c_str(), kFormatTiffGroup4, 0), kImgOk);
    EXPECT_EQ(pageCount(path), 1);
}

TEST(CImage, APageThatFailsToSaveLeavesTheEarlierPages)
{
    TempFolder folder;
    const std::string path = folder.File("scan.tif");
    for (int page = 0; page < 2; ++page) {
        CImage image;
        ASSERT_EQ(image.Load(PagePath("three_pages.tif").c_str(), page + 1), kImgOk);
        ASSERT_EQ(image.Save(path.c_str(), kFormatTiffGroup4, page), kImgOk);
    }
    // The exact bytes are kept, because a file could still count two pages after being partly
    // rewritten.
    const std::vector<std::uint8_t> before = ReadBytes(path);
    // A colour page cannot be written as a fax page.
    const ImageRecordPtr colour =
        MakeImage(64, 32, kImageRgb, [](int x, int) { return x < 32 ? 0xFF0000u : 0x00FF00u; });
    // Create makes one-bit pages only, so the colour page takes a longer way: record, packed DIB,
    // handle, and then Attach.
    const std::vector<std::uint8_t> dib = PackedDib(colour.get());
    ImageHandle handle;
    ASSERT_EQ(ImgCreate(0, 0, dib.data(), dib.size(), &handle), kImgOk);
    CImage image;
    ASSERT_EQ(image.Attach(handle.get()), kImgOk);
    ScriptedMessageBox box;
    // Index 2 would add a third page to the two already saved.
    EXPECT_EQ(image.Save(path.c_str(), kFormatTiffGroup4, 2), kImgFailure);
    // Unlike the failed loads tested above, a failed save does tell the user, and just once.
    EXPECT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(pageCount(path), 2);
    // The folder holds scan.tif and nothing else, so no working file is left behind by the failed
    // save.
    EXPECT_EQ(folder.Names().size(), 1u);
}

TEST(CImage, TheReducedCopyFollowsZoomAndDisplayRectangle)
{
    CImage image;
    ASSERT_EQ(image.Load(PagePath("melody.tif").c_str(), 1), kImgOk);
    const int width = ImageGetWidth(image.GetPage());
    const int height = ImageGetHeight(image.GetPage());
    // At zoom 100 the page itself can be shown, so there is no reduced copy and the result is
    // null.
    EXPECT_EQ(image.GetDisplayImage(), nullptr);

    ASSERT_EQ(image.SetZoom(50), kImgOk);
    const ImageRecord* half = image.GetDisplayImage();
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(ImageGetWidth(half), width / 2);
    ASSERT_EQ(image.SetZoom(50), kImgOk);
    // Setting the same zoom again must give back the same pointer, so the copy is kept and not
    // made anew.
    EXPECT_EQ(image.GetDisplayImage(), half);

    ASSERT_EQ(image.SetDisplayRect({0, 0, width / 4, height / 4}, 10, 20), kImgOk);
    // The zoom follows from the rectangle's width in whole numbers, worked from left to right: a
    // width of 1001 gives 250 * 100 / 1001 = 24, not 25.
    EXPECT_EQ(image.Zoom(), width / 4 * 100 / width);
    LRect shown;
    ASSERT_EQ(image.GetDisplayRect(&shown), kImgOk);
    // The rectangle starts at 0, 0, so its shown position comes from the two offsets, 10 and 20.
    EXPECT_EQ(shown.left, 10);
    EXPECT_EQ(shown.top, 20);
    ASSERT_NE(image.GetDisplayImage(), nullptr);
    EXPECT_EQ(ImageGetWidth(image.GetDisplayImage()), width / 4);
    // Left and right are both 5, and a rectangle without width is refused.
    EXPECT_EQ(image.SetDisplayRect({5, 5, 5, 50}, 0, 0), kImgFailure);

    // Going back to 100 drops the copy and restores the full size, but the position set before
    // stays.
    ASSERT_EQ(image.SetZoom(100), kImgOk);
    EXPECT_EQ(image.GetDisplayImage(), nullptr);
    ASSERT_EQ(image.GetDisplayRect(&shown), kImgOk);
    EXPECT_EQ(shown.left, 10);
    EXPECT_EQ(shown.Width(), width);
    EXPECT_EQ(shown.Height(), height);
}

TEST(CImage, FitToWindowRoundsTheZoomUpByTheScalesThirdDecimal)
{
    struct Row {
        const char* name;
        int width, height, clientWidth, clientHeight;
        LRect shown;
        int zoom;
    };
    // The smaller of the two scales decides, and the page is centred in the other direction. In
    // the second row 500 / 1200 is less than 400 / 300, so the height is 300 * 500 / 1200 = 125
    // and the top is (400 - 125) / 2 = 137, with the half dropped.
    const Row rows[] = {
        // 600 / 3300 = 0.1818: third decimal 1.
        {"height limits", 2400, 3300, 600, 600, {81, 0, 517, 600}, 18},
        // 500 / 1200 = 0.41666: 41, third decimal 6, so 42.
        {"width limits, rounded up", 1200, 300, 500, 400, {0, 137, 500, 262}, 42},
        // 700 / 1000 = 0.7 exactly.
        {"exact", 1000, 1000, 700, 900, {0, 100, 700, 800}, 70},
        {"a window larger than the page", 100, 200, 800, 800, {200, 0, 600, 800}, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new object for each row, so that no zoom or rectangle carries over from the row
        // before.
        CImage image;
        ASSERT_EQ(image.Create(row.width, row.height, kImageDepthBinary), kImgOk);
        LRect shown;
        int zoom = 0;
        ASSERT_EQ(image.FitToWindow({0, 0, row.clientWidth, row.clientHeight}, &shown, &zoom), kImgOk);
        EXPECT_EQ(shown.left, row.shown.left);
        EXPECT_EQ(shown.top, row.shown.top);
        EXPECT_EQ(shown.right, row.shown.right);
        EXPECT_EQ(shown.bottom, row.shown.bottom);
        EXPECT_EQ(zoom, row.zoom);
    }
    // Without a page there is no size to fit, and the call fails.
    CImage empty;
    LRect shown;
    int zoom = 0;
    EXPECT_EQ(empty.FitToWindow({0, 0, 600, 600}, &shown, &zoom), kImgFailure);
}

TEST(CImage, CopiesPastesAndTurnsWithTheirRectangles)
{
    CImage source;
    ASSERT_EQ(source.Load(PagePath("melody.tif").c_str(), 1), kImgOk);
    // A zoom other than 100 gives the source a reduced copy, so the test can see whether CopyFrom
    // brings that along too.
    ASSERT_EQ(source.SetZoom(25), kImgOk);
    CImage copy;
    ASSERT_EQ(copy.CopyFrom(source), kImgOk);
    EXPECT_EQ(copy.Zoom(), 25);
    EXPECT_EQ(DifferingPixels(copy.GetPage(), source.GetPage()), 0);
    ASSERT_NE(copy.GetDisplayImage(), nullptr);
    EXPECT_EQ(DifferingPixels(copy.GetDisplayImage(), source.GetDisplayImage()), 0);

    CImage blank;
    ASSERT_EQ(blank.Create(64, 16, kImageDepthBinary), kImgOk);
    // The patch is white, and the checks below expect the new page around it to be black, so its
    // edges can be found.
    ImageHandle patch = MakeHandleImage(8, 4, [](int, int) { return false; });
    CImage white;
    ASSERT_EQ(white.Attach(patch.get()), kImgOk);
    // The column is taken down to a whole byte: 13 becomes 8, and the patch covers columns 8 to 15
    // and rows 2 to 5. Column 16 and row 6 are the first ones outside it.
    ASSERT_EQ(blank.Paste(white, 13, 2), kImgOk);
    EXPECT_FALSE(IsBlack(blank.GetPage(), 8, 2));
    EXPECT_TRUE(IsBlack(blank.GetPage(), 16, 2));
    EXPECT_TRUE(IsBlack(blank.GetPage(), 8, 6));

    // Taken before the turn, since afterwards the page has its sides exchanged.
    const int width = ImageGetWidth(source.GetPage());
    const int height = ImageGetHeight(source.GetPage());
    ASSERT_EQ(source.Rotate(90.0, true), kImgOk);
    LRect rect;
    ASSERT_EQ(source.GetSourceRect(&rect), kImgOk);
    EXPECT_EQ(rect.Width(), height);
    EXPECT_EQ(rect.Height(), width);
    ASSERT_NE(source.GetDisplayImage(), nullptr);
    // The zoom of 25 outlives the turn, and the reduced copy is made from the turned page: its
    // width is a quarter of the old height.
    EXPECT_EQ(ImageGetWidth(source.GetDisplayImage()), height / 4);
    EXPECT_TRUE(HasHandlePalette(source.GetPage()));

    CImage nothing;
    // A null handle and a source without a page are both refused.
    EXPECT_EQ(nothing.Attach(nullptr), kImgFailure);
    EXPECT_EQ(nothing.CopyFrom(CImage()), kImgFailure);
}

TEST(CImage, ColoursAndPaletteEntries)
{
    CImage image;
    // Colours belong to a page, so setting them on an empty object fails.
    EXPECT_EQ(image.SetColors(0x0000FF, 0x00FF00, 1), kImgFailure);
    ASSERT_EQ(image.Create(16, 16, kImageDepthBinary), kImgOk);
    // With kNoColour for both, the colours are black on white, while the mode is still taken over.
    ASSERT_EQ(image.SetColors(kNoColour, kNoColour, 2), kImgOk);
    EXPECT_EQ(image.ForeColour(), 0u);
    EXPECT_EQ(image.BackColour(), 0xFFFFFFu);
    EXPECT_EQ(image.ColourMode(), 2);
    ASSERT_EQ(image.SetColors(0x0000FF, 0x00FF00, 1), kImgOk);
    EXPECT_EQ(image.ForeColour(), 0x0000FFu);

    // Three different values, so that an exchange of red and blue between RGB and the palette
    // entry would show.
    ASSERT_EQ(image.SetPaletteEntry(1, RGB(10, 20, 30)), kImgOk);
    const RgbQuad entry = ImageGetPalette(image.GetPage())[1];
    EXPECT_EQ(entry.rgbRed, 10);
    EXPECT_EQ(entry.rgbGreen, 20);
    EXPECT_EQ(entry.rgbBlue, 30);
    // A one-bit page has palette entries 0 and 1, so 2 and -1 are the nearest indexes outside.
    EXPECT_EQ(image.SetPaletteEntry(2, 0), kImgFailure);
    EXPECT_EQ(image.SetPaletteEntry(-1, 0), kImgFailure);
    image.SetTag(42);
    EXPECT_EQ(image.Tag(), 42);
}
