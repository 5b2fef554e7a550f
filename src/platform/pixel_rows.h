#pragma once
// Blocks of pixel rows copied between images in memory. A block larger than
// the processor's cache (a slice of a window-sized drawing surface going to
// the window) is written past the cache: written through it, each line of
// the destination was first read from memory, only to be overwritten whole
// and written back, and the cache dropped it before anyone read it again.

#include <cstddef>
#include <cstdint>

namespace platform
{

// Copies `rows` rows of `rowBytes` bytes from `source` to `target`; each row
// begins `sourceStride` (`targetStride`) bytes after the one before; a
// `sourceStride` of 0 copies one row over every target row. The blocks must
// not overlap.
void CopyPixelRows(std::uint8_t* target, std::ptrdiff_t targetStride, const std::uint8_t* source,
                   std::ptrdiff_t sourceStride, std::size_t rowBytes, int rows);

} // namespace platform
