/*
 * Tests image rotation against pixel positions worked out by formula, against ImageMagick's result
 * for the same pixels, and against expected sizes, origins, resolutions and messages. Rotate
 * writes into a separate destination record, while ImageRotate and ImageShearRotate change the
 * image they are given. For the ImageMagick comparisons a piece of an engraved page is cropped and
 * saved, so that both programs start from the same picture. In 1-bit images a set bit is black; in
 * grey ones 0 is black.
 */
#include "image_test_support.h"
#include "images/image_files.h"
#include "images/image_rotate.h"
#include "images/pixel_ops.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <sstream>

namespace
{

// The C++ standard fixes the generator's sequence for a given seed, so a failure repeats with the
// same picture. About a third of a 1-bit image comes out black.
ImageRecordPtr randomImage(int width, int height, int type, unsigned seed)
{
    std::mt19937 random(seed);
    return MakeImage(width, height, type, [&](int, int) {
        return type == kImageBinary ? random() % 3 == 0 : random() % 256;
    });
}

// The first page of the file at `path`, made 1-bit.
ImageRecordPtr binaryFirstPage(const std::string& path)
{
    int code = 0;
    ImageListPtr pages(ImageLoadFileBinary(path.c_str(), &code, {}));
    if (!pages)
        return nullptr;
    ImageRecordPtr page(ImageNew());
    ImageCopy(page.get(), ImageListGet(pages.get(), 0));
    return page;
}

// ASSERT returns from this helper alone; after a failed save the calling test still carries on.
void saveUncompressed(const std::string& path, const ImageRecord* record)
{
    ASSERT_EQ(ImageSaveTiff(path.c_str(), record, kFormatTiffNoneAlt), kImageOk);
}

} // namespace

TEST(ImageRotate, ExactTurnsMoveEveryPixelWhereItBelongs)
{
    struct Angle {
        double degrees;
        int quarters; // counter-clockwise
    };
    // Whole turns drop out and three quarters become one the other way: 450 - 360 = 90, and 270 -
    // 360 = -90, a clockwise quarter.
    const Angle angles[] = {{90, 1},  {-90, -1}, {180, 2}, {270, -1}, {-180, 2},
                            {450, 1}, {-270, 1}, {360, 0}, {0, 0}};
    struct Size {
        int width, height;
    };
    // A quarter turn makes the height the new row length, so both sides mix whole bytes (8, 16,
    // 40, 64) with remainders; 9 or 65 pixels leave one bit in the last byte.
    const Size sizes[] = {{1, 1}, {7, 3}, {13, 17}, {64, 9}, {33, 40}, {8, 16}, {9, 65}};
    for (int type : {kImageBinary, kImageGrey}) {
        for (const Size size : sizes) {
            ImageRecordPtr source =
                randomImage(size.width, size.height, type,
                            static_cast<unsigned>(size.width * 100 + size.height));
            const int w = size.width;
            const int h = size.height;
            for (const Angle angle : angles) {
                SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(w) + "x" +
                             std::to_string(h) + ", " + std::to_string(angle.degrees));
                ImageRecord turned;
                ASSERT_EQ(Rotate(&turned, source.get(), angle.degrees, true), kImageOk);
                const bool quarter = angle.quarters == 1 || angle.quarters == -1;
                ASSERT_EQ(ImageGetWidth(&turned), quarter ? h : w);
                ASSERT_EQ(ImageGetHeight(&turned), quarter ? w : h);
                for (int i = 0; i < ImageGetHeight(&turned); ++i) {
                    for (int j = 0; j < ImageGetWidth(&turned); ++j) {
                        unsigned expected = 0;
                        // Finds the source of each target pixel. For a 7x3 image the target's
                        // top-left pixel comes from (6, 0) after a counter-clockwise turn, from
                        // (0, 2) after a clockwise one and from (6, 2) after a half turn.
                        switch (angle.quarters) {
                        case 1: // counter-clockwise
                            expected = Pixel(source.get(), w - 1 - i, j);
                            break;
                        case -1: // clockwise
                            expected = Pixel(source.get(), i, h - 1 - j);
                            break;
                        case 2:
                            expected = Pixel(source.get(), w - 1 - j, h - 1 - i);
                            break;
                        default:
                            expected = Pixel(source.get(), j, i);
                        }
                        ASSERT_EQ(Pixel(&turned, j, i), expected)
                            << "row " << i << ", column " << j;
                    }
                }
                ImageRelease(&turned);
            }
        }
    }
}

