/*
 * Checks the pixel operations on 1-bit, 8-bit grey and RGB image records: thresholding, grey
 * conversion, inversion, cropping, pasting and size reduction. The tests build small pages from a
 * formula or a seeded generator, run one operation, then compare the result pixel by pixel with a
 * value worked out independently in the test. In a binary record a set bit counts as black, except
 * in the display reduction test, which inverts that meaning. Records declared as locals are filled
 * by the operation and handed to ImageRelease afterwards, while pages made on the heap are held by
 * ImageRecordPtr. Refused input is checked through result codes or null returns, and these differ
 * between operations.
 */
#include "image_test_support.h"
#include "images/pixel_ops.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

namespace
{

// A pseudo-random 1-bit pattern, the same on every run.
ImageRecordPtr randomBinary(int width, int height, unsigned seed, int blackPercent = 40)
{
    // The standard fixes the output sequence of mt19937, so a seed gives the same numbers with
    // every standard library.
    std::mt19937 random(seed);
    return MakeImage(width, height, kImageBinary, [&](int, int) {
        // The remainder lies in 0..99, so with blackPercent 40 the values 0..39 set the bit and
        // 40..99 leave it clear.
        return static_cast<unsigned>(static_cast<int>(random() % 100) < blackPercent);
    });
}

// The grey value of one output pixel computed from its definition: 255 times
// the share of clear bits in the block, with the half-size rounding given
// when `half` is set.
unsigned oracleReduced(const ImageRecord* source, int x0, int x1, int y0, int y1, bool half)
{
    int set = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            set += static_cast<int>(Pixel(source, x, y));
    const int area = (x1 - x0) * (y1 - y0);
    // The two roundings can differ by one, so the flag must match the path under test. With one
    // set bit in a 2 x 2 block, the half-size form gives 3 * 255 / 4 = 191, the general form 255 -
    // 255 / 4 = 192.
    return half ? static_cast<unsigned>((area - set) * 255 / area)
                : static_cast<unsigned>(255 - set * 255 / area);
}

} // namespace

TEST(ImagePixels, ThresholdMakesPixelsBelowTheThresholdBlack)
{
    // 13 columns leave a partial last byte.
    ImageRecordPtr grey = MakeImage(13, 19, kImageGrey, [](int x, int y) { return 13u * y + x; });
    // A non-default resolution shows that the new record takes it from its source.
    ImageSetXDpi(grey.get(), 300);
    ImageRecord binary;
    ASSERT_EQ(ImageThreshold(&binary, grey.get(), 100), kImageOk);
    EXPECT_EQ(ImageGetType(&binary), kImageBinary);
    EXPECT_EQ(ImageGetXDpi(&binary), 300);
    // The greys run from 0 to 13 * 18 + 12 = 246, so none wraps in a byte. The comparison is
    // strict: at row 7, column 8 has grey 99 and turns black, column 9 has grey 100 and stays
    // white.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(Pixel(&binary, x, y), 13u * y + x < 100u ? 1u : 0u) << x << "," << y;
    // The leftmost pixel is the highest bit, so columns 8 to 12 take the top five bits of byte 1
    // and the mask 0x07 covers the three left over.
    EXPECT_EQ(ImageGetRow(&binary, 0)[1] & 0x07, 0) << "bits after the last pixel stay clear";

    ImageRecordPtr rgb = MakeImage(4, 4, kImageRgb, [](int, int) { return 0u; });
    EXPECT_EQ(ImageThreshold(&binary, rgb.get(), 100), kImageUnsupported);
    ImageRelease(&binary);
}

