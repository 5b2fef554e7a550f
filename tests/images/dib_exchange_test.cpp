/*
 * Checks how bitmaps in memory become image records. A DibSpec describes a bitmap, packedDib lays
 * it out as bytes, fromPacked hands these to ImageFromPackedDib, and the pixels of the record are
 * compared with the function that drew them or with another record. Damaged input is made by
 * patching the bytes after packedDib has built them, so each case differs from a good bitmap in
 * one respect. The entries that take a header with separate rows, or a memory block, are checked
 * with the same builders.
 */
#include "image_test_support.h"
#include "images/dib_exchange.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

// Describes one test bitmap. The defaults give a 1-bit, uncompressed bitmap at 300 dpi whose
// colour count is the size of its palette.
struct DibSpec {
    int width = 0;
    int height = 0; // negative: rows top-down
    int bitCount = 1;
    std::vector<RgbQuad> palette;
    // Has to be set before packedDib runs, which calls it once for each pixel; an empty
    // std::function throws when called.
    std::function<unsigned(int x, int y)> pixel; // palette index or value, y from the top
    std::uint32_t colours = 0xFFFFFFFF;          // biClrUsed; default: the palette's size
    std::uint32_t compression = 0;
    std::int32_t pelsPerMeter = 11811;
};

// A packed bitmap: header, palette and rows, as the clipboard holds one.
std::vector<std::uint8_t> packedDib(const DibSpec& spec)
{
    const int rows = spec.height < 0 ? -spec.height : spec.height;
    // Rows are padded to whole groups of 4 bytes: 19 pixels take 4 bytes at 1 bit, 20 at 8 bits
    // and 60 at 24 bits.
    const int stride = static_cast<int>(DibStride(spec.width, spec.bitCount));
    // The vector starts out all zero. The 1-bit and 4-bit pixels are or-ed into it and rely on
    // that, and it leaves the padding of each row clear.
    std::vector<std::uint8_t> bytes(40 + 4 * spec.palette.size() +
                                    static_cast<std::size_t>(stride) * rows);
    BitmapInfoHeader header{};
    header.biSize = 40;
    header.biWidth = spec.width;
    header.biHeight = spec.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<std::uint16_t>(spec.bitCount);
    header.biCompression = spec.compression;
    header.biXPelsPerMeter = spec.pelsPerMeter;
    header.biYPelsPerMeter = spec.pelsPerMeter;
    header.biClrUsed =
        spec.colours == 0xFFFFFFFF ? static_cast<std::uint32_t>(spec.palette.size()) : spec.colours;
    EncodeInfoHeader(header, bytes.data());
    // A palette entry is 4 bytes in the order the bitmap stores, so the table is copied whole. A
    // 24-bit bitmap has none, and its rows follow the header directly.
    if (!spec.palette.empty())
        std::memcpy(bytes.data() + 40, spec.palette.data(), 4 * spec.palette.size());
    std::uint8_t* pixels = bytes.data() + 40 + 4 * spec.palette.size();
    for (int k = 0; k < rows; ++k) {
        const int y = spec.height < 0 ? k : rows - 1 - k; // file row k shows row y
        std::uint8_t* row = pixels + static_cast<std::size_t>(k) * stride;
        for (int x = 0; x < spec.width; ++x) {
            const unsigned v = spec.pixel(x, y);
            // The leftmost pixel takes the highest bits. At 1 bit, x = 10 is bit 5 of byte 1; at 4
            // bits an even x is the upper half of its byte. At 24 bits the lowest byte of the
            // value goes first, which is blue, so values read as 0xRRGGBB.
            if (spec.bitCount == 1)
                row[x >> 3] |= static_cast<std::uint8_t>((v & 1) << (7 - (x & 7)));
            else if (spec.bitCount == 4)
                row[x >> 1] |= static_cast<std::uint8_t>((v & 0x0F) << ((x & 1) ? 0 : 4));
            else if (spec.bitCount == 8)
                row[x] = static_cast<std::uint8_t>(v);
            else
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = static_cast<std::uint8_t>(v >> (8 * c));
        }
    }
    return bytes;
}

