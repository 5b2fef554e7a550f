/*
 * Owns the word buffer of a run set and the two lookup aids made from it: the record offsets, held
 * in a vector, and the pair entries, stored in the buffer just behind the used words. A build
 * allocates or grows the buffer, sets the used count and only then calls IndexRecords, which
 * places the entries by that count. Growing or freeing drops both aids, so indexing has to come
 * last.
 */
#include "recognition/pages/runs/run_set.h"

#include "recognition/pages/runs/run_lookup.h"
#include "recognition/pages/runs/run_pair_index.h"

#include <cstring>
#include <limits>

bool CRunSet::Allocate(std::size_t bytes)
{
    Free();
    // Rounds up to whole words: 7 bytes take 4 words.
    m_pWords = ImageAllocBlock<std::int16_t>((bytes + 1) / 2, true);
    if (m_pWords == nullptr)
        return false;
    m_nCapacity = bytes;
    return true;
}

bool CRunSet::Grow(std::size_t bytes)
{
    // Keeps both the sum and the extra byte requested below from wrapping around.
    if (bytes > std::numeric_limits<std::size_t>::max() - m_nCapacity - 1)
        return false;
    m_Offsets.clear();
    m_nPairStride = 0;
    const std::size_t grown = m_nCapacity + bytes;
    void* block = ImageReallocBytes(m_pWords.get(), grown + 1);
    if (block == nullptr)
        return false;
    (void)m_pWords.release(); // the block now lives at `block`
    // Must follow the release: resetting while still holding the old pointer would free a block
    // that the reallocation already took over.
    m_pWords.reset(static_cast<std::int16_t*>(block));
    std::memset(static_cast<std::uint8_t*>(block) + m_nCapacity, 0, grown + 1 - m_nCapacity);
    m_nCapacity = grown;
    return true;
}

void CRunSet::Free()
{
    m_Offsets = {};
    m_nPairStride = 0;
    m_pWords.reset();
    m_nCapacity = 0;
    m_nUsed = 0;
}

bool CRunSet::CopyFrom(const CRunSet& other)
{
    // Includes the pair entries, which lie beyond the used count.
    const std::size_t bytes =
        static_cast<std::size_t>(other.m_nUsed + other.PairWords()) * sizeof(std::int16_t);
    if (m_pWords == nullptr || m_nCapacity < bytes) {
        if (!Allocate(other.m_nCapacity))
            return false;
    }
    if (bytes > 0)
        std::memcpy(m_pWords.get(), other.m_pWords.get(), bytes);
    m_nUsed = other.m_nUsed;
    m_Offsets = other.m_Offsets;
    m_nPairStride = other.m_nPairStride;
    return true;
}

void CRunSet::IndexRecords(int lines)
{
    m_Offsets.clear();
    m_nPairStride = 0;
    if (m_pWords == nullptr || lines <= 0)
        return;
    // Room for the pair index behind the records, made before the offsets
    // are noted (growing forgets them); without it the set is read without.
    const std::int16_t* first = m_pWords.get() + StripRecordOffset(m_pWords.get(), 0);
    // The last boundary is the full line length, equal for every line, so one record gives the
    // stride: 2480 pixels give 38 + 2 = 40 entries.
    const int stride = PairIndexStride(RunBoundaries(first)[2 * RunPairs(first) - 1]);
    const std::size_t need =
        (static_cast<std::size_t>(m_nUsed) + static_cast<std::size_t>(lines) * static_cast<std::size_t>(stride)) *
        sizeof(std::int16_t);
    const bool room = need <= m_nCapacity || Grow(need - m_nCapacity);
    // Read again because growing may have moved the block.
    const std::int16_t* base = m_pWords.get();
    m_Offsets.resize(static_cast<std::size_t>(lines));
    // Every 16th line restarts from the strip index; the others add the previous record's length
    // word to its offset.
    for (std::size_t line = 0; line < m_Offsets.size(); ++line)
        m_Offsets[line] = (line & 15) == 0 ? StripRecordOffset(base, static_cast<int>(line))
                                           : m_Offsets[line - 1] + base[m_Offsets[line - 1]];
    if (!room)
        return;
    IndexPairs(base, m_Offsets, stride, reinterpret_cast<std::uint16_t*>(m_pWords.get() + m_nUsed));
    // Set last, since a stride above zero is what makes PairEntries hand out pointers.
    m_nPairStride = stride;
}
