#include "recognition/pages/runs/run_pair_index.h"

#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

void CRunPairIndex::Build(const std::int16_t* base, std::span<const std::int32_t> offsets)
{
    Clear();
    if (base == nullptr || offsets.empty())
        return;
    // Every line ends at the set's full length, its last boundary.
    const std::int16_t* first = base + offsets.front();
    const int length = RunBoundaries(first)[2 * RunPairs(first) - 1];
    if (length <= 0)
        return;
    // Steps 0 .. the first at or past the length.
    m_nStride = ((length - 1) >> kPairIndexShift) + 2;
    m_nLines = static_cast<int>(offsets.size());
    m_Entries.resize(static_cast<std::size_t>(m_nLines) * static_cast<std::size_t>(m_nStride));
    std::uint16_t* entries = m_Entries.data();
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
        std::fill(entry, entries + m_nStride, static_cast<std::uint16_t>(pairs));
        entries += m_nStride;
    }
}

void CRunPairIndex::Clear()
{
    m_Entries.clear();
    m_nStride = 0;
    m_nLines = 0;
}
