// Image handles and CImage against the cases their description singles out,
// and the handle sense every crossing must keep.

#include "handle_test_support.h"
#include "image_test_support.h"
#include "images/image_files.h"
#include "images/image_wrapper.h"
#include "images/pixel_ops.h"
#include "images/skew_estimate.h"
#include "support/scripted_message_box.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace
{

// The reduced copy as its description defines it, pixel by pixel: each
// target pixel covers a block of source pixels (2 x 2 blocks at exactly half
// size); it is white only where fewer than 20/255 of the block is black.
bool oracleWhite(const ImageRecord* page, int width, int height, int i, int j)
{
    // In the parameters i is the target row and j the target column, the reverse of the x, y order
    // that IsBlack takes.
    const int sourceWidth = ImageGetWidth(page);
    const int sourceHeight = ImageGetHeight(page);
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // Exact halves need their own branch for odd sides. A source 203 wide becomes 101; the last
    // target column then covers 200-201 here, while the general formula would give it 200-202.
    if (width == sourceWidth / 2 && height == sourceHeight / 2) {
        x0 = 2 * j;
        x1 = x0 + 2;
        y0 = 2 * i;
        y1 = y0 + 2;
    } else {
        // Block edges are scaled with integer division, so neighbouring blocks meet without gap or
        // overlap when reducing: a side of 10 reduced to 4 gives blocks starting at 0, 2, 5 and 7.
        // The lower limit of x0 + 1 keeps a block from being empty, which would make the area
        // below zero.
        x0 = j * sourceWidth / width;
        x1 = std::max((j + 1) * sourceWidth / width, x0 + 1);
        y0 = i * sourceHeight / height;
        y1 = std::min(std::max((i + 1) * sourceHeight / height, y0 + 1), sourceHeight);
    }
    int white = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            white += IsBlack(page, x, y) ? 0 : 1;
    const int area = (x1 - x0) * (y1 - y0);
    // Works in whole numbers, and the rounding is part of the definition. One black pixel in a 2 x
    // 2 block gives 255 - 191 = 64, so the block is black. One in a 4 x 4 block gives 255 - 239 =
    // 16 and stays white; two give 255 - 223 = 32 and turn it black.
    return 255 - white * 255 / area < kDisplayThreshold;
}

// Compares the image's reduced copy with the slow definition above. The zoom has to be set before
// the copy is fetched, since the copy's size depends on it.
void expectDisplayMatchesOracle(CImage& image, int zoom)
{
    ASSERT_EQ(image.SetZoom(zoom), kImgOk);
    const ImageRecord* display = image.GetDisplayImage();
    ASSERT_NE(display, nullptr);
    // The expected size is rounded down, as integer division does.
    const int width = ImageGetWidth(image.GetPage()) * zoom / 100;
    const int height = ImageGetHeight(image.GetPage()) * zoom / 100;
    ASSERT_EQ(ImageGetWidth(display), width);
    ASSERT_EQ(ImageGetHeight(display), height);
    // Mismatches are counted rather than asserted one by one, so a failure reports a single total
    // for the zoom.
    long long wrong = 0;
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            wrong += oracleWhite(image.GetPage(), width, height, i, j) != !IsBlack(display, j, i);
    EXPECT_EQ(wrong, 0) << "zoom " << zoom;
}

// A music page with a sprinkle of single black pixels, so that blocks with
// one, two or more black pixels all occur.
void loadSpeckledPage(CImage& image)
{
    ASSERT_EQ(image.Load(PagePath("melody.tif").c_str(), 1), kImgOk);
    // A fixed seed puts the specks in the same places on every run.
    std::mt19937 random(7);
    // Writes straight into the record behind the handle, past the CImage that owns the page.
    ImageRecord* page = ImgRecord(image.Handle());
    for (int n = 0; n < 20000; ++n) {
        const int x = static_cast<int>(random() % ImageGetWidth(page));
        const int y = static_cast<int>(random() % ImageGetHeight(page));
        // In handle sense a set bit is white, so clearing it makes a black pixel. The leftmost
        // pixel is the highest bit: x = 10 is byte 1 and mask 0x20.
        ImageGetRow(page, y)[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
    }
    // The specks were written without the image's knowledge, so its reduced copy has to be brought
    // up to date by hand.
    image.RefreshDisplay();
}

// The first page of a page file as the library reads it.
ImageRecordPtr firstPage(const std::string& path)
{
    int code = 0;
    const ImageListPtr pages = ImageLoadFile(path.c_str(), &code);
    ImageRecordPtr first = ImageNew();
    // A null result stands for an unreadable file as well as for a failed allocation; the caller
    // asserts on it.
    if (pages == nullptr || first == nullptr)
        return nullptr;
    // Moves the image out of the list into a record of its own, because the list and its records
    // are freed on return.
    ImageMoveInto(first.get(), ImageListGet(pages.get(), 0));
    return first;
}

// The check inside is not fatal, so the count is returned even after an error; it is then 0 unless
// the call wrote something.
int tiffPageCount(const std::string& path)
{
    int count = 0;
    EXPECT_EQ(ImgGetPageCount(path.c_str(), &count), kImgOk) << path;
    return count;
}

} // namespace

TEST(ImageHandleEdgeCases, AsDescribed)
{
    // Each case carries its own check as a function. A fatal assertion inside one ends that case
    // alone, and the remaining cases still run.
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a three-page TIFF has three pages",
         [] {
             int count = 0;
             EXPECT_EQ(ImgGetPageCount(PagePath("three_pages.tif").c_str(), &count), kImgOk);
             EXPECT_EQ(count, 3);
         }},
        {"an RLE-compressed BMP is refused as compressed",
         [] {
             // An odd starting value shows that a refused file leaves the caller's count as it
             // was.
             int count = -7;
             EXPECT_EQ(ImgGetPageCount(PagePath("melody_rle.bmp").c_str(), &count),
                       kImgCompressedBmp);
             EXPECT_EQ(count, -7);
         }},
        {"page 4 of a three-page file is not in the file",
         [] {
             CImage image;
             EXPECT_EQ(image.Load(PagePath("three_pages.tif").c_str(), 4), kImgPageOutOfRange);
             // The code returned by the load can also be asked for afterwards.
             EXPECT_EQ(image.Status(), kImgPageOutOfRange);
         }},
        {"a text file is not an image",
         [] {
             TempFolder folder;
             const std::string path = folder.File("notes.txt");
             WriteBytes(path, {'a', ' ', 't', 'e', 'x', 't', '\n'});
             CImage image;
             EXPECT_EQ(image.Load(path.c_str(), 1), kImgUnknownFormat);
         }},
        {"2400 x 3300 fits 600 x 600 as 436 wide at x = 81, zoom 18",
         [] {
             CImage image;
             // The height decides the fit: 2400 * 600 / 3300 gives 436 columns, and 600 * 100 /
             // 3300 gives zoom 18.
             ASSERT_EQ(image.Create(2400, 3300, kImageDepthBinary), kImgOk);
             LRect shown;
             int zoom = 0;
             ASSERT_EQ(image.FitToWindow({0, 0, 600, 600}, &shown, &zoom), kImgOk);
             EXPECT_EQ(shown.left, 81);
             EXPECT_EQ(shown.Width(), 436);
             EXPECT_EQ(shown.top, 0);
             EXPECT_EQ(shown.Height(), 600);
             EXPECT_EQ(zoom, 18);
             EXPECT_EQ(image.Zoom(), 18);
             ASSERT_NE(image.GetDisplayImage(), nullptr);
             // The reduced copy follows the fitted rectangle, not the rounded zoom, which would
             // give 2400 * 18 / 100 = 432 columns.
             EXPECT_EQ(ImageGetWidth(image.GetDisplayImage()), 436);
         }},
        {"zoom 50 shows a 2 x 2 block black when any of its pixels is",
         [] {
             CImage image;
             loadSpeckledPage(image);
             expectDisplayMatchesOracle(image, 50);
         }},
        {"zoom 25 shows a 4 x 4 block black when two of its pixels are",
         [] {
             CImage image;
             loadSpeckledPage(image);
             expectDisplayMatchesOracle(image, 25);
         }},
        {"a crop from (-20, -10) starts at (0, 0)",
         [] {
             ImageHandle handle = MakeHandleImage(100, 80, [](int x, int y) { return x == y; });
             // The part outside the page is cut off instead of being filled with white. The result
             // is 30 x 40, not 50 x 50, and the diagonal still starts in its corner.
             ASSERT_EQ(ImgCrop(handle.get(), {-20, -10, 30, 40}), kImgOk);
             const ImageRecord* crop = ImgRecord(handle.get());
             EXPECT_EQ(ImageGetWidth(crop), 30);
             EXPECT_EQ(ImageGetHeight(crop), 40);
             for (int y = 0; y < 40; ++y)
                 for (int x = 0; x < 30; ++x)
                     ASSERT_EQ(IsBlack(crop, x, y), x == y) << x << "," << y;
             EXPECT_TRUE(HasHandlePalette(crop));
         }},
        {"page 2 onto a file that is no TIFF writes one page",
         [] {
             TempFolder folder;
             const std::string path = folder.File("page.tif");
             // The file exists before the save but has no TIFF header, so there are no pages to
             // which a second could be added.
             WriteBytes(path, {'n', 'o', 't', ' ', 'a', ' ', 'T', 'I', 'F', 'F'});
             CImage image;
             ASSERT_EQ(image.Load(PagePath("melody.tif").c_str(), 1), kImgOk);
             // Has to be in place before the save, so that a message box would be recorded here.
             ScriptedMessageBox box;
             ASSERT_EQ(image.Save(path.c_str(), kFormatTiffGroup4, 2), kImgOk);
             EXPECT_EQ(tiffPageCount(path), 1);
             EXPECT_TRUE(box.Calls().empty());
         }},
        {"a quarter turn with the library is ImageMagick's and swaps the resolutions",
         [] {
             TempFolder folder;
             const std::string turned = folder.File("turned.tif");
             // ImageMagick makes the reference independently of the code under test.
             ASSERT_EQ(RunTool("convert " + Quoted(PagePath("melody.tif")) + " -rotate 90 " +
                               Quoted(turned))
                           .status,
                       0);
             ImageHandle handle;
             ASSERT_EQ(ImgLoadPage(PagePath("melody.tif").c_str(), 1, &handle), kImgOk);
             // Different resolutions across and down, in unit 3 (per inch), make the swap visible
             // after the quarter turn.
             ASSERT_EQ(ImgSetResolution(handle.get(), 300, 1, 200, 1, 3), kImgOk);
             ASSERT_EQ(ImgRotate(handle.get(), 90.0, true), kImgOk);
             const ImageRecordPtr magick = firstPage(turned);
             ASSERT_NE(magick, nullptr);
             // The reference was read by the library and has the library's bit sense, so the
             // handle's page is converted before the two are compared.
             const ImageRecordPtr ours = LibrarySenseCopy(ImgRecord(handle.get()));
             EXPECT_EQ(DifferingPixels(ours.get(), magick.get()), 0);
             EXPECT_TRUE(HasHandlePalette(ImgRecord(handle.get())));
             int xDpi = 0, yDpi = 0;
             ImgGetDpi(handle.get(), &xDpi, &yDpi);
             // Resolutions are stored as whole pixels per metre, so a value read back in dpi may
             // be slightly off.
             EXPECT_NEAR(xDpi, 200, 2);
             EXPECT_NEAR(yDpi, 300, 2);
         }},
        {"a page loaded and saved is the page compare reads in its source",
         [] {
             TempFolder folder;
             const std::string saved = folder.File("saved.tif");
             CImage image;
             ASSERT_EQ(image.Load(PagePath("melody.tif").c_str(), 1), kImgOk);
             ASSERT_EQ(image.Save(saved.c_str(), kFormatTiffGroup4, 0), kImgOk);
             // The AE metric is the number of pixels that differ. The tool ends with status 0 and
             // prints 0 when the two pages are alike.
             const ToolResult compared = RunTool("compare -metric AE " +
                                                 Quoted(PagePath("melody.tif")) + " " +
                                                 Quoted(saved) + " null:");
             EXPECT_EQ(compared.status, 0) << compared.output;
             EXPECT_EQ(compared.output, "0");
         }},
    };
    for (const Case& c : cases) {
        // The cases share one loop, so the trace has to say which of them failed.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(ImageHandles, LoadedPagesAreTheFilesPagesInHandleSense)
{
    ImageHandle handle;
    ASSERT_EQ(ImgLoadPage(PagePath("melody.tif").c_str(), 1, &handle), kImgOk);
    ASSERT_EQ(ImgIsValid(handle.get()), 1);
    const ImageRecord* page = ImgRecord(handle.get());
    EXPECT_TRUE(HasHandlePalette(page));
    EXPECT_EQ(PaddingBitsSet(page), 0);
    // The library's own reading of the file is the reference; the handle's page must equal it once
    // its sense is changed back.
    const ImageRecordPtr asRead = FirstTiffPage("melody.tif");
    EXPECT_EQ(DifferingPixels(LibrarySenseCopy(page).get(), asRead.get()), 0);

    // Freeing through the address also clears the caller's handle, so it cannot be left pointing
    // at freed memory. The null handle then counts as invalid.
    ImgFree(&handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(ImgIsValid(handle.get()), 0);
}

TEST(ImageHandles, LoadPageTellsWhyAPageIsMissingAndShowsNothing)
{
    TempFolder folder;
    const std::string text = folder.File("text.tif");
    WriteBytes(text, {'h', 'e', 'l', 'l', 'o'});
    // Page numbers start at 1. The status tells a page that is not in the file from a file that
    // cannot be opened and from one that is no TIFF.
    struct Row {
        const char* name;
        std::string path;
        int page;
        int status;
    };
    const Row rows[] = {
        {"the third of three pages", PagePath("three_pages.tif"), 3, kImgOk},
        {"page 0", PagePath("three_pages.tif"), 0, kImgPageOutOfRange},
        {"page 4 of 3", PagePath("three_pages.tif"), 4, kImgPageOutOfRange},
        {"a file that is not there", folder.File("missing.tif"), 1, kImgFailure},
        {"a folder", folder.File(""), 1, kImgFailure},
        {"text", text, 1, kImgUnknownFormat},
        {"a BMP, which pages of TIFF files only are read from", PagePath("melody.bmp"), 1,
         kImgUnknownFormat},
    };
    // Lives across all rows, so one check after the loop shows that none of the failures put up a
    // message.
    ScriptedMessageBox box;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new handle for each row, so that a page loaded by an earlier row cannot hide a
        // refusal.
        ImageHandle handle;
        EXPECT_EQ(ImgLoadPage(row.path.c_str(), row.page, &handle), row.status);
        EXPECT_EQ(handle != nullptr, row.status == kImgOk);
    }
    EXPECT_TRUE(box.Calls().empty());

    // With no path the call succeeds but yields a handle that holds no image: not null, yet
    // invalid.
    ImageHandle empty;
    EXPECT_EQ(ImgLoadPage(nullptr, 1, &empty), kImgOk);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ImgIsValid(empty.get()), 0);
}

