// Page images onto the desktop's clipboard and back.

#include "handle_test_support.h"
#include "image_test_support.h"
#include "images/image_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace
{

// A packed 1-bit bitmap of the clipboard's image, black and white as it
// looks, as another program would paste it back.
std::vector<std::uint8_t> packedBinary(const QImage& image)
{
    // Rows are padded to whole 32-bit words: 32 pixels take 4 bytes, 33 take 8.
    const int stride = ((image.width() + 31) / 32) * 4;
    // The buffer starts zeroed, which is black under the palette below, so the loop sets bits for
    // white pixels only. The extra 8 bytes hold two palette entries.
    std::vector<std::uint8_t> dib(kBitmapInfoHeaderSize + 8 +
                                  static_cast<std::size_t>(stride) * image.height());
    BitmapInfoHeader header{};
    header.biSize = kBitmapInfoHeaderSize;
    header.biWidth = image.width();
    header.biHeight = image.height();
    header.biPlanes = 1;
    header.biBitCount = 1;
    header.biSizeImage = static_cast<std::uint32_t>(stride * image.height());
    header.biClrUsed = 2;
    EncodeInfoHeader(header, dib.data());
    const std::uint8_t palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::copy(palette, palette + 8, dib.data() + kBitmapInfoHeaderSize);
    std::uint8_t* bits = dib.data() + kBitmapInfoHeaderSize + 8;
    for (int y = 0; y < image.height(); ++y) {
        // A positive biHeight means the bottom row is stored first: with 3 rows, y = 0 lands in
        // stored row 2.
        std::uint8_t* row = bits + static_cast<std::size_t>(image.height() - 1 - y) * stride;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) >= 128)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    return dib;
}

} // namespace

// Each case copies a region to the clipboard, packs the pasted image as a bitmap, makes a new
// handle from it and compares that with the source, shifted by the region's origin.
TEST(ImageClipboard, ARoundTripKeepsEveryPixel)
{
    ImageHandle page;
    ASSERT_EQ(ImgLoadPage(PagePath("melody.tif").c_str(), 1, &page), kImgOk);
    const ImageRecord* record = ImgRecord(page.get());
    struct Row {
        const char* name;
        const LRect* rect;
        int x0, y0, width, height;
    };
    // Right and bottom are exclusive: 700 - 100 gives 600 columns and 500 - 300 gives 200 rows.
    const LRect part{100, 300, 700, 500};
    // Right and bottom lie beyond the page, so the copy is expected to end at the page's edges.
    const LRect pastTheEdge{1000, 1600, 2000, 2000};
    const Row rows[] = {
        {"the whole page", nullptr, 0, 0, ImageGetWidth(record), ImageGetHeight(record)},
        {"a part", &part, 100, 300, 600, 200},
        {"a part cut at the edges", &pastTheEdge, 1000, 1600, ImageGetWidth(record) - 1000,
         ImageGetHeight(record) - 1600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(ImgCopyToClipboard(page.get(), row.rect), kImgOk);
        const QImage pasted = QGuiApplication::clipboard()->image();
        ASSERT_EQ(pasted.width(), row.width);
        ASSERT_EQ(pasted.height(), row.height);
        const std::vector<std::uint8_t> dib = packedBinary(pasted);
        ImageHandle back;
        // The size arguments are 0 because the packed header carries the dimensions.
        ASSERT_EQ(ImgCreate(0, 0, dib.data(), dib.size(), &back), kImgOk);
        // Mismatches are summed so that a bad copy gives one failure with a count, not one for
        // each pixel.
        long long wrong = 0;
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                wrong += IsBlack(ImgRecord(back.get()), x, y) != IsBlack(record, row.x0 + x, row.y0 + y);
        EXPECT_EQ(wrong, 0);
    }
    // A negative left edge is refused outright, whereas an overshoot at the right or bottom is
    // cut.
    const LRect outside{-5, 0, 10, 10};
    EXPECT_EQ(ImgCopyToClipboard(page.get(), &outside), kImgFailure);
    EXPECT_EQ(ImgCopyToClipboard(nullptr, nullptr), kImgFailure);
}
