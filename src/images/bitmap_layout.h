#pragma once
// The device-independent bitmap layout that every page image is kept in, and
// the BMP file header in front of it on disk.
//
// Info header (BitmapInfoHeader), 40 bytes, little-endian on disk:
//
//   offset size field            meaning
//   0      4    biSize           40 for images we make; files may carry larger
//                                headers whose first 40 bytes have this layout
//   4      4    biWidth          pixels per row
//   8      4    biHeight         rows; positive = bottom row first (ours always
//                                are), negative = top row first (files only)
//   12     2    biPlanes         1
//   14     2    biBitCount       1, 4, 8 or 24 for page images
//   16     4    biCompression    0 = rows stored as they are
//   20     4    biSizeImage      stride x height
//   24     4    biXPelsPerMeter  horizontal resolution
//   28     4    biYPelsPerMeter  vertical resolution
//   32     4    biClrUsed        palette entries (0 = 2 to the bit count)
//   36     4    biClrImportant   palette entries that matter
//
// Palette entry (RgbQuad), 4 bytes: blue, green, red, reserved.
//
// BMP file header, 14 bytes, little-endian, read and written field by field:
//
//   offset size field
//   0      2    "BM"
//   2      4    file size in bytes
//   6      4    two reserved 16-bit words, 0
//   10     4    offset of the pixel rows from the start of the file
//
// A row holds ((width x bit count + 31) / 32) x 4 bytes: pixels are packed
// from the most significant bit and every row is padded to 4 bytes.

#include <cstddef>
#include <cstdint>

struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(offsetof(BitmapInfoHeader, biBitCount) == 14);
static_assert(offsetof(BitmapInfoHeader, biXPelsPerMeter) == 24);
static_assert(offsetof(BitmapInfoHeader, biClrImportant) == 36);

struct RgbQuad {
    std::uint8_t rgbBlue;
    std::uint8_t rgbGreen;
    std::uint8_t rgbRed;
    std::uint8_t rgbReserved;
};
static_assert(sizeof(RgbQuad) == 4);

inline constexpr int kBitmapInfoHeaderSize = 40;
inline constexpr int kBmpFileHeaderSize = 14;

// Bytes per row of `width` pixels of `bitCount` bits, padded to 4 bytes, in
// 64 bits so that no page size can overflow it.
inline constexpr std::int64_t DibStride(std::int64_t width, int bitCount)
{
    return ((width * bitCount + 31) / 32) * 4;
}

// Little-endian field access for headers read from or written to files.
inline std::uint16_t ReadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void WriteLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The info header decoded from its 40 file bytes, and encoded back.
inline BitmapInfoHeader DecodeInfoHeader(const std::uint8_t* p)
{
    BitmapInfoHeader h;
    h.biSize = ReadLe32(p);
    h.biWidth = static_cast<std::int32_t>(ReadLe32(p + 4));
    h.biHeight = static_cast<std::int32_t>(ReadLe32(p + 8));
    h.biPlanes = ReadLe16(p + 12);
    h.biBitCount = ReadLe16(p + 14);
    h.biCompression = ReadLe32(p + 16);
    h.biSizeImage = ReadLe32(p + 20);
    h.biXPelsPerMeter = static_cast<std::int32_t>(ReadLe32(p + 24));
    h.biYPelsPerMeter = static_cast<std::int32_t>(ReadLe32(p + 28));
    h.biClrUsed = ReadLe32(p + 32);
    h.biClrImportant = ReadLe32(p + 36);
    return h;
}
inline void EncodeInfoHeader(const BitmapInfoHeader& h, std::uint8_t* p)
{
    WriteLe32(p, h.biSize);
    WriteLe32(p + 4, static_cast<std::uint32_t>(h.biWidth));
    WriteLe32(p + 8, static_cast<std::uint32_t>(h.biHeight));
    WriteLe16(p + 12, h.biPlanes);
    WriteLe16(p + 14, h.biBitCount);
    WriteLe32(p + 16, h.biCompression);
    WriteLe32(p + 20, h.biSizeImage);
    WriteLe32(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    WriteLe32(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    WriteLe32(p + 32, h.biClrUsed);
    WriteLe32(p + 36, h.biClrImportant);
}
