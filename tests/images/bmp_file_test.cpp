/*
 * Checks BMP reading and writing against the same pages kept as TIFF. Variants of a file are made
 * by patching its bytes at fixed header offsets, with layoutOf telling where palette and rows lie;
 * the result goes to a TempFolder, is loaded again through loadBmp and is compared pixel by pixel
 * with the reference. The layout has to be taken before a patch touches the fields it is read
 * from. Refusals show as a null page and as a message caught by a ScriptedMessageBox, and saved
 * files are also judged by ImageMagick's own tools.
 */
#include "image_test_support.h"
#include "images/image_files.h"
#include "images/image_strings.h"
#include "images/pixel_ops.h"
#include "support/scripted_message_box.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{

// The 1-bit page as Ghostscript engraved it, the reference of the BMP files
// ImageMagick made from it.
ImageRecordPtr engravedPage()
{
    return FirstTiffPage("melody.tif");
}

// The only page of a BMP read with BmpLoad, or null.
ImageRecordPtr loadBmp(const std::string& path, int* code = nullptr, bool convert = false)
{
    // Stands in when the caller wants no code, so BmpLoad is handed a valid pointer either way.
    int ignored = 0;
    ImageListPtr list(BmpLoad(path.c_str(), code != nullptr ? code : &ignored, convert));
    if (!list)
        return nullptr;
    // EXPECT rather than ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(ImageListCount(list.get()), 1);
    // The list goes out of scope at the return, so its page is moved into a record of its own
    // first.
    ImageRecordPtr page(ImageNew());
    ImageMoveInto(page.get(), ImageListGet(list.get(), 0));
    return page;
}

// Where things lie in a BMP, both offsets counted from the start of the file. height keeps the
// sign it has in the header, and stride is the length of a row with its padding.
struct BmpLayout {
    std::uint32_t rowsOffset;
    std::int32_t width;
    std::int32_t height;
    int bitCount;
    std::uint32_t paletteOffset;
    std::uint32_t stride;
};

// Reads the info header, which follows the 14 bytes of the file header, and the rows' offset
// stored at byte 10. The palette comes right after the info header, at byte 54 when that header
// has 40 bytes. No length is checked here, so the bytes must hold both headers.
BmpLayout layoutOf(const std::vector<std::uint8_t>& bytes)
{
    const BitmapInfoHeader header = DecodeInfoHeader(bytes.data() + 14);
    return {ReadLe32(bytes.data() + 10),
            header.biWidth,
            header.biHeight,
            header.biBitCount,
            14 + header.biSize,
            static_cast<std::uint32_t>(DibStride(header.biWidth, header.biBitCount))};
}

} // namespace

