/*
 * Builds 1-bit test images from a predicate and gives the tests ways to examine them: by pixel, by
 * palette, as a copy of opposite bit sense, or as packed bytes.
 */
#include "handle_test_support.h"

#include "image_test_support.h"
#include "images/pixel_ops.h"

// Only black pixels are written, so this relies on ImgCreate delivering an all-white page. The
// result is null when creation fails.
ImageHandle MakeHandleImage(int width, int height, const std::function<bool(int x, int y)>& black)
{
    ImageHandle handle;
    if (ImgCreate(height, width, nullptr, 0, &handle) != kImgOk)
        return nullptr;
    ImageRecord* record = ImgRecord(handle.get());
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = ImageGetRow(record, y);
        // The leftmost pixel is the highest bit: x = 10 clears mask 0x20 in byte 1.
        for (int x = 0; x < width; ++x)
            if (black(x, y))
                row[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
    }
    return handle;
}

bool IsBlack(const ImageRecord* record, int x, int y)
{
    return Pixel(record, x, y) == 0;
}

ImageRecordPtr LibrarySenseCopy(const ImageRecord* record)
{
    ImageRecordPtr copy = ImageNew();
    if (copy == nullptr || ImageCopy(copy.get(), record) != kImageOk)
        return nullptr;
    Invert(copy.get());
    ImgWriteBinaryPalette(copy.get(), false);
    return copy;
}

bool HasHandlePalette(const ImageRecord* record)
{
    const RgbQuad* palette = ImageGetPalette(record);
    return palette[0].rgbRed == 0 && palette[0].rgbGreen == 0 && palette[0].rgbBlue == 0 &&
           palette[1].rgbRed == 255 && palette[1].rgbGreen == 255 && palette[1].rgbBlue == 255;
}

std::vector<std::uint8_t> PackedDib(const ImageRecord* record)
{
    // A palette entry takes 4 bytes, so a 1-bit image of 10 x 3 with two entries needs 40 + 8 + 4
    // * 3 = 60 bytes.
    const std::size_t bytes = kBitmapInfoHeaderSize + 4u * ImageGetPaletteSize(record) +
                              static_cast<std::size_t>(ImageGetStride(record)) * ImageGetHeight(record);
    const auto* start = reinterpret_cast<const std::uint8_t*>(ImageGetBitmapInfo(record));
    return {start, start + bytes};
}
