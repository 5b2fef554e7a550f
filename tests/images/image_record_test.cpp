/*
 * Checks the image record, the list that owns records, and the message hook through which the
 * library reports errors. A record keeps header, palette and pixels in one block with pointers
 * into it, so the tests follow that block through creation, copying, moving and release. Moves and
 * list insertion hand the block over and empty the source, whereas a failed insertion leaves it
 * with the caller. Allocation failures are simulated for the length of a scope. The message hook
 * is shared by the whole process, so a test that replaces it has to put the old one back.
 */
#include "image_test_support.h"
#include "images/image_list.h"
#include "images/image_memory.h"
#include "images/image_message.h"
#include "images/image_record.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

TEST(ImageRecord, CreateLaysOutEachTypeAsABottomUpBitmap)
{
    struct Row {
        const char* name;
        int type;
        int bitCount;
        int stride; // of a 13-pixel row
        int paletteSize;
        RgbQuad lastEntry;
    };
    // Rows are padded to whole groups of 4 bytes. Thirteen pixels need 13 bits and so 4 bytes at 1
    // bit, 52 bits and so 8 bytes at 4 bits, 16 bytes at 8 bits, and 39 rounded up to 40 at 24
    // bits.
    const Row rows[] = {
        {"1-bit, entry 1 black", kImageBinary, 1, 4, 2, {0, 0, 0, 0}},
        {"grey ramp", kImageGrey, 8, 16, 256, {255, 255, 255, 0}},
        {"RGB without palette", kImageRgb, 24, 40, 0, {}},
        {"8-bit palette starts as the ramp", kImagePalette, 8, 16, 256, {255, 255, 255, 0}},
        {"16 grey levels of 17", kImageGrey16, 4, 8, 16, {255, 255, 255, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageRecord record;
        // Height comes first: 5 rows of 13 pixels.
        ASSERT_EQ(ImageCreate(&record, 5, 13, row.type), kImageOk);
        const BitmapInfoHeader* info = ImageGetBitmapInfo(&record);
        EXPECT_EQ(info->biSize, 40u);
        EXPECT_EQ(info->biWidth, 13);
        EXPECT_EQ(info->biHeight, 5) << "positive height: bottom row first";
        EXPECT_EQ(info->biBitCount, row.bitCount);
        EXPECT_EQ(info->biCompression, 0u);
        EXPECT_EQ(info->biSizeImage, static_cast<std::uint32_t>(row.stride * 5));
        EXPECT_EQ(info->biClrUsed, static_cast<std::uint32_t>(row.paletteSize));
        EXPECT_EQ(ImageGetStride(&record), row.stride);
        // Pixels follow directly after the 40-byte header and the palette's 4 bytes per entry.
        EXPECT_EQ(record.m_pBits, record.m_pDib.get() + 40 + 4 * row.paletteSize);
        // Rows are counted from the top although the bottom one is stored first, so row 0 lies
        // four strides behind the start of the pixels.
        EXPECT_EQ(ImageGetRow(&record, 0), record.m_pBits + 4 * row.stride) << "top row is last";
        EXPECT_EQ(ImageGetRow(&record, 4), record.m_pBits);
        EXPECT_EQ(ImageGetXDpi(&record), 200);
        EXPECT_EQ(ImageGetYDpi(&record), 200);
        // The palette decides between grey and palette for 8 bits.
        EXPECT_EQ(ImageGetType(&record), row.type == kImagePalette ? kImageGrey : row.type);
        // The 24-bit image has no palette whose last entry could be read.
        if (row.paletteSize > 0) {
            const RgbQuad last = ImageGetPalette(&record)[row.paletteSize - 1];
            EXPECT_EQ(last.rgbRed, row.lastEntry.rgbRed);
            EXPECT_EQ(last.rgbBlue, row.lastEntry.rgbBlue);
        }
        ImageRelease(&record);
    }
}

TEST(ImageRecord, CreateRefusesUnknownTypesAndSidesBeyondSixteenBits)
{
    struct Row {
        const char* name;
        int height;
        int width;
        int type;
        int expected;
    };
    // The limit is 32767, the largest signed 16-bit number, and it holds for both sides. The last
    // two rows show that the limit itself is still accepted.
    const Row rows[] = {
        {"type 5", 10, 10, 5, kImageUnsupported},
        {"type -1", 10, 10, -1, kImageUnsupported},
        {"zero width", 10, 0, kImageBinary, kImageUnsupported},
        {"negative height", -3, 10, kImageBinary, kImageUnsupported},
        {"one pixel too wide", 1, 32768, kImageBinary, kImageUnsupported},
        {"one pixel too high", 32768, 1, kImageGrey, kImageUnsupported},
        {"widest page", 1, 32767, kImageRgb, kImageOk},
        {"highest page", 32767, 1, kImageBinary, kImageOk},
    };
    for (const Row& row : rows) {
        ImageRecord record;
        // The record starts with a valid image, so a refusal can be seen to drop the old one
        // instead of leaving it in place.
        ASSERT_EQ(ImageCreate(&record, 4, 4, kImageBinary), kImageOk);
        EXPECT_EQ(ImageCreate(&record, row.height, row.width, row.type), row.expected) << row.name;
        EXPECT_EQ(record.m_pDib != nullptr, row.expected == kImageOk)
            << row.name << ": a refused create leaves the record without an image";
        EXPECT_EQ(ImageGetType(&record), row.expected == kImageOk ? row.type : kImageUnsupported)
            << row.name;
        ImageRelease(&record);
    }
}

TEST(ImageRecord, EightBitTypeFollowsThePalette)
{
    ImageRecord record;
    ASSERT_EQ(ImageCreate(&record, 2, 2, kImageGrey), kImageOk);
    EXPECT_EQ(ImageGetType(&record), kImageGrey);
    // Entry 200 of the grey ramp is 200 in each colour. Changing one of them by 1 is enough to
    // make the image a palette image, although its bit count is the same.
    ImageGetPalette(&record)[200].rgbGreen = 199;
    EXPECT_EQ(ImageGetType(&record), kImagePalette);
    ImageRelease(&record);
    EXPECT_EQ(ImageGetType(&record), kImageUnsupported) << "an empty record";
    EXPECT_EQ(ImageGetBitCount(nullptr), 0);
}

TEST(ImageRecord, ResolutionsGoThroughWholeMultiplesOf39)
{
    ImageRecordPtr image = MakeImage(8, 8, kImageBinary, [](int, int) { return 0u; });
    // Setting a dpi value multiplies by 39 and not by 39.37, so 300 is stored as 11700.
    ImageSetXDpi(image.get(), 300);
    EXPECT_EQ(ImageGetBitmapInfo(image.get())->biXPelsPerMeter, 300 * 39);

    // The exact equivalent of 300 dpi reads as 302 in the library's own
    // reckoning, and a copy keeps only that.
    ImageSetXPelsPerMeter(image.get(), static_cast<int>(300 / 0.0254));
    // Reading divides by 39 and rounds down: 11811 gives 302, and 7799, one short of 200 * 39,
    // gives 199.
    ImageSetYPelsPerMeter(image.get(), 7799);
    EXPECT_EQ(ImageGetXDpi(image.get()), 302);
    EXPECT_EQ(ImageGetYDpi(image.get()), 199);
    ImageRecord copy;
    ASSERT_EQ(ImageCopy(&copy, image.get()), kImageOk);
    // The copy passes through dpi and comes out as 11778 instead of the source's 11811, so pixels
    // per metre do not survive a copy exactly.
    EXPECT_EQ(ImageGetBitmapInfo(&copy)->biXPelsPerMeter, 302 * 39);
    EXPECT_EQ(ImageGetBitmapInfo(&copy)->biYPelsPerMeter, 199 * 39);
    ImageRelease(&copy);
}

TEST(ImageRecord, DpiWhosePixelsPerMetreDoNotFitIsNoResolution)
{
    struct Row {
        const char* name;
        int dpi;
        int pelsPerMeter;
    };
    // The largest 32-bit integer is 2147483647. 55063683 * 39 is 2147483637 and fits, while one
    // dpi more gives 2147483676 and does not. Each first overflowing row follows one that stored a
    // value, so the 0 shows that the old resolution is cleared and not kept.
    const Row rows[] = {
        {"the largest that fits", 55063683, 55063683 * 39},
        {"one more", 55063684, 0},
        {"a derived resolution of 81,910,001", 81910001, 0},
        {"the most negative that fits", -55063683, -55063683 * 39},
        {"one less", -55063684, 0},
    };
    ImageRecordPtr image = MakeImage(8, 8, kImageBinary, [](int, int) { return 0u; });
    for (const Row& row : rows) {
        ImageSetXDpi(image.get(), row.dpi);
        ImageSetYDpi(image.get(), row.dpi);
        EXPECT_EQ(ImageGetBitmapInfo(image.get())->biXPelsPerMeter, row.pelsPerMeter) << row.name;
        EXPECT_EQ(ImageGetBitmapInfo(image.get())->biYPelsPerMeter, row.pelsPerMeter) << row.name;
    }
}

TEST(ImageRecord, CopyIsDeepAndCarriesTagPlacementAndPalette)
{
    ImageRecordPtr source = MakeImage(11, 7, kImageGrey, [](int x, int y) { return 20u * y + x; });
    source->m_nTag = 42;
    source->m_dOriginX = 1.5;
    source->m_dAngle = 0.25;
    // Breaks the grey ramp, so the copy's type below also tells whether the palette came along.
    ImageGetPalette(source.get())[3] = RgbQuad{1, 2, 3, 0};

    ImageRecord copy;
    ASSERT_EQ(ImageCopy(&copy, source.get()), kImageOk);
    // Separate blocks: the copy can be changed or released without touching the source.
    EXPECT_NE(copy.m_pDib, source->m_pDib);
    EXPECT_EQ(DifferingPixels(&copy, source.get()), 0);
    EXPECT_EQ(copy.m_nTag, 42);
    EXPECT_EQ(copy.m_dOriginX, 1.5);
    EXPECT_EQ(copy.m_dAngle, 0.25);
    EXPECT_EQ(ImageGetPalette(&copy)[3].rgbRed, 3);
    EXPECT_EQ(ImageGetType(&copy), kImagePalette);

    // Copying onto itself must not release the image before reading it.
    ASSERT_EQ(ImageCopy(&copy, &copy), kImageOk) << "a record copied onto itself";
    EXPECT_EQ(DifferingPixels(&copy, source.get()), 0);
    ImageRelease(&copy);

    ImageRecord empty;
    // A record without an image cannot be copied.
    EXPECT_EQ(ImageCopy(&copy, &empty), kImageUnsupported);
}

TEST(ImageRecord, AMoveTakesTheImageAndLeavesTheSourceEmpty)
{
    ImageRecord first;
    ASSERT_EQ(ImageCreate(&first, 3, 20, kImageGrey), kImageOk);
    first.m_nTag = 9;
    // Remembers the block's address, so the checks can tell a handed-over block from a new copy
    // with equal contents.
    const std::uint8_t* const dib = first.m_pDib.get();

    ImageRecord second(std::move(first));
    EXPECT_EQ(second.m_pDib.get(), dib);
    EXPECT_EQ(ImageGetWidth(&second), 20);
    // The row pointer must fit the block that was taken over: with three rows of 20 bytes the top
    // one starts at 40.
    EXPECT_EQ(ImageGetRow(&second, 0), second.m_pBits + 2 * 20);
    EXPECT_EQ(second.m_nTag, 9);
    // Reading the source after the move is intended. Its plain pointers into the block have to be
    // cleared as well, or they would point into memory that now belongs to another record.
    EXPECT_EQ(first.m_pDib, nullptr);
    EXPECT_EQ(first.m_pBits, nullptr);
    EXPECT_EQ(first.m_pTopRow, nullptr);
    EXPECT_EQ(ImageGetStride(&first), 0);

    // Moving over a record that holds an image frees that image (the leak
    // checker sees to it).
    ImageRecord third;
    ASSERT_EQ(ImageCreate(&third, 5, 5, kImageBinary), kImageOk);
    third = std::move(second);
    EXPECT_EQ(third.m_pDib.get(), dib);
    ImageMoveInto(&third, &third);
    EXPECT_EQ(third.m_pDib.get(), dib) << "a record moved into itself keeps its image";

    ImageRecordPtr made = ImageNewBinary(4, 4);
    ASSERT_TRUE(made);
    // Takes the owning pointer by move, so the record is gone afterwards and the caller has
    // nothing left to free.
    ImageDelete(std::move(made));
}

TEST(ImageRecord, PlacementOfADerivedImage)
{
    ImageRecord source;
    source.m_dOriginX = 10.0;
    source.m_dOriginY = 20.0;
    source.m_dAngle = 0.5;
    source.m_nTag = 7;
    ImageRecord derived;
    // Without a turn the offset is simply added: 10 - 3 and 20 - 4. The source's own angle of 0.5
    // is passed on and does not turn the offset.
    ImageUpdatePlacement(&source, &derived, -3.0, -4.0, 0.0);
    EXPECT_DOUBLE_EQ(derived.m_dOriginX, 7.0);
    EXPECT_DOUBLE_EQ(derived.m_dOriginY, 16.0);
    EXPECT_DOUBLE_EQ(derived.m_dAngle, 0.5);
    EXPECT_EQ(derived.m_nTag, 7);

    // The origin is turned first and then moved: a quarter turn takes (10, 20) to (20, -10), and
    // the offset of 100 makes that (20, 90). The angles add up.
    ImageUpdatePlacement(&source, &derived, 0.0, 100.0, std::numbers::pi / 2);
    // The cosine of a rounded pi / 2 is not exactly zero, hence the tolerance.
    EXPECT_NEAR(derived.m_dOriginX, 20.0, 1e-9);
    EXPECT_NEAR(derived.m_dOriginY, 90.0, 1e-9);
    EXPECT_DOUBLE_EQ(derived.m_dAngle, 0.5 + std::numbers::pi / 2);
}

TEST(ImageList, GetChecksItsIndexAndTheListGrowsInSteps)
{
    ImageListPtr list(ImageListNew());
    ASSERT_TRUE(list);
    EXPECT_EQ(ImageListGet(list.get(), 0), nullptr);
    EXPECT_EQ(ImageListGet(nullptr, 0), nullptr);
    // One page more than a single step holds, so the list has to grow a second time while it
    // already owns records.
    for (int i = 0; i < kImageListGrowth + 1; ++i) {
        ImageRecord page;
        // Width and tag both follow the index, so a page that ended up in the wrong place would be
        // noticed; page 5 is 6 pixels wide.
        ASSERT_EQ(ImageCreate(&page, 1, 1 + i, kImageBinary), kImageOk);
        page.m_nTag = i;
        ASSERT_EQ(PutInShell(list.get(), &page), kImageOk);
        EXPECT_EQ(page.m_pDib, nullptr) << "the list took the image over";
    }
    EXPECT_EQ(ImageListCount(list.get()), kImageListGrowth + 1);
    EXPECT_EQ(list->m_nCapacity, 2 * kImageListGrowth);
    EXPECT_EQ(ImageListGet(list.get(), kImageListGrowth)->m_nTag, kImageListGrowth);
    EXPECT_EQ(ImageGetWidth(ImageListGet(list.get(), 5)), 6);
    // The index equal to the count is the first invalid one, even though the list has capacity
    // beyond it.
    EXPECT_EQ(ImageListGet(list.get(), kImageListGrowth + 1), nullptr);
    EXPECT_EQ(ImageListGet(list.get(), -1), nullptr);
    ImageListFree(std::move(list)); // every record with it, as the leak checker sees
}

TEST(ImageList, RunningOutOfMemoryIsAFailureCodeNotTheEndOfTheProcess)
{
    // Collects the library's messages, so the test can check the reporting function as well as the
    // returned code.
    MessageLog log;
    ImageListPtr list(ImageListNew());
    ImageRecord page;
    ASSERT_EQ(ImageCreate(&page, 4, 4, kImageBinary), kImageOk);
    const std::uint8_t* const dib = page.m_pDib.get();
    {
        // Growing the items fails.
        AllocFailure fail([](std::size_t bytes) { return bytes == sizeof(ImageRecord*) * 128; });
        // The simulated failure picks requests by their size, so other allocations still succeed,
        // and it ends with the enclosing braces.
        EXPECT_EQ(PutInShell(list.get(), &page), kImageNoMemory);
    }
    EXPECT_TRUE(log.Has("AddImage", kImageMessageError, "Out of memory"));
    EXPECT_EQ(page.m_pDib.get(), dib) << "the record is still the caller's";
    {
        // The list's own record fails.
        AllocFailure fail([](std::size_t bytes) { return bytes == sizeof(ImageRecord); });
        EXPECT_EQ(PutInShell(list.get(), &page), kImageNoMemory);
    }
    EXPECT_TRUE(log.Has("PutInShell", kImageMessageError, "Out of memory"));
    // A failure halfway must not have taken the image: the page still has its block and the list
    // counts no new entry.
    EXPECT_EQ(page.m_pDib.get(), dib);
    EXPECT_EQ(ImageListCount(list.get()), 0);
    {
        // From here to the end of the scope each allocation fails. Functions that return a pointer
        // answer with null, the others with the out-of-memory code.
        AllocFailure fail([](std::size_t) { return true; });
        ImageRecord other;
        EXPECT_EQ(ImageCreate(&other, 100, 100, kImageGrey), kImageNoMemory);
        EXPECT_EQ(ImageNew(), nullptr);
        EXPECT_EQ(ImageListNew(), nullptr);
        EXPECT_EQ(ImageCopy(&other, &page), kImageNoMemory);
    }
    // The same page and list work once memory is available again, so the failures left neither of
    // them damaged.
    EXPECT_EQ(PutInShell(list.get(), &page), kImageOk);
    EXPECT_EQ(ImageListCount(list.get()), 1);
}

TEST(ImageMessage, HookPassesMessagesUpToItsThreshold)
{
    // Static, because the hook function cannot capture anything and still has to reach the vector.
    static std::vector<int> levels;
    // A static vector keeps its contents if the test is repeated in the same process.
    levels.clear();
    // The previous hook is kept so that it can be restored. The threshold lets errors and warnings
    // through and holds information back.
    const ImageMessageHook previous =
        ImageSetMessageHook({kImageMessageWarning, [](const char*, int level, const char*,
                                                      std::va_list) { levels.push_back(level); }});
    ImageMessage("Test", kImageMessageError, "an error %d", 1);
    ImageMessage("Test", kImageMessageWarning, "a warning");
    ImageMessage("Test", kImageMessageInfo, "information");
    // The threshold would now let everything through, but there is no function to call; the
    // message must be dropped without a crash.
    ImageSetMessageHook({kImageMessageInfo, nullptr});
    ImageMessage("Test", kImageMessageError, "no function, no call");
    // Restored before the checks, so other tests get the usual hook back whatever their outcome.
    ImageSetMessageHook(previous);
    EXPECT_EQ(levels, (std::vector<int>{kImageMessageError, kImageMessageWarning}));
    EXPECT_EQ(ImageDefaultMessageHook().m_nThreshold, kImageMessageError);
}