TEST(ImageBmp, OneBitPagesReadBlackWhateverThePaletteOrder)
{
    ImageRecordPtr reference = engravedPage();
    TempFolder folder;
    std::vector<std::uint8_t> bytes = ReadBytes(PagePath("melody.bmp"));
    const BmpLayout layout = layoutOf(bytes);
    ASSERT_EQ(layout.bitCount, 1);
    // With entry 0 black a set bit means white, the opposite of the page in memory, where 1 is
    // black. The load therefore has to turn the bits over, and without this order the test would
    // not cover that.
    ASSERT_EQ(bytes[layout.paletteOffset], 0) << "ImageMagick writes entry 0 black";

    int code = 0;
    ImageRecordPtr asWritten = loadBmp(PagePath("melody.bmp"), &code);
    ASSERT_TRUE(asWritten);
    EXPECT_EQ(code, kBmpUncompressed);
    EXPECT_EQ(DifferingPixels(asWritten.get(), reference.get()), 0);
    // 11811 pixels per metre are 300 dpi. A file keeps the number unrounded, unlike a packed
    // bitmap, whose resolution is brought to whole dpi.
    EXPECT_EQ(ImageGetBitmapInfo(asWritten.get())->biXPelsPerMeter, 11811)
        << "the file's resolution as it stands";

    // The same picture with the palette entries swapped and every bit flipped.
    for (int i = 0; i < 4; ++i)
        std::swap(bytes[layout.paletteOffset + i], bytes[layout.paletteOffset + 4 + i]);
    // A flipped bit picks the other palette entry, and that entry now holds the colour the first
    // one had, so the picture is unchanged. Any padding bits in the rows are flipped too, but they
    // belong to no pixel.
    for (std::size_t i = layout.rowsOffset; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
    WriteBytes(folder.File("swapped.bmp"), bytes);
    ImageRecordPtr swapped = loadBmp(folder.File("swapped.bmp"));
    ASSERT_TRUE(swapped);
    EXPECT_EQ(DifferingPixels(swapped.get(), reference.get()), 0);
}

TEST(ImageBmp, PaletteBitmapsReadAsTheGreyTheyShow)
{
    // ImageMagick's 8-bit file keeps only the greys the page uses, in its own
    // order; read through the palette it gives the greys ImageMagick reads.
    ImageRecordPtr grey = FirstTiffPage("melody_grey_levels.tif");
    ImageRecordPtr fromBmp = loadBmp(PagePath("melody_grey.bmp"));
    ASSERT_TRUE(fromBmp);
    EXPECT_EQ(ImageGetType(fromBmp.get()), kImageGrey);
    EXPECT_EQ(DifferingPixels(fromBmp.get(), grey.get()), 0);

    // Its 16-colour version gives the 16 levels nearest to what ImageMagick
    // reads from it.
    ImageRecordPtr levels = FirstTiffPage("melody_grey16_levels.tif");
    ImageRecordPtr sixteen = loadBmp(PagePath("melody_grey16.bmp"));
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(ImageGetType(sixteen.get()), kImageGrey16);
    // Collects the largest difference over every third pixel of every third row. The factor 17
    // spreads the levels 0 to 15 over 0 to 255, as 15 * 17 = 255.
    int worst = 0;
    for (int y = 0; y < ImageGetHeight(levels.get()); y += 3)
        for (int x = 0; x < ImageGetWidth(levels.get()); x += 3)
            worst = std::max(worst, std::abs(static_cast<int>(17 * Pixel(sixteen.get(), x, y)) -
                                             static_cast<int>(Pixel(levels.get(), x, y))));
    // Levels lie 17 apart, so the nearest one is at most 8 away: grey 110 is 8 from level 6 (102)
    // and 9 from level 7 (119). A larger difference means that a wrong level was picked.
    EXPECT_LE(worst, 8);
}

TEST(ImageBmp, GreyRampsInEitherOrderReadTheSame)
{
    // The grey page written as an 8-bit BMP with a ramp, then with the ramp
    // reversed and every index reversed with it.
    ImageRecordPtr grey = FirstTiffPage("melody_grey_aa.tif");
    TempFolder folder;
    ImageListPtr list(ImageListNew());
    // A copy goes into the list, while grey itself stays the reference for both loads below.
    ImageRecordPtr copy(ImageNew());
    ImageCopy(copy.get(), grey.get());
    PutInShell(list.get(), copy.get());
    ASSERT_EQ(BmpSave(folder.File("ramp.bmp").c_str(), list.get()), kImageOk);
    std::vector<std::uint8_t> bytes = ReadBytes(folder.File("ramp.bmp"));
    const BmpLayout layout = layoutOf(bytes);
    // The loop below rewrites 256 entries of 4 bytes; with a shorter table it would run on into
    // the rows.
    ASSERT_EQ(layout.bitCount, 8);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            bytes[layout.paletteOffset + 4 * i + c] = static_cast<std::uint8_t>(255 - i);
    // Index 200 becomes 55, and entry 55 now holds 255 - 55 = 200, so each pixel shows the grey it
    // had. A reader that took the indexes for greys without looking at the palette would return
    // this file inverted.
    for (std::size_t i = layout.rowsOffset; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(255 - bytes[i]);
    WriteBytes(folder.File("inverted.bmp"), bytes);

    for (const char* name : {"ramp.bmp", "inverted.bmp"}) {
        ImageRecordPtr read = loadBmp(folder.File(name));
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(DifferingPixels(read.get(), grey.get()), 0) << name;
    }
}

TEST(ImageBmp, TopDownFilesReadTheRightWayUp)
{
    ImageRecordPtr reference = engravedPage();
    std::vector<std::uint8_t> bytes = ReadBytes(PagePath("melody.bmp"));
    const BmpLayout layout = layoutOf(bytes);
    // Headers and palette are kept as they are; only the rows after them change their order.
    std::vector<std::uint8_t> flipped(bytes.begin(), bytes.begin() + layout.rowsOffset);
    // In a bottom-up file the last row stored is the top of the picture, so copying from the last
    // to the first puts the top row first. Whole strides are copied, padding included.
    for (int k = layout.height - 1; k >= 0; --k) {
        const auto row = bytes.begin() + layout.rowsOffset + static_cast<long>(k) * layout.stride;
        flipped.insert(flipped.end(), row, row + layout.stride);
    }
    // The height is at byte 22, 8 bytes into the info header. A negative value marks rows stored
    // from the top down; the cast keeps its two's complement bits.
    WriteLe32(flipped.data() + 22, static_cast<std::uint32_t>(-layout.height));
    TempFolder folder;
    WriteBytes(folder.File("topdown.bmp"), flipped);
    ImageRecordPtr read = loadBmp(folder.File("topdown.bmp"));
    ASSERT_TRUE(read);
    // The sign only tells the order of the rows, so the page reports the positive height.
    EXPECT_EQ(ImageGetHeight(read.get()), layout.height);
    EXPECT_EQ(DifferingPixels(read.get(), reference.get()), 0);
}

TEST(ImageBmp, DamagedFilesAreRefusedWithWhatIsWrong)
{
    // One way to spoil a good file and the message expected for it. damage may change the length
    // of the bytes; the layout it gets is that of the undamaged file.
    struct Row {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&, const BmpLayout&)> damage;
        int textId;
    };
    // Makes the size field at byte 2 agree with the shortened bytes. Without it the size mismatch
    // would be reported and the check of the rows would not be reached.
    auto setSize = [](std::vector<std::uint8_t>& b) {
        WriteLe32(b.data() + 2, static_cast<std::uint32_t>(b.size()));
    };
    // The patched fields are the rows' offset at byte 10, the info header's size at 14, the width
    // at 18, the height at 22 and the bit count at 28. Patching them leaves the length alone, so
    // the size field still agrees. The order of the checks shows too: a file cut by 100 bytes also
    // lacks rows, yet the size mismatch is what gets reported.
    const Row rows[] = {
        {"truncated by 100 bytes", [](auto& b, auto&) { b.erase(b.end() - 100, b.end()); },
         IDS_BMP_SIZE_MISMATCH},
        {"100 bytes too many", [](auto& b, auto&) { b.insert(b.end(), 100, std::uint8_t{0}); },
         IDS_BMP_SIZE_MISMATCH},
        {"rows cut short, size field fixed",
         [&](auto& b, auto&) {
             b.resize(b.size() - 1);
             setSize(b);
         },
         IDS_BMP_ROWS_OUTSIDE},
        {"a single pixel byte",
         [&](auto& b, const BmpLayout& l) {
             b.resize(l.rowsOffset + 1);
             setSize(b);
         },
         IDS_BMP_ROWS_OUTSIDE},
        {"rows start past the end",
         [](auto& b, auto&) { WriteLe32(b.data() + 10, static_cast<std::uint32_t>(b.size())); },
         IDS_BMP_HEADERS_OUTSIDE},
        {"rows start inside the header", [](auto& b, auto&) { WriteLe32(b.data() + 10, 20); },
         IDS_BMP_HEADERS_OUTSIDE},
        {"info header larger than the file",
         [](auto& b, auto&) { WriteLe32(b.data() + 14, 0x7FFFFFF0); }, IDS_BMP_HEADERS_OUTSIDE},
        {"core header of 12 bytes", [](auto& b, auto&) { WriteLe32(b.data() + 14, 12); },
         IDS_BMP_HEADERS_OUTSIDE},
        {"16 bits per pixel", [](auto& b, auto&) { WriteLe16(b.data() + 28, 16); },
         IDS_BMP_BIT_COUNT},
        {"no height", [](auto& b, auto&) { WriteLe32(b.data() + 22, 0); }, IDS_BMP_BAD_SIZE},
        {"40000 pixels wide", [](auto& b, auto&) { WriteLe32(b.data() + 18, 40000); },
         IDS_IMAGE_PAGE_TOO_LARGE},
        {"height of -2^31", [](auto& b, auto&) { WriteLe32(b.data() + 22, 0x80000000u); },
         IDS_IMAGE_PAGE_TOO_LARGE},
        {"just the two letters", [](auto& b, auto&) { b.resize(2); }, IDS_BMP_SIZE_MISMATCH},
    };
    const std::vector<std::uint8_t> original = ReadBytes(PagePath("melody.bmp"));
    const BmpLayout layout = layoutOf(original);
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the undamaged bytes, so one damage cannot hide another.
        std::vector<std::uint8_t> bytes = original;
        row.damage(bytes, layout);
        const std::string path = folder.File("damaged.bmp");
        WriteBytes(path, bytes);
        EXPECT_EQ(loadBmp(path), nullptr);

        // Created after the direct load and anew for each row, so the single call counted below
        // belongs to ImageLoadFile alone.
        ScriptedMessageBox box;
        int code = 0;
        EXPECT_EQ(ImageLoadFile(path.c_str(), &code), nullptr);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, row.textId);
        EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
        EXPECT_NE(box.Calls()[0].Text().find(path), std::string::npos);
    }
}