TEST(ImageHandles, EveryFunctionRefusesAnInvalidHandle)
{
    // A handle can be invalid in two ways, by being null or by holding no image. Loading without a
    // path makes the second kind.
    ImageHandle empty;
    ASSERT_EQ(ImgLoadPage(nullptr, 1, &empty), kImgOk);
    for (HIMAGE handle : {static_cast<HIMAGE>(nullptr), empty.get()}) {
        BitmapInfoHeader* header = nullptr;
        std::uint8_t* bits = nullptr;
        int n = 0, d = 0, unit = 0, x = 0, y = 0;
        EXPECT_EQ(ImgIsValid(handle), 0);
        EXPECT_EQ(ImgGetBitmapInfo(handle, &header), kImgFailure);
        EXPECT_EQ(ImgGetBits(handle, &bits), kImgFailure);
        EXPECT_EQ(ImgGetResolution(handle, &n, &d, &n, &d, &unit), kImgFailure);
        EXPECT_EQ(ImgSetResolution(handle, 300, 1, 300, 1, 3), kImgFailure);
        EXPECT_EQ(ImgConvertDepth(handle, 128), kImgFailure);
        EXPECT_EQ(ImgFixPalette(handle, nullptr), kImgFailure);
        EXPECT_EQ(ImgInvert(handle), kImgFailure);
        EXPECT_EQ(ImgCrop(handle, {0, 0, 10, 10}), kImgFailure);
        EXPECT_EQ(ImgRotate(handle, 90.0, true), kImgFailure);
        EXPECT_EQ(ImgShearRotate(handle, 1.0, 1), kImgFailure);
        EXPECT_EQ(ImgGetDpi(handle, &x, &y), kImgFailure);
        // Even when it fails, the call leaves zeros here and not some made-up resolution.
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
}

TEST(ImageHandles, CreatedImagesCrossIntoHandleSense)
{
    ImageHandle white;
    // Height comes before width: 30 rows of 50 pixels. Without bitmap data the page starts out
    // white.
    ASSERT_EQ(ImgCreate(30, 50, nullptr, 0, &white), kImgOk);
    const ImageRecord* blank = ImgRecord(white.get());
    EXPECT_EQ(ImageGetWidth(blank), 50);
    EXPECT_EQ(ImageGetHeight(blank), 30);
    EXPECT_TRUE(HasHandlePalette(blank));
    // The black pixels are counted on a library-sense copy, since the handle's own bits have the
    // opposite meaning.
    EXPECT_EQ(BlackPixels(LibrarySenseCopy(blank).get()), 0);

    // A bitmap as this program puts it on the clipboard (set bit white) and
    // one as most scanners give it (set bit black) read as the same page.
    const auto black = [](int x, int y) { return (x * 7 + y * 3) % 5 == 0; };
    // A width of 37 ends inside a byte and leaves padding, so mistakes at the row ends would show.
    const ImageHandle source = MakeHandleImage(37, 21, black);
    const ImageRecordPtr librarySense = LibrarySenseCopy(ImgRecord(source.get()));
    // Both records show the same page with opposite bits and palettes. The import has to go by the
    // palette, or one of the two would come out as a negative.
    for (const ImageRecord* record : {ImgRecord(source.get()), librarySense.get()}) {
        const std::vector<std::uint8_t> dib = PackedDib(record);
        ImageHandle made;
        ASSERT_EQ(ImgCreate(0, 0, dib.data(), dib.size(), &made), kImgOk);
        const ImageRecord* page = ImgRecord(made.get());
        EXPECT_TRUE(HasHandlePalette(page));
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(IsBlack(page, x, y), black(x, y)) << x << "," << y;
    }

    // Twenty bytes are fewer than the 40 of a bitmap header, so there is not even a complete
    // header to read.
    const std::vector<std::uint8_t> damaged(20, 0x42);
    ImageHandle refused;
    EXPECT_EQ(ImgCreate(0, 0, damaged.data(), damaged.size(), &refused), kImgFailure);
    EXPECT_EQ(refused, nullptr);
}

TEST(ImageHandles, GreyImagesKeepTheirLevelsAndBecomeBinaryByThreshold)
{
    // Only 1-bit images have two senses; a grey page that crossed would
    // otherwise show as its negative.
    const ImageRecordPtr grey =
        MakeImage(40, 10, kImageGrey, [](int x, int) { return static_cast<unsigned>(x * 6); });
    // The levels rise by 6 per column up to 39 * 6 = 234, which still fits in a byte.
    const std::vector<std::uint8_t> dib = PackedDib(grey.get());
    ImageHandle handle;
    ASSERT_EQ(ImgCreate(0, 0, dib.data(), dib.size(), &handle), kImgOk);
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(Pixel(ImgRecord(handle.get()), x, 5), static_cast<unsigned>(x * 6));

    // Levels below the threshold become black and the threshold itself becomes white: column 19
    // with 114 is black, column 20 with 120 is white.
    ASSERT_EQ(ImgConvertDepth(handle.get(), 120), kImgOk);
    const ImageRecord* binary = ImgRecord(handle.get());
    ASSERT_EQ(ImageGetBitCount(binary), 1);
    EXPECT_TRUE(HasHandlePalette(binary));
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(IsBlack(binary, x, 5), x * 6 < 120) << x;
    // A 1-bit image stays as it is.
    ASSERT_EQ(ImgConvertDepth(handle.get(), 250), kImgOk);
    EXPECT_EQ(IsBlack(ImgRecord(handle.get()), 0, 0), true);
}

TEST(ImageHandles, ResolutionsInEitherUnit)
{
    ImageHandle handle = MakeHandleImage(8, 8, [](int, int) { return false; });
    // The last two numbers are what the handle must report after the row, in pixels per metre.
    // They hold for refused rows as well.
    struct Row {
        const char* name;
        int xn, xd, yn, yd, unit;
        int status;
        int xPels, yPels;
    };
    // Per inch is divided by 0.0254: 300 gives 11811, and 600/2 is the same value. One third gives
    // 13.1, stored as 13, and two thirds give 26.2, stored as 26. The order of the rows matters:
    // the refused ones expect the 13 and 26 left by the last accepted row.
    const Row rows[] = {
        {"per inch", 300, 1, 600, 2, 3, kImgOk, 11811, 11811},
        {"per metre", 7800, 1, 3900, 1, 2, kImgOk, 7800, 3900},
        {"a fraction per inch", 1, 3, 2, 3, 3, kImgOk, 13, 26},
        {"no absolute unit", 300, 1, 300, 1, 1, kImgFailure, 13, 26},
        {"a zero denominator", 300, 0, 300, 1, 3, kImgFailure, 13, 26},
        {"a negative resolution", -300, 1, 300, 1, 3, kImgFailure, 13, 26},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ImgSetResolution(handle.get(), row.xn, row.xd, row.yn, row.yd, row.unit),
                  row.status);
        int xn = 0, xd = 0, yn = 0, yd = 0, unit = 0;
        ASSERT_EQ(ImgGetResolution(handle.get(), &xn, &xd, &yn, &yd, &unit), kImgOk);
        EXPECT_EQ(xn, row.xPels);
        EXPECT_EQ(yn, row.yPels);
        // Whatever unit was set, reading gives whole pixels per metre: denominators of 1 and unit
        // 2.
        EXPECT_EQ(xd, 1);
        EXPECT_EQ(yd, 1);
        EXPECT_EQ(unit, 2);
    }
}

