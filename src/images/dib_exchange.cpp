/*
 * Turns device-independent bitmaps into page image records. DecodeDib does the pixel work: it
 * checks the size, copies the rows, applies the palette and clears the padding. ImageFromDib and
 * ImageFromPackedDib check compression before calling it and set the resolution afterwards, since
 * DecodeDib does neither. ImageFromGlobalDib locks a memory block and hands its bytes to
 * ImageFromPackedDib. Pixels are built in a local record that is moved to the destination as the
 * last step, so a failed decode leaves the destination as it was.
 */
#include "images/dib_exchange.h"

#include "images/dib_decode.h"
#include "images/pixel_ops.h"
#include "images/row_padding.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

int typeOfBitCount(int bitCount)
{
    switch (bitCount) {
    case 1:
        return kImageBinary;
    case 4:
        return kImageGrey16;
    case 8:
        return kImageGrey;
    case 24:
        return kImageRgb;
    default:
        return kImageUnsupported;
    }
}

// Grey level of a palette entry, by the usual weights of the three primaries.
int luminance(const std::uint8_t* entry)
{
    const int blue = entry[0];
    const int green = entry[1];
    const int red = entry[2];
    // The weights add up to 1000 and the 500 rounds to nearest. White gives 255500 / 1000 = 255,
    // so the result always fits a byte; pure red gives 76745 / 1000 = 76.
    return (299 * red + 587 * green + 114 * blue + 500) / 1000;
}

// A plain sum is enough here, as it only serves to tell which of two entries is darker.
int brightness(const std::uint8_t* entry)
{
    return entry[0] + entry[1] + entry[2];
}

// Copies `height` rows of `stride` bytes into the record, top row first when
// `topDown`, otherwise bottom row first.
void copyRows(ImageRecord* record, const std::uint8_t* rows, std::int64_t stride, int height,
              bool topDown)
{
    for (int k = 0; k < height; ++k) {
        // With three bottom-up rows, the first row in memory goes to record row 2 and the last to
        // row 0.
        std::uint8_t* target = ImageGetRow(record, topDown ? k : height - 1 - k);
        std::memcpy(target, rows + k * stride, static_cast<std::size_t>(stride));
    }
}

// Unlocks a memory block when the lock taken on it goes out of scope.
struct BlockUnlocker {
    // Must be the block whose lock the pointer came from. A failed lock yields null, for which
    // unique_ptr does not run this, so only a lock that was taken is released.
    platform::HBLOCK block;
    void operator()(const void*) const { platform::BlockUnlock(block); }
};

} // namespace

int DecodeDib(const BitmapInfoHeader& header, std::span<const std::uint8_t> palette,
              std::span<const std::uint8_t> rows, ImageRecord* destination)
{
    const int bitCount = header.biBitCount;
    const int type = typeOfBitCount(bitCount);
    if (type == kImageUnsupported)
        return kImageUnsupported;
    const std::int64_t width = header.biWidth;
    const std::int64_t height =
        header.biHeight < 0 ? -std::int64_t{header.biHeight} : header.biHeight;
    if (width < 1 || width > kImageMaxSide || height < 1 || height > kImageMaxSide)
        return kImageUnsupported;
    const std::int64_t stride = DibStride(width, bitCount);
    // copyRows does no checking of its own, so this test is what keeps it inside `rows`.
    if (static_cast<std::int64_t>(rows.size()) < stride * height)
        return kImageUnsupported;

    ImageRecord image;
    const int status = ImageCreate(&image, static_cast<int>(height), static_cast<int>(width), type);
    if (status != kImageOk)
        return status;
    copyRows(&image, rows.data(), stride, static_cast<int>(height), header.biHeight < 0);

    // Counts whole 4-byte entries, at most as many as the bit count can address, which keeps the
    // index into level[] below 256. It is 0 for 24 bits, whose pixels need no palette.
    const int entries =
        std::min<int>(static_cast<int>(palette.size() / 4), bitCount <= 8 ? 1 << bitCount : 0);
    // With entry 0 black (sum 0) and entry 1 white (sum 765) the bits are inverted. With fewer
    // than two entries, or two equally bright ones, they stay as they are.
    if (bitCount == 1) {
        // Ours keep a set bit black; a bitmap whose entry 0 is the dark one
        // keeps it white.
        if (entries >= 2 && brightness(&palette[0]) < brightness(&palette[4]))
            Invert(&image);
    } else if (bitCount == 4 || bitCount == 8) {
        // Indices become grey levels of the record's own ramp (16 levels of
        // 17 for 4 bits); entries missing from the palette read as black.
        std::uint8_t level[256] = {};
        for (int i = 0; i < entries; ++i) {
            const int grey = luminance(&palette[4 * static_cast<std::size_t>(i)]);
            // For 4 bits the grey is rounded to the nearest of 16 levels: 128 becomes 136 / 17 = 8
            // and 255 becomes 263 / 17 = 15. No level exceeds 15, so two fit in one byte below.
            level[i] = static_cast<std::uint8_t>(bitCount == 8 ? grey : (grey + 8) / 17);
        }
        for (int i = 0; i < static_cast<int>(height); ++i) {
            std::uint8_t* row = ImageGetRow(&image, i);
            if (bitCount == 8) {
                for (std::int64_t x = 0; x < width; ++x)
                    row[x] = level[row[x]];
            } else {
                // Each byte holds two pixels, the left one in the high half. Five pixels take 3
                // bytes; the unused low half of the third is mapped too, which is one reason the
                // padding is cleared only after this step.
                for (std::int64_t b = 0; b < (width + 1) / 2; ++b)
                    row[b] =
                        static_cast<std::uint8_t>((level[row[b] >> 4] << 4) | level[row[b] & 0x0F]);
            }
        }
    }
    // Whatever the bitmap held after the last pixel of a row is not taken over.
    for (int i = 0; i < static_cast<int>(height); ++i)
        ClearRowPadding(ImageGetRow(&image, i), static_cast<int>(width), bitCount,
                        static_cast<std::size_t>(stride));
    ImageMoveInto(destination, &image);
    return kImageOk;
}

