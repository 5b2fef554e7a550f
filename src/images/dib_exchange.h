#pragma once
// Page images from device-independent bitmaps held elsewhere: the clipboard,
// a scanner's native transfer, a BMP file.
//
// Every size in the bitmap is checked against the bytes given before any is
// copied. Rows may come bottom-up (positive height) or top-down (negative
// height). A 1-bit image whose palette entry 0 is darker than entry 1 is
// inverted, so that a set bit is black; the pixels of 4- and 8-bit images are
// mapped through their palette to grey levels, so that a page reads as it
// looks whatever order its palette has. Whatever the bitmap holds after the
// last pixel of a row is cleared.

#include "images/image_record.h"
#include "platform/memory_block.h"

#include <cstdint>
#include <span>

// A new record of the bitmap whose header is `header` (its resolution taken
// as it stands), whose palette is `palette` and whose rows are `bits`. Null
// for a bit count other than 1, 4, 8 or 24, a compressed bitmap, a size
// outside 1..kImageMaxSide, too few bytes of rows, or no memory.
ImageRecordPtr ImageFromDib(const BitmapInfoHeader& header, std::span<const RgbQuad> palette,
                            std::span<const std::uint8_t> bits);

// Fills `destination` from a packed bitmap (header, colour table and rows in
// one block); resolutions become whole dpi. 0, -1 for a bit count other than
// 1, 4, 8 or 24 or no memory, -4 for a compressed or damaged bitmap.
int ImageFromPackedDib(std::span<const std::uint8_t> packed, ImageRecord* destination);

// A new record of the packed bitmap in a memory block, or null.
ImageRecordPtr ImageFromGlobalDib(platform::HBLOCK block);