TEST(ImageHandles, TurnsKeepTheirPaletteAndFillWithWhite)
{
    const auto allBlack = [](int, int) { return true; };
    struct Row {
        const char* name;
        bool library;
        bool sizeKept;
    };
    // Shearing keeps the 200 x 120 frame and cuts off what turns out of it, while the library
    // enlarges the frame to hold the whole turned page.
    for (const Row row : {Row{"by three shears", false, true}, Row{"by the library", true, false}}) {
        SCOPED_TRACE(row.name);
        ImageHandle handle = MakeHandleImage(200, 120, allBlack);
        ASSERT_EQ(ImgRotate(handle.get(), 30.0, row.library), kImgOk);
        const ImageRecord* turned = ImgRecord(handle.get());
        EXPECT_EQ(ImageGetWidth(turned) == 200 && ImageGetHeight(turned) == 120, row.sizeKept);
        EXPECT_TRUE(HasHandlePalette(turned));
        const int w = ImageGetWidth(turned);
        const int h = ImageGetHeight(turned);
        // A fully black page stays black at its centre, while the corners are no longer covered by
        // it at 30 degrees. They must be filled with white, which would come out black if the fill
        // used the wrong sense.
        EXPECT_TRUE(IsBlack(turned, w / 2, h / 2));
        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_FALSE(IsBlack(turned, x, y)) << x << "," << y;
    }

    ImageHandle unchanged = MakeHandleImage(64, 64, [](int x, int) { return x < 10; });
    const ImageRecordPtr before = LibrarySenseCopy(ImgRecord(unchanged.get()));
    // With 0 as its last argument the call succeeds and leaves the page as it was, although the
    // angle is not zero.
    EXPECT_EQ(ImgShearRotate(unchanged.get(), 5.0, 0), kImgOk);
    EXPECT_EQ(DifferingPixels(LibrarySenseCopy(ImgRecord(unchanged.get())).get(), before.get()), 0);
}