TEST(ImageBmp, ColourTablesLongerThanTheBitCountNeedsAreHandled)
{
    // A 1-bit file that claims 300 colours but holds two before its rows.
    std::vector<std::uint8_t> bytes = ReadBytes(PagePath("melody.bmp"));
    // The number of colours is 32 bytes into the info header. 300 entries would take 1200 bytes
    // and reach over the rows, so the rows have to be found by the offset in the file header and
    // not by counting colours.
    WriteLe32(bytes.data() + 14 + 32, 300);
    TempFolder folder;
    WriteBytes(folder.File("colours.bmp"), bytes);
    ImageRecordPtr read = loadBmp(folder.File("colours.bmp"));
    ASSERT_TRUE(read);
    EXPECT_EQ(DifferingPixels(read.get(), engravedPage().get()), 0);
}

TEST(ImageBmp, RunLengthFilesAreRefusedWithTheirCode)
{
    // Watches both loads below, so the single call at the end means that they do not each put up a
    // message.
    ScriptedMessageBox box;
    int code = 0;
    EXPECT_EQ(loadBmp(PagePath("melody_rle.bmp"), &code), nullptr);
    EXPECT_EQ(code, kBmpCompressed);
    // Cleared so that the second check cannot pass on the code left by the first load.
    code = 0;
    EXPECT_EQ(ImageLoadFileBinary(PagePath("melody_rle.bmp").c_str(), &code, {}), nullptr);
    EXPECT_EQ(code, kBmpCompressed);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_BMP_COMPRESSED);
}