TEST(ImageRotate, QuarterAndHalfTurnsAreImageMagicksTurns)
{
    // An odd-sized piece of an engraved page, so that no row is whole bytes.
    ImageRecordPtr page = binaryFirstPage(PagePath("melody.tif"));
    ImageRecordPtr piece(ImageCropClamped(page.get(), 13, 17, 1001, 777));
    ASSERT_TRUE(piece);
    TempFolder folder;
    const std::string source = folder.File("piece.tif");
    saveUncompressed(source, piece.get());

    // ImageMagick turns clockwise for positive angles.
    for (const int degrees : {90, -90, 180}) {
        SCOPED_TRACE(degrees);
        ImageRecord turned;
        ASSERT_EQ(Rotate(&turned, piece.get(), degrees, true), kImageOk);
        const std::string ours = folder.File("ours.tif");
        saveUncompressed(ours, &turned);
        ImageRelease(&turned);
        const std::string theirs = folder.File("theirs.tif");
        const ToolResult turn =
            RunTool("convert " + Quoted(source) + " -rotate " + std::to_string(-degrees) +
                    " -compress none " + Quoted(theirs));
        ASSERT_EQ(turn.status, 0) << turn.output;
        EXPECT_EQ(
            RunTool("compare -metric AE " + Quoted(ours) + " " + Quoted(theirs) + " null:").output,
            "0");
    }
}

TEST(ImageRotate, OtherAnglesFollowImageMagick)
{
    // The first system of the engraved page: staff lines, notes, beams.
    ImageRecordPtr page = binaryFirstPage(PagePath("melody.tif"));
    ImageRecordPtr system(ImageCropClamped(page.get(), 40, 60, 900, 260));
    ASSERT_TRUE(system);
    TempFolder folder;
    const std::string source = folder.File("system.tif");
    saveUncompressed(source, system.get());
    for (const double degrees : {0.7, -3.5, 30.0}) {
        SCOPED_TRACE(degrees);
        const std::string theirs = folder.File("theirs.tif");
        std::ostringstream command;
        // "+repage" drops the canvas offset that the rotation leaves, and the threshold turns
        // blended edge pixels back into pure black or white, so the reference can be compared as
        // 1-bit.
        command << "convert " << Quoted(source) << " -background white -rotate " << -degrees
                << " +repage -threshold 50% -compress none " << Quoted(theirs);
        const ToolResult turn = RunTool(command.str());
        ASSERT_EQ(turn.status, 0) << turn.output;
        ImageRecordPtr reference = binaryFirstPage(theirs);
        ASSERT_TRUE(reference);

        for (const bool fill : {true, false}) {
            SCOPED_TRACE(fill ? "each black pixel carried forward" : "each pixel fetched back");
            ImageRecord turned;
            ASSERT_EQ(Rotate(&turned, system.get(), degrees, fill), kImageOk);
            // ImageMagick's shears pad the canvas by a few pixels more.
            EXPECT_NEAR(ImageGetWidth(&turned), ImageGetWidth(reference.get()), 4);
            EXPECT_NEAR(ImageGetHeight(&turned), ImageGetHeight(reference.get()), 4);
            if (!fill) {
                // Without the fill flag the corners brought in from outside
                // are black: leave them out of the comparison.
                ImageRecord white;
                // ImageCreate takes the height before the width, the reverse of MakeImage. A blank
                // page of the same size, turned by the same angle, has set bits only where
                // something came in from outside, which makes it a mask.
                ImageCreate(&white, ImageGetHeight(system.get()), ImageGetWidth(system.get()),
                            kImageBinary);
                ImageRecord outside;
                Rotate(&outside, &white, degrees, false);
                // Both results have the same size and row layout, so whole bytes can be masked:
                // 11100001 with an outside byte of 11000000 leaves 00100001.
                for (int y = 0; y < ImageGetHeight(&turned); ++y)
                    for (int x = 0; x < ImageGetStride(&turned); ++x)
                        ImageGetRow(&turned, y)[x] &=
                            static_cast<std::uint8_t>(~ImageGetRow(&outside, y)[x]);
                ImageRelease(&white);
                ImageRelease(&outside);
            }
            // Every pixel within one of where ImageMagick puts it, both ways.
            EXPECT_GT(CoveredShare(&turned, reference.get(), 1), 0.99);
            EXPECT_GT(CoveredShare(reference.get(), &turned, 1), 0.99);
            ImageRelease(&turned);
        }
    }
}

