#pragma once
// Shared by the bitmap readers: a validated bitmap into a record.

#include "images/image_record.h"

#include <cstdint>
#include <span>

// Builds into `destination` the image of a bitmap whose header is `header`
// (biCompression 0 assumed checked by the caller), whose palette bytes are
// `palette` (RgbQuad entries, possibly fewer than the bit count allows) and
// whose rows start at `rows`. The resolution is left at the default.
// 0, -1 no memory, -4 for an unsupported bit count, a size outside
// 1..kImageMaxSide or rows shorter than the header needs.
int DecodeDib(const BitmapInfoHeader& header, std::span<const std::uint8_t> palette,
              std::span<const std::uint8_t> rows, ImageRecord* destination);