// Takes the usual order of colours and stores blue first, as a palette entry does. The fourth byte
// is unused and stays 0.
RgbQuad rgb(int red, int green, int blue)
{
    return RgbQuad{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                   static_cast<std::uint8_t>(red), 0};
}

// Greys in even steps from 0 to 255, or from 255 down. The step is 1 for 256 entries and 17 for
// 16; entries has to be at least 2, since the step divides by entries - 1.
std::vector<RgbQuad> ramp(int entries, bool inverted)
{
    std::vector<RgbQuad> palette;
    const int step = 255 / (entries - 1);
    for (int i = 0; i < entries; ++i) {
        const int v = inverted ? 255 - step * i : step * i;
        palette.push_back(rgb(v, v, v));
    }
    return palette;
}

// Blocks 3 pixels wide and 2 high, alternating 0 and 1: (3, 0) gives 1 and (3, 2) gives 0. Neither
// a mirrored nor a shifted bit order goes unnoticed on such a pattern.
unsigned checker(int x, int y)
{
    return (x / 3 + y / 2) % 2;
}

// Returns the record only when the result is kImageOk; otherwise the record is dropped and status,
// if given, tells why.
ImageRecordPtr fromPacked(const std::vector<std::uint8_t>& bytes, int* status = nullptr)
{
    ImageRecordPtr record(ImageNew());
    const int result = ImageFromPackedDib(bytes, record.get());
    if (status != nullptr)
        *status = result;
    return result == kImageOk ? std::move(record) : nullptr;
}

} // namespace

TEST(ImageDib, RowsReadTheSameBottomUpAndTopDown)
{
    for (int bitCount : {1, 8, 24}) {
        SCOPED_TRACE(bitCount);
        DibSpec spec;
        // 19 pixels leave padding at all three bit counts, so a row length computed without it
        // would shift the rows.
        spec.width = 19;
        spec.height = 11;
        spec.bitCount = bitCount;
        if (bitCount == 1)
            spec.palette = {rgb(255, 255, 255), rgb(0, 0, 0)};
        if (bitCount == 8)
            spec.palette = ramp(256, false);
        // The largest value is 18 * 13 + 10 = 244, which fits the single byte of an 8-bit pixel.
        spec.pixel = [bitCount](int x, int y) {
            return bitCount == 1 ? checker(x, y) : static_cast<unsigned>(x * 13 + y);
        };
        ImageRecordPtr bottomUp = fromPacked(packedDib(spec));
        // y counts from the top in pixel, so only the order of the stored rows and the sign in the
        // header change, not the picture.
        spec.height = -11;
        ImageRecordPtr topDown = fromPacked(packedDib(spec));
        ASSERT_TRUE(bottomUp && topDown);
        EXPECT_EQ(ImageGetHeight(topDown.get()), 11);
        EXPECT_EQ(DifferingPixels(bottomUp.get(), topDown.get()), 0);
        // Two records that are both upside down would agree with each other, so the pixels are
        // also held against their source.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 19; ++x)
                ASSERT_EQ(Pixel(topDown.get(), x, y), spec.pixel(x, y)) << x << "," << y;
    }
}