TEST(ImageRotate, TheFillFlagDecidesWhatComesInAtTheCorners)
{
    struct Row {
        const char* name;
        int type;
        bool fill;
        unsigned corner;
    };
    // The grey source is 128 throughout, so a corner of 0 or 255 can only have come from the fill.
    const Row rows[] = {
        {"1-bit carried forward: white", kImageBinary, true, 0},
        {"1-bit fetched back: black", kImageBinary, false, 1},
        {"grey with fill: white", kImageGrey, true, 255},
        {"grey without fill: black", kImageGrey, false, 0},
    };
    for (const Row& row : rows) {
        ImageRecordPtr source = MakeImage(
            200, 100, row.type, [&](int, int) { return row.type == kImageBinary ? 0u : 128u; });
        ImageRecord turned;
        ASSERT_EQ(Rotate(&turned, source.get(), 30.0, row.fill), kImageOk) << row.name;
        // Width of the turned bounding box, h * sin + w * cos, with a half added before the cut:
        // 50 + 173.2 + 0.5 = 223.7, so 223.
        EXPECT_EQ(ImageGetWidth(&turned),
                  static_cast<int>(100 * 0.5 + 200 * std::cos(std::numbers::pi / 6) + 0.5));
        EXPECT_EQ(Pixel(&turned, 0, 0), row.corner) << row.name;
        EXPECT_EQ(Pixel(&turned, ImageGetWidth(&turned) - 1, ImageGetHeight(&turned) - 1),
                  row.corner)
            << row.name;
        const unsigned centre =
            Pixel(&turned, ImageGetWidth(&turned) / 2, ImageGetHeight(&turned) / 2);
        EXPECT_EQ(centre, row.type == kImageBinary ? 0u : 128u) << row.name;
        ImageRelease(&turned);
    }
}

TEST(ImageRotate, TinyAnglesKeepOrGrowTheSizeAsTheRoundingSays)
{
    ImageRecordPtr page =
        MakeImage(2400, 3300, kImageBinary, [](int x, int y) { return (x ^ y) % 97 == 0; });
    ImageRecord turned;
    // The width is 3300 * sin(a) + 2400 * cos(a) + 0.5, cut to a whole number. At 0.005 degrees
    // that is 2400.79, so the size stays; at 0.01 it is 2401.08 and a column is added. The height
    // gains only 0.42 there, short of the half that would add a row.
    ASSERT_EQ(Rotate(&turned, page.get(), 0.005, true), kImageOk);
    EXPECT_EQ(ImageGetWidth(&turned), 2400);
    EXPECT_EQ(ImageGetHeight(&turned), 3300);
    EXPECT_EQ(DifferingPixels(&turned, page.get()), 0) << "a plain copy";
    // This turn goes into the record that still holds the first result, so Rotate has to accept a
    // destination already in use.
    ASSERT_EQ(Rotate(&turned, page.get(), 0.01, true), kImageOk);
    EXPECT_EQ(ImageGetWidth(&turned), 2401);
    EXPECT_EQ(ImageGetHeight(&turned), 3300);
    ImageRelease(&turned);
}

TEST(ImageRotate, OnlyBinaryAndGreyImagesTurn)
{
    MessageLog log;
    ImageRecordPtr colour = MakeImage(10, 6, kImageRgb, [](int x, int) { return 0x10203u * x; });
    ImageRecordPtr kept = MakeImage(3, 3, kImageBinary, [](int, int) { return 1u; });
    for (const double degrees : {90.0, 180.0, 12.5}) {
        EXPECT_EQ(Rotate(kept.get(), colour.get(), degrees, true), kImageUnsupported) << degrees;
        EXPECT_EQ(ImageGetWidth(kept.get()), 3) << "the destination is left as it was";
    }
    EXPECT_TRUE(log.Has("Rotate", kImageMessageError, "Image type not supported"));
    // The one turn by 12.5 degrees in this test was refused, so the angle is logged even for an
    // image type that cannot turn.
    EXPECT_TRUE(log.Has("Rotate", kImageMessageInfo, "Rotation d'image d'un angle = 12.5"));
    EXPECT_EQ(Rotate(kept.get(), colour.get(), 360.0, true), kImageOk) << "a copy of any type";
    EXPECT_EQ(DifferingPixels(kept.get(), colour.get()), 0);
    // ImageRotate gives kImageNoMemory for the refusal that Rotate reports as kImageUnsupported,
    // so a caller cannot read the cause from this code.
    EXPECT_EQ(ImageRotate(colour.get(), 90), kImageNoMemory);
}