TEST(ImageBmp, ConvertingGivesOneBitPagesOrNothing)
{
    ImageRecordPtr grey = FirstTiffPage("melody_grey_levels.tif");
    ImageRecordPtr expected(ImageNew());
    // The BMP reads as these same greys, so thresholding them here at the automatic level gives
    // the page the binary load has to return.
    ASSERT_EQ(ImageThreshold(expected.get(), grey.get(), ImageAutoThreshold(grey.get())), kImageOk);

    int code = 0;
    ImageListPtr binary(ImageLoadFileBinary(PagePath("melody_grey.bmp").c_str(), &code, {}));
    ASSERT_TRUE(binary);
    EXPECT_EQ(code, kBmpUncompressed);
    EXPECT_EQ(DifferingPixels(ImageListGet(binary.get(), 0), expected.get()), 0);

    // Colour loads as it is when no conversion is asked for. Asking for one-bit pages gives null
    // and a message instead of a thresholded page.
    ImageRecordPtr colour = loadBmp(PagePath("melody_rgb.bmp"));
    ASSERT_TRUE(colour);
    EXPECT_EQ(ImageGetType(colour.get()), kImageRgb);
    EXPECT_EQ(Pixel(colour.get(), 0, 0), 0xFFFFFFu);

    ScriptedMessageBox box;
    EXPECT_EQ(ImageLoadFileBinary(PagePath("melody_rgb.bmp").c_str(), &code, {}), nullptr);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_BMP_NOT_BINARY);
}

