#include "recognition/pages/runs/run_pair_index.h"

#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

void IndexPairs(const std::int16_t* base, std::span<const std::int32_t> offsets, int stride,
                std::uint16_t* entries)
{
    for (const std::int32_t offset : offsets) {
        const std::int16_t* record = base + offset;
        const std::int16_t* b = RunBoundaries(record);
        const int pairs = RunPairs(record);
        // Pair k is the first ending after the pixels of the steps from the
        // one after pair k - 1's end up to the last step before its own end.
        std::uint16_t* entry = entries;
        for (int k = 0; k < pairs; ++k) {
            std::uint16_t* upTo = entries + ((b[2 * k + 1] - 1) >> kPairIndexShift) + 1;
            if (upTo > entry)
                entry = std::fill_n(entry, upTo - entry, static_cast<std::uint16_t>(k));
        }
        std::fill(entry, entries + stride, static_cast<std::uint16_t>(pairs));
        entries += stride;
    }
}