TEST(ImageRotate, TurnsRecordWhereTheOriginalOriginWent)
{
    ImageRecordPtr source = MakeImage(40, 30, kImageGrey, [](int x, int) { return x; });
    source->m_nTag = 9;
    struct Row {
        double degrees;
        double originX, originY, angle;
    };
    // Origins are corner positions, not pixel indexes, so they reach 40 and 30 rather than 39 and
    // 29. After a counter-clockwise quarter the 40x30 image is 30 wide and 40 high, and its old
    // top-left corner sits at the bottom left, (0, 40).
    const Row rows[] = {
        {90, 0, 40, std::numbers::pi / 2},
        {-90, 30, 0, -std::numbers::pi / 2},
        {180, 40, 30, std::numbers::pi},
    };
    for (const Row& row : rows) {
        ImageRecord turned;
        ASSERT_EQ(Rotate(&turned, source.get(), row.degrees, true), kImageOk);
        EXPECT_NEAR(turned.m_dOriginX, row.originX, 1e-9) << row.degrees;
        EXPECT_NEAR(turned.m_dOriginY, row.originY, 1e-9) << row.degrees;
        EXPECT_NEAR(turned.m_dAngle, row.angle, 1e-12) << row.degrees;
        EXPECT_EQ(turned.m_nTag, 9);
        ImageRelease(&turned);
    }
    // Any angle: the origin of the source lands where its top-left corner went.
    ImageRecord turned;
    ASSERT_EQ(Rotate(&turned, source.get(), 20.0, false), kImageOk);
    const double a = 20.0 * std::numbers::pi / 180.0;
    const int newWidth = ImageGetWidth(&turned);
    const int newHeight = ImageGetHeight(&turned);
    // The corner lies at (-20, -15) from the source's centre; that offset is turned and added to
    // the new centre, which is halved in integers. For a turned size of 48 by 42 the origin is
    // near (0.08, 13.7).
    EXPECT_NEAR(turned.m_dOriginX, newWidth / 2 - std::cos(a) * 20 - std::sin(a) * 15, 1e-9);
    EXPECT_NEAR(turned.m_dOriginY, newHeight / 2 - std::cos(a) * 15 + std::sin(a) * 20, 1e-9);
    ImageRelease(&turned);
}

TEST(ImageRotate, EveryQuarterTurnSwapsTheResolutions)
{
    struct Row {
        int degrees;
        bool swapped;
    };
    const Row rows[] = {{90, true},  {-90, true},  {270, true}, {-270, true},
                        {450, true}, {180, false}, {30, false}, {0, false}};
    for (const Row& row : rows) {
        ImageRecordPtr page = MakeImage(16, 8, kImageBinary, [](int x, int) { return x % 2; });
        ImageSetXDpi(page.get(), 300);
        ImageSetYDpi(page.get(), 200);
        ASSERT_EQ(ImageRotate(page.get(), row.degrees), kImageOk) << row.degrees;
        EXPECT_EQ(ImageGetXDpi(page.get()), row.swapped ? 200 : 300) << row.degrees;
        EXPECT_EQ(ImageGetYDpi(page.get()), row.swapped ? 300 : 200) << row.degrees;
    }
    // 270 turns the same way as -90.
    ImageRecordPtr a = randomImage(21, 13, kImageBinary, 5);
    ImageRecordPtr b(ImageNew());
    ImageCopy(b.get(), a.get());
    ASSERT_EQ(ImageRotate(a.get(), 270), kImageOk);
    ASSERT_EQ(ImageRotate(b.get(), -90), kImageOk);
    EXPECT_EQ(DifferingPixels(a.get(), b.get()), 0);
}