TEST(ImageHandles, FixPaletteCopiesFromASourceOrCrossesSense)
{
    ImageHandle target = MakeHandleImage(16, 4, [](int x, int) { return x < 4; });
    ImageHandle source = MakeHandleImage(8, 8, [](int, int) { return false; });
    // The fields are in the order blue, green, red, so the 30 is the red value tested below. The
    // colour differs from the normal palette and so proves where the target's came from.
    ImageGetPalette(ImgRecord(source.get()))[0] = RgbQuad{10, 20, 30, 0};
    ASSERT_EQ(ImgFixPalette(target.get(), source.get()), kImgOk);
    EXPECT_EQ(ImageGetPalette(ImgRecord(target.get()))[0].rgbRed, 30);
    // Taking over a palette leaves the bits alone, so the pixel is still black.
    EXPECT_TRUE(IsBlack(ImgRecord(target.get()), 0, 0));

    // Without a source the page changes sense: it ends up with the handle palette and its black
    // and white swapped.
    ASSERT_EQ(ImgFixPalette(target.get(), nullptr), kImgOk);
    EXPECT_TRUE(HasHandlePalette(ImgRecord(target.get())));
    EXPECT_FALSE(IsBlack(ImgRecord(target.get()), 0, 0));
    EXPECT_TRUE(IsBlack(ImgRecord(target.get()), 8, 0));
    // A 16-pixel row has 16 padding bits in its 4 bytes; they must be clear after the change of
    // sense too.
    EXPECT_EQ(PaddingBitsSet(ImgRecord(target.get())), 0);
}