TEST(ImagePixels, ThresholdAtEveryLevelOfEveryGrey)
{
    // Every grey 0..255 against every threshold, the greys shuffled so that
    // each group of eight pixels mixes levels; 259 columns, a partial last
    // byte, and 267, eight more: a row is read sixteen pixels at a time,
    // then eight, then one by one.
    for (const int width : {259, 267}) {
        // 259 is 16 * 16 + 3 and 267 is 16 * 16 + 8 + 3, so the first width skips the eight-pixel
        // step and the second goes through all three.
        std::vector<unsigned> greys(static_cast<std::size_t>(width));
        for (std::size_t i = 0; i < greys.size(); ++i)
            greys[i] = static_cast<unsigned>(i % 256);
        // The order that shuffle produces may vary between standard libraries; the expected values
        // are read back from the same vector, so the test doesn't depend on it.
        std::shuffle(greys.begin(), greys.end(), std::mt19937(3));
        ImageRecordPtr grey = MakeImage(width, 2, kImageGrey, [&](int x, int y) {
            return y == 0 ? greys[static_cast<std::size_t>(x)] : 255u - greys[static_cast<std::size_t>(x)];
        });
        // Thresholds beyond the byte range must not wrap: -3 and 0 leave every pixel white, 256
        // and 300 make every pixel black, and 255 leaves only grey 255 white.
        for (const int threshold : {-3, 0, 1, 2, 100, 127, 128, 129, 200, 254, 255, 256, 300}) {
            ImageRecord binary;
            ASSERT_EQ(ImageThreshold(&binary, grey.get(), threshold), kImageOk);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < width; ++x) {
                    const unsigned g =
                        y == 0 ? greys[static_cast<std::size_t>(x)] : 255u - greys[static_cast<std::size_t>(x)];
                    // The grey is cast to int because the threshold can be negative; in an
                    // unsigned comparison -3 would become a huge value and every pixel would be
                    // expected black.
                    ASSERT_EQ(Pixel(&binary, x, y), static_cast<int>(g) < threshold ? 1u : 0u)
                        << "width " << width << ", threshold " << threshold << " at " << x << "," << y
                        << " grey " << g;
                }
            ImageRelease(&binary);
        }
    }
}

TEST(ImagePixels, AutoThresholdSeparatesTwoGreyLevels)
{
    struct Row {
        const char* name;
        std::function<unsigned(int x, int y)> grey;
        // Worked cases: 40 and 200 give 40 + 20 = 60 whichever level covers more of the page, and
        // 240 and 250 would give 260, which is held at 254. A page with a single level has nothing
        // to separate, so grey 128 gives 20, not 148.
        int expected;
    };
    // Two levels a < b: every threshold from a to b - 1 separates them
    // equally well and the lowest wins, so the answer is a + 20 (at most 254).
    const Row rows[] = {
        {"one grey level everywhere", [](int, int) { return 128u; }, 20},
        {"black page", [](int, int) { return 0u; }, 20},
        {"30% at 40, 70% at 200", [](int x, int) { return x % 10 < 3 ? 40u : 200u; }, 60},
        {"70% at 40, 30% at 200", [](int x, int) { return x % 10 < 7 ? 40u : 200u; }, 60},
        {"black ink on white", [](int x, int y) { return (x + y) % 7 == 0 ? 0u : 255u; }, 20},
        {"two light greys", [](int x, int) { return x % 2 ? 240u : 250u; }, 254},
    };
    for (const Row& row : rows) {
        ImageRecordPtr grey = MakeImage(50, 30, kImageGrey, row.grey);
        EXPECT_EQ(ImageAutoThreshold(grey.get()), row.expected) << row.name;
    }
}

TEST(ImagePixels, AutoThresholdOfANoisyScanFallsBetweenItsModes)
{
    // Ink around 60 and paper around 190, as a scanner gives them.
    std::mt19937 random(7);
    std::normal_distribution<double> ink(60, 12);
    std::normal_distribution<double> paper(190, 12);
    // Filled by the generator in the order it is called, and later indexed as y * 301 + x. That
    // works only while MakeImage asks for each pixel once, row by row from the left.
    std::vector<bool> isInk;
    ImageRecordPtr grey = MakeImage(301, 200, kImageGrey, [&](int x, int y) {
        // Squares of 10 x 10 pixels, one in four along each row of squares being ink.
        const bool dark = (x / 10 + y / 10) % 4 == 0;
        isInk.push_back(dark);
        const double v = dark ? ink(random) : paper(random);
        // The tails of a normal distribution can leave 0..255, and converting a negative double to
        // unsigned is undefined, so the value is clamped first.
        return static_cast<unsigned>(std::clamp(v, 0.0, 255.0));
    });
    const int threshold = ImageAutoThreshold(grey.get());
    // The range only requires a value between the modes 60 and 190; the count of misplaced pixels
    // below is the stricter check.
    EXPECT_GT(threshold, 100);
    EXPECT_LT(threshold, 170);

    ImageRecord binary;
    ASSERT_EQ(ImageThreshold(&binary, grey.get(), threshold), kImageOk);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 301; ++x)
            wrong +=
                Pixel(&binary, x, y) != (isInk[static_cast<std::size_t>(y) * 301 + x] ? 1u : 0u);
    // Integer division makes the limit 60200 / 1000 = 60, so at most 59 pixels may be wrong.
    EXPECT_LT(wrong, 301 * 200 / 1000) << "fewer than 1 in 1000 pixels on the wrong side";
    ImageRelease(&binary);
}