TEST(ImageRotate, ShearRotationShiftsRowsAndColumnsInPlace)
{
    // 60 pixels wide: too narrow for the column shear to move anything at
    // half a degree, so the two row shears show alone. Each shifts the bottom
    // row 6 pixels left and the top row 7 right on a page 3000 rows high.
    ImageRecordPtr tall = MakeImage(60, 3000, kImageBinary, [](int x, int) { return x == 30; });
    std::uint8_t* const bits = tall->m_pBits;
    ASSERT_EQ(ImageShearRotate(tall.get(), 0.5, 1), kImageOk);
    EXPECT_EQ(tall->m_pBits, bits) << "in place";
    auto blackColumns = [&](int y) {
        std::vector<int> columns;
        for (int x = 0; x < 60; ++x)
            if (Pixel(tall.get(), x, y))
                columns.push_back(x);
        return columns;
    };
    // The bottom row is 1499 below the middle, and 1499 * tan(0.25 degrees) = 6.54. With a half
    // added, -6.54 becomes -6.04 and is cut to -6; two shears take column 30 to 18 and vacate 12
    // columns.
    std::vector<int> bottom = {18};
    for (int x = 48; x < 60; ++x)
        bottom.push_back(x); // vacated on the right: filled with set bits
    EXPECT_EQ(blackColumns(2999), bottom);
    // At the top the same rounding turns 6.54 into 7.04 and so 7: two shears take column 30 to 44
    // and vacate 14 columns on the left.
    std::vector<int> top;
    for (int x = 0; x < 14; ++x)
        top.push_back(x);
    top.push_back(44);
    EXPECT_EQ(blackColumns(0), top);
    // Byte 7 holds columns 56 to 63, the leftmost in the highest bit. Columns 56 to 59 are white
    // here; the low four bits lie beyond the 60-pixel width.
    EXPECT_EQ(ImageGetRow(tall.get(), 0)[7], 0x0F) << "padding bits end up set";

    // Wide and low: the column shear moves the left end up and the right
    // end down for a clockwise turn.
    ImageRecordPtr wide =
        MakeImage(3000, 64, kImageGrey, [](int, int y) { return y == 32 ? 0u : 200u; });
    ASSERT_EQ(ImageShearRotate(wide.get(), 0.5, 1), kImageOk);
    // Looks for the first dark pixel with a lighter one above it and skips the edge rows, so that
    // vacated pixels there are not taken for the line; -1 means no line was found.
    auto darkRow = [&](int x) {
        for (int y = 0; y < 64; ++y)
            if (Pixel(wide.get(), x, y) == 0 && y > 0 && y < 63 && Pixel(wide.get(), x, y - 1) != 0)
                return y;
        return -1;
    };
    EXPECT_EQ(darkRow(1500), 32);
    // Column 100 is 1400 left of the middle: 12.22 + 0.5 is cut to 12, giving row 20. Column 2900
    // is as far to the right, but -12.22 + 0.5 = -11.72 is cut to -11, giving row 43.
    EXPECT_EQ(darkRow(100),
              32 - static_cast<int>(std::sin(0.5 * std::numbers::pi / 180) * 1400 + 0.5));
    EXPECT_EQ(darkRow(2900), 32 + 11) << "shifts are truncated toward zero";

    ImageRecordPtr untouched = randomImage(30, 30, kImageBinary, 2);
    ImageRecordPtr copy(ImageNew());
    ImageCopy(copy.get(), untouched.get());
    EXPECT_EQ(ImageShearRotate(untouched.get(), 5.0, 0), kImageOk);
    EXPECT_EQ(DifferingPixels(untouched.get(), copy.get()), 0) << "flag 0 does nothing";
    ImageRecord empty;
    EXPECT_EQ(ImageShearRotate(&empty, 5.0, 1), kImageOk);

    // Near a half turn the row shifts would run to infinity; they stop at
    // the image's edge: every row but the middle one is shifted out whole.
    ImageRecordPtr page = randomImage(40, 30, kImageBinary, 3);
    EXPECT_EQ(ImageShearRotate(page.get(), 180.0, 1), kImageOk);
    // The 29 rows shifted out are filled with set bits, 40 * 29 = 1160. The middle row keeps its
    // random pixels, so this is a lower bound.
    EXPECT_GE(BlackPixels(page.get()), 40 * 29);
    EXPECT_EQ(ImageShearRotate(page.get(), std::nan(""), 1), kImageUnsupported);
    ImageRecord turned;
    EXPECT_EQ(Rotate(&turned, page.get(), std::nan(""), true), kImageUnsupported);
    EXPECT_EQ(Rotate(&turned, page.get(), INFINITY, false), kImageUnsupported);
}