TEST(ImageDib, PalettesDecideWhatIsBlack)
{
    // index is what is written into the rows; expected is what Pixel has to give once the palette
    // has been applied.
    struct Row {
        const char* name;
        int bitCount;
        std::vector<RgbQuad> palette;
        std::function<unsigned(int x, int y)> index;
        std::function<unsigned(int x, int y)> expected; // 1 black for 1-bit, the grey level else
    };
    const auto value = [](int x, int y) { return static_cast<unsigned>((x * 37 + y * 11) % 256); };
    // A grey ramp with pure red at 7 and pure blue at 8. By luminance red gives 0.299 * 255, about
    // 76, and blue 0.114 * 255, about 29, the values the colour row below expects.
    std::vector<RgbQuad> colours = ramp(256, false);
    colours[7] = rgb(255, 0, 0);
    colours[8] = rgb(0, 0, 255);
    // At 1 bit the darker entry counts as black even when neither is pure, as with dark blue and
    // pale yellow. An index past the end of a short palette reads as black: with two entries,
    // index 2 gives 0. At 4 bits Pixel gives a level from 0 to 15, so in the inverted ramp index 3
    // reads as 12.
    const Row rows[] = {
        {"1-bit, entry 0 white", 1, {rgb(255, 255, 255), rgb(0, 0, 0)}, checker, checker},
        {"1-bit, entry 0 black",
         1,
         {rgb(0, 0, 0), rgb(255, 255, 255)},
         [](int x, int y) { return 1 - checker(x, y); },
         checker},
        {"1-bit, dark blue and pale yellow",
         1,
         {rgb(0, 0, 90), rgb(250, 250, 200)},
         [](int x, int y) { return 1 - checker(x, y); },
         checker},
        {"8-bit grey ramp", 8, ramp(256, false), value, value},
        {"8-bit inverted ramp", 8, ramp(256, true), value,
         [value](int x, int y) { return 255 - value(x, y); }},
        {"8-bit colours by luminance", 8, colours, [](int x, int) { return x % 2 ? 7u : 8u; },
         [](int x, int) { return x % 2 ? 76u : 29u; }},
        {"8-bit palette of two entries, others black",
         8,
         {rgb(255, 255, 255), rgb(128, 128, 128)},
         [](int x, int) { return static_cast<unsigned>(x % 3); },
         [](int x, int) { return x % 3 == 0   ? 255u
                                 : x % 3 == 1 ? 128u
                                              : 0u; }},
        {"4-bit inverted ramp", 4, ramp(16, true), [](int x, int) { return x % 16u; },
         [](int x, int) { return 15 - x % 16u; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DibSpec spec;
        spec.width = 23;
        spec.height = 9;
        spec.bitCount = row.bitCount;
        spec.palette = row.palette;
        spec.pixel = row.index;
        ImageRecordPtr image = fromPacked(packedDib(spec));
        ASSERT_TRUE(image);
        EXPECT_EQ(ImageGetType(image.get()), row.bitCount == 1   ? kImageBinary
                                             : row.bitCount == 8 ? kImageGrey
                                                                 : kImageGrey16);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 23; ++x)
                ASSERT_EQ(Pixel(image.get(), x, y), row.expected(x, y)) << x << "," << y;
    }
}

TEST(ImageDib, ResolutionOfAPackedBitmapBecomesWholeDpi)
{
    DibSpec spec;
    spec.width = 8;
    spec.height = 8;
    spec.palette = {rgb(255, 255, 255), rgb(0, 0, 0)};
    spec.pixel = checker;
    spec.pelsPerMeter = 11811; // 300 dpi
    ImageRecordPtr packed = fromPacked(packedDib(spec));
    ASSERT_TRUE(packed);
    // 11811 per metre becomes 300 dpi and is stored again as 300 * 39 = 11700, so the number
    // differs from the one in the header.
    EXPECT_EQ(ImageGetBitmapInfo(packed.get())->biXPelsPerMeter, 300 * 39);

    // From a header and rows the resolution is taken as it stands.
    const std::vector<std::uint8_t> bytes = packedDib(spec);
    const BitmapInfoHeader header = DecodeInfoHeader(bytes.data());
    const std::vector<RgbQuad> palette = {rgb(255, 255, 255), rgb(0, 0, 0)};
    // The rows start at byte 48, after 40 bytes of header and two palette entries of 4. Starting
    // at 49 leaves 31 of the 32 bytes that 8 rows need, which has to be refused.
    ImageRecordPtr direct(
        ImageFromDib(header, palette, std::span<const std::uint8_t>(bytes).subspan(48)));
    ASSERT_TRUE(direct);
    EXPECT_EQ(ImageGetBitmapInfo(direct.get())->biXPelsPerMeter, 11811);
    EXPECT_EQ(DifferingPixels(direct.get(), packed.get()), 0);
    EXPECT_EQ(ImageFromDib(header, palette, std::span<const std::uint8_t>(bytes).subspan(49)),
              nullptr)
        << "one byte of rows short";
}

TEST(ImageDib, WhatABitmapHoldsAfterItsLastPixelIsNotTakenOver)
{
    // Writers are free to leave anything in the padding of a row; ours stays
    // clear, whatever the bit count and palette order.
    struct Row {
        const char* name;
        int bitCount;
        int width;
        std::vector<RgbQuad> palette;
    };
    // The widths are chosen to leave padding in each case: 13 bits of 32 for the 1-bit rows, 4 of
    // 32 at 4 bits, 24 of 64 at 8 bits and 24 of 96 at 24 bits.
    const Row rows[] = {
        {"1-bit, entry 0 white", 1, 19, {rgb(255, 255, 255), rgb(0, 0, 0)}},
        {"1-bit, entry 0 black: inverted", 1, 19, {rgb(0, 0, 0), rgb(255, 255, 255)}},
        {"4-bit, odd width", 4, 7, ramp(16, false)},
        {"8-bit", 8, 5, ramp(256, true)},
        {"24-bit", 24, 3, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DibSpec spec;
        spec.width = row.width;
        spec.height = 4;
        spec.bitCount = row.bitCount;
        spec.palette = row.palette;
        spec.pixel = [](int x, int y) { return static_cast<unsigned>(checker(x, y)); };
        const std::vector<std::uint8_t> clean = packedDib(spec);
        std::vector<std::uint8_t> dirty = clean;
        const std::size_t rowsStart = 40 + 4 * spec.palette.size();
        const std::size_t stride = static_cast<std::size_t>(DibStride(row.width, row.bitCount));
        const std::size_t pixelBits = static_cast<std::size_t>(row.width) * row.bitCount;
        // Sets each bit from the end of the pixels to the end of the stride, highest bit first.
        // For 19 pixels of 1 bit the first is bit 19: byte 2, mask 0x80 >> 3 = 0x10.
        for (std::size_t k = 0; k < 4; ++k)
            for (std::size_t bit = pixelBits; bit < 8 * stride; ++bit)
                dirty[rowsStart + k * stride + bit / 8] |=
                    static_cast<std::uint8_t>(0x80 >> bit % 8);
        ASSERT_NE(dirty, clean) << "every row has padding";

        ImageRecordPtr expected = fromPacked(clean);
        ImageRecordPtr read = fromPacked(dirty);
        ASSERT_TRUE(read);
        // Equal pixels would not reveal leftover bits behind the last pixel, so the padding is
        // counted separately.
        EXPECT_EQ(PaddingBitsSet(read.get()), 0);
        EXPECT_EQ(DifferingPixels(read.get(), expected.get()), 0);
    }
}

TEST(ImageDib, DamagedBitmapsAreRefusedBeforeAnythingIsCopied)
{
    struct Row {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        int expected;
    };
    // The block begins with the info header, so offsets are 14 lower than in a file: width at 4,
    // height at 8, bit count at 14, compression at 16 and number of colours at 32. An unknown bit
    // count is the one case that reports kImageNoMemory.
    const Row rows[] = {
        {"rows one byte short", [](auto& b) { b.pop_back(); }, kImageUnsupported},
        {"run-length compressed", [](auto& b) { WriteLe32(b.data() + 16, 1); }, kImageUnsupported},
        {"16 bits per pixel", [](auto& b) { WriteLe16(b.data() + 14, 16); }, kImageNoMemory},
        {"header of 12 bytes", [](auto& b) { WriteLe32(b.data(), 12); }, kImageUnsupported},
        {"header longer than the block", [](auto& b) { WriteLe32(b.data(), 5000); },
         kImageUnsupported},
        {"palette beyond the block", [](auto& b) { WriteLe32(b.data() + 32, 100000); },
         kImageUnsupported},
        {"no width", [](auto& b) { WriteLe32(b.data() + 4, 0); }, kImageUnsupported},
        {"wider than 32767", [](auto& b) { WriteLe32(b.data() + 4, 40000); }, kImageUnsupported},
        {"height of -2^31", [](auto& b) { WriteLe32(b.data() + 8, 0x80000000u); },
         kImageUnsupported},
        {"fewer bytes than a header", [](auto& b) { b.resize(30); }, kImageUnsupported},
    };
    // 16 pixels of 8 bits fill their stride exactly, so the block is 40 + 1024 + 64 = 1128 bytes
    // without padding, and the byte removed in the first case is a real pixel.
    DibSpec spec;
    spec.width = 16;
    spec.height = 4;
    spec.bitCount = 8;
    spec.palette = ramp(256, false);
    spec.pixel = [](int x, int) { return static_cast<unsigned>(x); };
    for (const Row& row : rows) {
        // Built anew for each case, so the damages do not add up.
        std::vector<std::uint8_t> bytes = packedDib(spec);
        row.damage(bytes);
        int status = 0;
        EXPECT_EQ(fromPacked(bytes, &status), nullptr) << row.name;
        EXPECT_EQ(status, row.expected) << row.name;
    }
}

TEST(ImageDib, ColoursBeyondWhatTheBitCountAddressesAreSkipped)
{
    // 300 palette entries for 8 bits: the rows start after all of them, and
    // only the first 256 can be used.
    DibSpec spec;
    spec.width = 10;
    spec.height = 3;
    spec.bitCount = 8;
    spec.palette = ramp(256, true);
    // The 44 extra entries are a colour outside the ramp and take 176 bytes. If the rows were
    // looked for after 256 entries, these bytes would be read as pixels.
    spec.palette.resize(300, rgb(1, 2, 3));
    spec.pixel = [](int x, int y) { return static_cast<unsigned>(x + 20 * y); };
    ImageRecordPtr image = fromPacked(packedDib(spec));
    ASSERT_TRUE(image);
    // Pixel (3, 2) has index 3 + 20 * 2 = 43, which the inverted ramp shows as 255 - 43 = 212.
    EXPECT_EQ(Pixel(image.get(), 3, 2), 255u - 43u);
}

TEST(ImageDib, FromAMemoryBlock)
{
    DibSpec spec;
    spec.width = 12;
    spec.height = 5;
    spec.palette = {rgb(0, 0, 0), rgb(255, 255, 255)};
    spec.pixel = [](int x, int y) { return 1 - checker(x, y); };
    const std::vector<std::uint8_t> bytes = packedDib(spec);
    const platform::HBLOCK block = platform::BlockAlloc(bytes.size());
    // The block's memory is reached through its lock; it is unlocked again before the conversion,
    // so the lock count checked below starts from zero.
    std::memcpy(platform::BlockLock(block), bytes.data(), bytes.size());
    platform::BlockUnlock(block);

    ImageRecordPtr image(ImageFromGlobalDib(block));
    ASSERT_TRUE(image);
    // checker(3, 0) is 1, so index 0 was written, and entry 0 is black here: the pixel has to read
    // as 1.
    EXPECT_EQ(Pixel(image.get(), 3, 0), checker(3, 0));
    EXPECT_EQ(platform::BlockLockCount(block), 0) << "the block is unlocked again";
    platform::BlockFree(block);
    EXPECT_EQ(ImageFromGlobalDib(block), nullptr) << "a freed block";
}