ImageRecordPtr ImageFromDib(const BitmapInfoHeader& header, std::span<const RgbQuad> palette,
                            std::span<const std::uint8_t> bits)
{
    if (header.biCompression != 0)
        return nullptr;
    ImageRecordPtr record = ImageNew();
    if (record == nullptr)
        return nullptr;
    // An RgbQuad is four single bytes in the order blue, green, red, reserved, which is the order
    // luminance and brightness read.
    const std::span<const std::uint8_t> paletteBytes(
        reinterpret_cast<const std::uint8_t*>(palette.data()), palette.size() * sizeof(RgbQuad));
    if (DecodeDib(header, paletteBytes, bits, record.get()) != kImageOk)
        return nullptr;
    ImageSetXPelsPerMeter(record.get(), std::max(header.biXPelsPerMeter, 0));
    ImageSetYPelsPerMeter(record.get(), std::max(header.biYPelsPerMeter, 0));
    return record;
}

int ImageFromPackedDib(std::span<const std::uint8_t> packed, ImageRecord* destination)
{
    if (packed.size() < kBitmapInfoHeaderSize)
        return kImageUnsupported;
    const BitmapInfoHeader header = DecodeInfoHeader(packed.data());
    const int bitCount = header.biBitCount;
    // An unknown bit count has to be caught here, because DecodeDib would answer -4 where this
    // function promises -1. It also keeps the shift by bitCount below within range.
    if (typeOfBitCount(bitCount) == kImageUnsupported)
        return kImageNoMemory;
    if (header.biSize < kBitmapInfoHeaderSize || header.biSize > packed.size() ||
        header.biCompression != 0)
        return kImageUnsupported;
    // A 24-bit bitmap may still carry a colour table. Its entries are counted so that the rows are
    // found behind it, though DecodeDib does not use them.
    const std::uint64_t colours =
        header.biClrUsed != 0 ? header.biClrUsed : (bitCount == 24 ? 0 : 1u << bitCount);
    // Computed in 64 bits, so a huge biClrUsed cannot wrap round to a small offset. For 8 bits
    // with a 40-byte header and biClrUsed 0 the rows start at 40 + 1024 = 1064.
    const std::uint64_t paletteEnd = header.biSize + 4 * colours;
    if (paletteEnd > packed.size())
        return kImageUnsupported;

    ImageRecord image;
    const int status = DecodeDib(header, packed.subspan(header.biSize, paletteEnd - header.biSize),
                                 packed.subspan(paletteEnd), &image);
    if (status != kImageOk)
        return status;
    // An inch is 0.0254 metres and the 0.5 rounds: 11811 pixels per metre give 299.9994 + 0.5, cut
    // to 300 dpi. Negative values become 0.
    ImageSetXDpi(&image, static_cast<int>(std::max(header.biXPelsPerMeter, 0) * 0.0254 + 0.5));
    ImageSetYDpi(&image, static_cast<int>(std::max(header.biYPelsPerMeter, 0) * 0.0254 + 0.5));
    ImageMoveInto(destination, &image);
    return kImageOk;
}

ImageRecordPtr ImageFromGlobalDib(platform::HBLOCK block)
{
    // Holds the lock until the function returns, since `packed` points straight into the block
    // while the record is filled.
    const std::unique_ptr<const void, BlockUnlocker> bytes(platform::BlockLock(block),
                                                           BlockUnlocker{block});
    if (bytes == nullptr)
        return nullptr;
    const std::span<const std::uint8_t> packed(static_cast<const std::uint8_t*>(bytes.get()),
                                               platform::BlockSize(block));
    ImageRecordPtr record = ImageNew();
    if (record == nullptr || ImageFromPackedDib(packed, record.get()) != kImageOk)
        return nullptr;
    return record;
}
