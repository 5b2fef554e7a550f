// Encoding the rows of the page into RowRuns.

#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/runs/run_encoding.h"

#include <bit>
#include <cstring>

namespace
{

// Appends a boundary at every change of colour among the 64 pixels `black`
// (1 = black) that start at x0, `previous` being the colour of the pixel
// before them; returns the new boundary count.
inline int AppendRowChanges(std::int16_t* boundaries, int count, std::uint64_t black,
                            std::uint64_t previous, int x0)
{
    std::uint64_t changes = black ^ ((black >> 1) | (previous << 63));
    while (changes != 0) {
        const int i = std::countl_zero(changes);
        boundaries[count++] = static_cast<std::int16_t>(x0 + i);
        changes ^= std::uint64_t{1} << (63 - i);
    }
    return count;
}

} // namespace

std::int64_t BuildRowRuns(const PageDescriptor& descriptor, const std::uint8_t* bits, CRunSet& runs)
{
    runs.IndexRecords(0);
    if (!CheckRunPageSize(descriptor))
        return 0;
    const int height = descriptor.m_nHeight;
    const int rowBytes = descriptor.m_nBytesPerRow;
    const int length = rowBytes * 8;
    // Black is a clear bit when a set bit is white, a set bit otherwise.
    const std::uint64_t flip = descriptor.m_nWhiteIsOne != 0 ? ~std::uint64_t{0} : 0;
    std::int64_t used = 2 * ((height >> 4) + 2);
    int previousLength = 0;
    for (int y = 0; y < height; ++y) {
        if (!EnsureRunSpace(runs, used, kRowRunsFreeWords, 0, kRowRunsGrowBytes))
            return 0;
        std::int16_t* base = runs.Base();
        if ((y & 15) == 0)
            reinterpret_cast<std::int32_t*>(base)[y >> 4] = static_cast<std::int32_t>(used);
        std::int16_t* record = base + used;
        std::int16_t* boundaries = record + 8;
        const std::uint8_t* row = bits + static_cast<std::int64_t>(height - 1 - y) * rowBytes;
        int count = 0;
        std::uint64_t previous = 0; // a row starts white
        int x = 0;
        for (; x + 64 <= length; x += 64) {
            // Whole stretches of one colour hold no change and cost one test.
            const std::uint64_t black = LoadPixels64(row + x / 8) ^ flip;
            count = AppendRowChanges(boundaries, count, black, previous, x);
            previous = black & 1;
        }
        if (x < length) {
            // The last 32 pixels of a row, the unused half repeating the
            // last pixel so that it holds no change.
            std::uint32_t tail;
            std::memcpy(&tail, row + x / 8, 4);
            std::uint64_t black = static_cast<std::uint64_t>(__builtin_bswap32(tail)) << 32;
            black ^= flip & 0xFFFFFFFF00000000ull;
            if ((black >> 32) & 1)
                black |= 0xFFFFFFFFull;
            count = AppendRowChanges(boundaries, count, black, previous, x);
            previous = black & 1;
        }
        boundaries[count++] = static_cast<std::int16_t>(length);
        if (previous == 0)
            boundaries[count++] = static_cast<std::int16_t>(length);
        previousLength = CloseRunRecord(record, count, previousLength);
        used += previousLength;
    }
    runs.SetUsed(used);
    runs.IndexRecords(height);
    return used;
}