TEST(ImagePixels, ToBinaryThresholdsGreyInPlaceAndRefusesOtherTypes)
{
    ImageRecordPtr grey =
        MakeImage(9, 3, kImageGrey, [](int x, int) { return x < 4 ? 10u : 250u; });
    // The tag and origin are set to non-default values so that losing them in the in-place
    // conversion would show.
    grey->m_nTag = 5;
    grey->m_dOriginY = 2.0;
    ASSERT_EQ(ImageToBinary(grey.get(), 128), kImageOk);
    EXPECT_EQ(ImageGetType(grey.get()), kImageBinary);
    // Columns 0 to 3 are below 128 in each of the 3 rows, which makes 12 black pixels.
    EXPECT_EQ(BlackPixels(grey.get()), 12);
    EXPECT_EQ(grey->m_nTag, 5) << "the page keeps its tag and placement";
    EXPECT_EQ(grey->m_dOriginY, 2.0);

    // Remembers the buffer address: equal pixels alone would not show that the second call left
    // the bitmap in place.
    const std::uint8_t* const dib = grey->m_pDib.get();
    EXPECT_EQ(ImageToBinary(grey.get(), 128), kImageOk);
    EXPECT_EQ(grey->m_pDib.get(), dib) << "a 1-bit record stays as it is";

    ImageRecordPtr rgb = MakeImage(2, 2, kImageRgb, [](int, int) { return 0u; });
    // An RGB record is reported here as kImageNoMemory, whereas ImageThreshold reports the same
    // type as kImageUnsupported.
    EXPECT_EQ(ImageToBinary(rgb.get(), 128), kImageNoMemory);
}

TEST(ImagePixels, RgbToGreyAveragesTheThreeSamples)
{
    ImageRecordPtr rgb = MakeImage(3, 2, kImageRgb, [](int x, int y) {
        const unsigned colours[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x102030, 0xFFFFFF, 0}};
        return colours[y][x];
    });
    ImageRecord grey;
    ASSERT_EQ(ImageRgbToGrey(&grey, rgb.get()), kImageOk);
    EXPECT_EQ(ImageGetType(&grey), kImageGrey);
    // The mean is unweighted: pure red, green and blue each give 255 / 3 = 85, where a luminance
    // formula would tell them apart.
    EXPECT_EQ(Pixel(&grey, 0, 0), 85u);
    EXPECT_EQ(Pixel(&grey, 2, 0), 85u);
    EXPECT_EQ(Pixel(&grey, 0, 1), (0x10u + 0x20u + 0x30u) / 3);
    EXPECT_EQ(Pixel(&grey, 1, 1), 255u);
    EXPECT_EQ(ImageRgbToGrey(&grey, &grey), kImageUnsupported) << "a grey source";
    ImageRelease(&grey);

    // The source is always freed, also when it was not RGB.
    ImageRecordPtr converted = ImageRgbToGreyFree(std::move(rgb));
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(Pixel(converted.get(), 1, 0), 85u);
    ImageDelete(std::move(converted));
    EXPECT_EQ(ImageRgbToGreyFree(MakeImage(2, 2, kImageBinary, [](int, int) { return 1u; })),
              nullptr);
}