TEST(ImageBmp, SavingWritesTheFirstPageAsItsBitmap)
{
    TempFolder folder;
    ImageRecordPtr page = engravedPage();
    ImageRecordPtr grey = FirstTiffPage("melody_grey_aa.tif");
    // record is only borrowed; page and grey outlive the loop. reference names the TIFF that
    // ImageMagick compares the saved file with.
    struct Row {
        const char* name;
        const ImageRecord* record;
        const char* reference;
    };
    const Row rows[] = {{"1-bit", page.get(), "melody.tif"},
                        {"grey", grey.get(), "melody_grey_aa.tif"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.File(std::string(row.name) + ".bmp");
        // Five pages: only the first is written.
        ImageListPtr list(ImageListNew());
        // The other four pages are 1-bit in both cases, so in the grey case saving a wrong page
        // would show in the bit count and the pixels.
        for (int i = 0; i < 5; ++i) {
            ImageRecord copy;
            ImageCopy(&copy, i == 0 ? row.record : page.get());
            PutInShell(list.get(), &copy);
        }
        ASSERT_EQ(ImageSaveList(path.c_str(), list.get(), kFormatBmp), kImageOk);

        const std::vector<std::uint8_t> bytes = ReadBytes(path);
        // 54 bytes are the two headers, 14 and 40, which layoutOf reads without checking.
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(ReadLe32(bytes.data() + 2), bytes.size());
        const BmpLayout layout = layoutOf(bytes);
        // The palette is full, with 4 bytes for each of 2^bitCount entries: the rows start at 54 +
        // 8 = 62 for 1 bit and at 54 + 1024 = 1078 for 8 bits.
        EXPECT_EQ(layout.rowsOffset, 54u + (4u << layout.bitCount));
        EXPECT_EQ(layout.height, ImageGetHeight(row.record)) << "bottom row first";

        // %n is the number of images in the file, so the output has to begin with 1 and a line
        // end.
        const ToolResult count = RunTool("identify -format '%n\\n' " + Quoted(path));
        EXPECT_EQ(count.output.substr(0, 2), "1\n") << count.output;
        // The AE metric counts the pixels that differ, and null: drops the difference picture,
        // leaving the count as the output.
        const ToolResult compare = RunTool("compare -metric AE " + Quoted(path) + " " +
                                           Quoted(PagePath(row.reference)) + " null:");
        EXPECT_EQ(compare.output, "0") << "pixels that differ from the page";

        ImageRecordPtr back = loadBmp(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(DifferingPixels(back.get(), row.record), 0);
    }
}

TEST(ImageBmp, AFailedSaveLeavesTheOldFile)
{
    TempFolder folder;
    const std::string path = folder.File("page.bmp");
    WriteBytes(path, {'o', 'l', 'd'});
    ImageListPtr empty(ImageListNew());
    // An empty list has no page to write, so the save fails although the path itself could be
    // written.
    EXPECT_EQ(BmpSave(path.c_str(), empty.get()), -2);
    EXPECT_EQ(BmpSave(folder.File("missing/page.bmp").c_str(), empty.get()), -2);
    ImageListPtr list(ImageListNew());
    ImageRecordPtr page = engravedPage();
    PutInShell(list.get(), page.get());
    // Now there is a page, and the missing folder alone makes the save fail.
    EXPECT_EQ(BmpSave(folder.File("missing/page.bmp").c_str(), list.get()), -2);
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"page.bmp"}) << "no temporary file left";

    // With a page and a folder that exists, the same path is replaced, and again nothing else
    // stays in the folder.
    ASSERT_EQ(BmpSave(path.c_str(), list.get()), kImageOk);
    EXPECT_GT(ReadBytes(path).size(), 3u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"page.bmp"});

    // Saved as a page file, the message says why.
    ScriptedMessageBox box;
    EXPECT_EQ(ImageSaveList(folder.File("missing/page.bmp").c_str(), list.get(), kFormatBmp), -2);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_IMAGE_NOT_WRITTEN);
    // The second argument of the message carries the system's reason, here the text for a path
    // that does not exist.
    EXPECT_NE(box.Calls()[0].args.at(1).find("No such file or directory"), std::string::npos)
        << box.Calls()[0].Text();
}
