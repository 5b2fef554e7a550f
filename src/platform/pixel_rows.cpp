#include "platform/pixel_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform
{

namespace
{

#if defined(__SSE2__)
// Blocks from this size on are written past the cache: about one core's
// share of the shared cache, so that a strip scrolled into a window stays
// there for the window system to read while a whole window's slices do
// not crowd it out.
constexpr std::size_t kStreamedBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kStoreBytes = sizeof(__m128i);

// One row, its target's aligned 16-byte words stored past the cache and
// the few bytes before and after them as usual.
void streamRow(std::uint8_t* target, const std::uint8_t* source, std::size_t bytes)
{
    const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(target) % kStoreBytes;
    const std::size_t head = std::min(bytes, misaligned == 0 ? 0 : kStoreBytes - misaligned);
    std::memcpy(target, source, head);
    std::size_t done = head;
    for (; done + kStoreBytes <= bytes; done += kStoreBytes) {
        const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + done));
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + done), word);
    }
    std::memcpy(target + done, source + done, bytes - done);
}
#endif

} // namespace

void CopyPixelRows(std::uint8_t* target, std::ptrdiff_t targetStride, const std::uint8_t* source,
                   std::ptrdiff_t sourceStride, std::size_t rowBytes, int rows)
{
    if (rows <= 0 || rowBytes == 0)
        return;
#if defined(__SSE2__)
    if (rowBytes * static_cast<std::size_t>(rows) >= kStreamedBlockBytes) {
        for (int row = 0; row < rows; ++row)
            streamRow(target + row * targetStride, source + row * sourceStride, rowBytes);
        // The stores past the cache are ordered before whatever follows,
        // the window system's reading of the pixels among them.
        _mm_sfence();
        return;
    }
#endif
    for (int row = 0; row < rows; ++row)
        std::memcpy(target + row * targetStride, source + row * sourceStride, rowBytes);
}

} // namespace platform