TEST(ImagePixels, InvertChangesOnlyBinaryAndGreyRecords)
{
    // Has to exist before the refused Invert call below, whose message it is asked for.
    MessageLog log;
    ImageRecordPtr binary = MakeImage(10, 3, kImageBinary, [](int x, int) { return x % 3 == 0; });
    ASSERT_EQ(Invert(binary.get()), kImageOk);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(Pixel(binary.get(), x, 1), x % 3 != 0 ? 1u : 0u);
    // Columns 8 and 9 use the top two bits of byte 1, and 0x3F masks the other six. Inverting
    // whole bytes without masking would set them.
    EXPECT_EQ(ImageGetRow(binary.get(), 0)[1] & 0x3F, 0) << "bits after the last pixel stay clear";
    // Ten pixels need two bytes, but rows are padded to a multiple of four, so byte 3 holds no
    // pixels.
    EXPECT_EQ(ImageGetRow(binary.get(), 0)[3], 0) << "padding bytes stay clear";

    ImageRecordPtr grey = MakeImage(3, 2, kImageGrey, [](int x, int) { return 100u * x; });
    ASSERT_EQ(Invert(grey.get()), kImageOk);
    EXPECT_EQ(Pixel(grey.get(), 0, 0), 255u);
    EXPECT_EQ(Pixel(grey.get(), 2, 1), 55u);
    EXPECT_EQ(ImageGetRow(grey.get(), 0)[3], 0) << "padding after the width stays";

    ImageRecordPtr rgb = MakeImage(2, 2, kImageRgb, [](int, int) { return 0x123456u; });
    EXPECT_EQ(Invert(rgb.get()), kImageUnsupported);
    EXPECT_EQ(Pixel(rgb.get(), 1, 1), 0x123456u);
    EXPECT_TRUE(log.Has("Invert", kImageMessageError, "Image type not handled"));
    // ImageInvert returns kImageOk for the same RGB record that Invert refuses, so the two are not
    // interchangeable for callers that test the result.
    EXPECT_EQ(ImageInvert(rgb.get()), kImageOk);
}

TEST(ImagePixels, InvertKeepsThePaddingOfEveryRowClear)
{
    // Every width from one pixel to past a whole 32-bit word: partial last
    // bytes, whole padding bytes and rows without padding.
    for (int width = 1; width <= 40; ++width) {
        SCOPED_TRACE(width);
        ImageRecordPtr page = randomBinary(width, 3, static_cast<unsigned>(width), 50);
        // Invert works in place, so the untouched pattern is kept in a second record for the
        // comparisons.
        ImageRecordPtr original(ImageNew());
        ASSERT_EQ(ImageCopy(original.get(), page.get()), kImageOk);
        ASSERT_EQ(Invert(page.get()), kImageOk);
        EXPECT_EQ(PaddingBitsSet(page.get()), 0);
        // Every pixel must flip, so the black counts before and after add up to the 3 * width
        // pixels of the page.
        EXPECT_EQ(BlackPixels(page.get()), 3LL * width - BlackPixels(original.get()));
        // A second inversion must restore the page exactly, which catches pixels that were changed
        // wrongly but left the count right.
        ASSERT_EQ(Invert(page.get()), kImageOk);
        EXPECT_EQ(DifferingPixels(page.get(), original.get()), 0);
        EXPECT_EQ(PaddingBitsSet(page.get()), 0);
    }
}

TEST(ImagePixels, CropCopiesTheRectangleFromAnyColumn)
{
    ImageRecordPtr page = randomBinary(45, 30, 1);
    page->m_dOriginX = 100.0;
    page->m_nTag = 3;
    ImageSetYDpi(page.get(), 400);
    ImageRecord crop;
    // Column 11 is three bits into a byte, so the crop's bytes have to be put together from
    // neighbouring source bytes instead of being copied whole.
    ASSERT_EQ(ImageCrop(&crop, page.get(), 11, 4, 29, 20), kImageOk);
    ASSERT_EQ(ImageGetWidth(&crop), 29);
    ASSERT_EQ(ImageGetHeight(&crop), 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 29; ++x)
            ASSERT_EQ(Pixel(&crop, x, y), Pixel(page.get(), 11 + x, 4 + y)) << x << "," << y;
    EXPECT_EQ(ImageGetRow(&crop, 0)[3] & 0x07, 0) << "bits after the last pixel stay clear";
    // The origin moves back by the crop offset: 100 - 11 = 89 across, and 0 - 4 = -4 down.
    EXPECT_EQ(crop.m_dOriginX, 89.0);
    EXPECT_EQ(crop.m_dOriginY, -4.0);
    EXPECT_EQ(crop.m_nTag, 3);
    EXPECT_EQ(ImageGetYDpi(&crop), 400);

    ImageRecordPtr grey = MakeImage(10, 10, kImageGrey, [](int x, int y) { return 10u * y + x; });
    // The rectangle ends exactly at the edges, 3 + 7 = 10 and 2 + 8 = 10, which is still accepted.
    // Its corners are source pixels (3, 2) = 23 and (9, 9) = 99.
    ASSERT_EQ(ImageCrop(&crop, grey.get(), 3, 2, 7, 8), kImageOk);
    EXPECT_EQ(Pixel(&crop, 0, 0), 23u);
    EXPECT_EQ(Pixel(&crop, 6, 7), 99u);

    struct Row {
        const char* name;
        int x, y, width, height;
    };
    // The far-edge cases overshoot by a single pixel, 5 + 6 = 11 against 10. ImageCrop refuses
    // such rectangles outright and doesn't shrink them as ImageCropClamped does.
    const Row refused[] = {
        {"past the right edge", 5, 0, 6, 1},
        {"past the bottom", 0, 5, 1, 6},
        {"left of the image", -1, 0, 2, 2},
        {"above the image", 0, -1, 2, 2},
        {"empty", 0, 0, 0, 3},
    };
    for (const Row& row : refused)
        EXPECT_EQ(ImageCrop(&crop, grey.get(), row.x, row.y, row.width, row.height),
                  kImageUnsupported)
            << row.name;
    ImageRecordPtr rgb = MakeImage(4, 4, kImageRgb, [](int, int) { return 0u; });
    EXPECT_EQ(ImageCrop(&crop, rgb.get(), 0, 0, 2, 2), kImageUnsupported);
    ImageRelease(&crop);
}

TEST(ImagePixels, CropClampedCutsAtTheEdges)
{
    ImageRecordPtr page = randomBinary(600, 50, 2);
    ImageRecordPtr crop(ImageCropClamped(page.get(), 10, 5, 1000, 1000));
    ASSERT_TRUE(crop);
    // The size is what remains past the start: 600 - 10 = 590 columns and 50 - 5 = 45 rows.
    EXPECT_EQ(ImageGetWidth(crop.get()), 590);
    EXPECT_EQ(ImageGetHeight(crop.get()), 45);
    EXPECT_EQ(Pixel(crop.get(), 589, 44), Pixel(page.get(), 599, 49));
    // Only the size is clamped, not the start: a column equal to the width leaves nothing to copy,
    // and a negative column is refused instead of being moved to 0. Both return null.
    EXPECT_EQ(ImageCropClamped(page.get(), 600, 0, 5, 5), nullptr);
    EXPECT_EQ(ImageCropClamped(page.get(), -1, 0, 5, 5), nullptr);
}

TEST(ImagePixels, PasteCopiesEveryPixelAtAByteColumnAndClipsAtTheEdges)
{
    ImageRecordPtr stamp = randomBinary(21, 9, 3, 50);
    struct Row {
        const char* name;
        int x, y;
        // The horizontal position is rounded down to a multiple of 8, also below zero: 13 becomes
        // 8, 35 becomes 32 and -5 becomes -8, not 0. The vertical position is used as given.
        int column; // where the stamp's column 0 lands
    };
    const Row rows[] = {
        {"x = 13 pastes at column 8", 13, 4, 8},
        {"inside at a byte column", 16, 0, 16},
        {"over the right and bottom edges", 35, 35, 32},
        {"over the left edge", -5, 10, -8},
        {"above the top", 3, -4, 0},
        {"wholly outside", 200, 0, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageRecordPtr page = randomBinary(43, 40, 4, 50);
        // A copy from before the paste supplies the expected value of each pixel the stamp doesn't
        // cover.
        ImageRecordPtr before(ImageNew());
        ASSERT_EQ(ImageCopy(before.get(), page.get()), kImageOk);
        // Clipping is not an error, so even a stamp wholly outside the page gives kImageOk and
        // leaves the page unchanged.
        ASSERT_EQ(ImagePaste(page.get(), stamp.get(), row.x, row.y), kImageOk);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 43; ++x) {
                const int sx = x - row.column;
                const int sy = y - row.y;
                // Covered pixels must equal the stamp whether set or clear, so the paste replaces
                // the page and doesn't merge with it. At column 32 only stamp columns 0 to 10 fit
                // on the 43-pixel page.
                const bool covered = sx >= 0 && sx < 21 && sy >= 0 && sy < 9;
                ASSERT_EQ(Pixel(page.get(), x, y),
                          covered ? Pixel(stamp.get(), sx, sy) : Pixel(before.get(), x, y))
                    << x << "," << y;
            }
        }
    }
    ImageRecordPtr grey = MakeImage(8, 8, kImageGrey, [](int, int) { return 0u; });
    EXPECT_EQ(ImagePaste(grey.get(), stamp.get(), 0, 0), kImageNoMemory);
}

TEST(ImagePixels, HalfSizeReductionAtEveryWidthMatchesItsDefinition)
{
    // Widths that are not multiples of 16 leave up to three output pixels to
    // finish one at a time.
    for (int width = 2; width <= 41; ++width) {
        SCOPED_TRACE(width);
        // Heights cycle through 7, 8 and 9. With an odd height or width the halving drops the last
        // row or column: 7 rows give 3 output rows from source rows 0 to 5.
        const int height = 7 + width % 3;
        ImageRecordPtr page = randomBinary(width, height, static_cast<unsigned>(width));
        ImageRecord grey;
        ASSERT_EQ(ImageReduceToGrey(&grey, page.get(), width / 2, height / 2), kImageOk);
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x)
                ASSERT_EQ(Pixel(&grey, x, y),
                          oracleReduced(page.get(), 2 * x, 2 * x + 2, 2 * y, 2 * y + 2, true))
                    << x << "," << y;
        ImageRelease(&grey);
    }
}

TEST(ImagePixels, ReductionToAnyOtherSizeAveragesItsBlocks)
{
    ImageRecordPtr page = randomBinary(101, 67, 9);
    struct Row {
        int width, height;
    };
    // None of these is the exact half size, 50 x 33, which rounds differently. The last one is
    // larger than the page, so some source pixels have to be used more than once.
    for (const Row size : {Row{33, 20}, Row{7, 67}, Row{100, 66}, Row{1, 1}, Row{150, 80}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ImageRecord grey;
        ASSERT_EQ(ImageReduceToGrey(&grey, page.get(), size.width, size.height), kImageOk);
        int rowStart = 0;
        for (int y = 0; y < size.height; ++y) {
            // Each output row starts where the previous one ended and takes at least one source
            // row. For 20 rows the ends are 3, 6, 10 and so on. For 80 rows each takes one source
            // row until all 67 are used up.
            int rowEnd = std::max((y + 1) * 67 / size.height, rowStart + 1);
            rowEnd = std::min(rowEnd, 67);
            // Once the source rows are used up, rowStart is 67 and the block would be empty;
            // stepping back to row 66 repeats the last row and keeps the oracle from dividing by
            // zero.
            const int first = std::min(rowStart, rowEnd - 1);
            for (int x = 0; x < size.width; ++x) {
                // Columns are computed from x alone, with no carry from the previous block, so
                // enlarging repeats them evenly: at width 150, outputs 0 and 1 both read column 0
                // and output 2 reads column 1.
                const int x0 = x * 101 / size.width;
                const int x1 = std::min(std::max((x + 1) * 101 / size.width, x0 + 1), 101);
                ASSERT_EQ(Pixel(&grey, x, y),
                          oracleReduced(page.get(), x0, x1, first, rowEnd, false))
                    << x << "," << y;
            }
            rowStart = rowEnd;
        }
        ImageRelease(&grey);
    }
    ImageRecord grey;
    EXPECT_EQ(ImageReduceToGrey(&grey, page.get(), 0, 5), kImageUnsupported);
}

TEST(ImagePixels, DisplayReductionKeepsThinLines)
{
    // On a page kept set-is-white, as the handle layer keeps it, a block
    // turns white only when fewer than 20/255 of its pixels are black: a
    // one-pixel line in every 4 x 4 block keeps every block black (clear).
    ImageRecordPtr lines = MakeImage(64, 64, kImageBinary, [](int x, int) { return x % 4 == 0; });
    Invert(lines.get()); // as the handle layer keeps pages: set = white
    // Each 4 x 4 block has 4 black pixels of 16, about 64/255, well above the limit of 20/255. A
    // single black pixel would be about 16/255 and the block would turn white.
    ImageRecordPtr small(ImageReduceForDisplay(lines.get(), 16, 16, 20));
    ASSERT_TRUE(small);
    EXPECT_EQ(ImageGetType(small.get()), kImageBinary);
    EXPECT_EQ(BlackPixels(small.get()), 0) << "set bits count white blocks here";

    ImageRecordPtr blank = MakeImage(64, 64, kImageBinary, [](int, int) { return 1u; });
    ImageRecordPtr reduced(ImageReduceForDisplay(blank.get(), 16, 16, 20));
    // With no black pixel in any block, all 256 output pixels are white, which here means set.
    EXPECT_EQ(BlackPixels(reduced.get()), 16 * 16);
    // A zero target size gives null, as this function has no result code to return.
    EXPECT_EQ(ImageReduceForDisplay(blank.get(), 0, 0, 20), nullptr);
}
