#include "recognition/pages/runs/run_set.h"

#include <cstring>
#include <limits>

bool CRunSet::Allocate(std::size_t bytes)
{
    Free();
    m_pWords = ImageAllocBlock<std::int16_t>((bytes + 1) / 2, true);
    if (m_pWords == nullptr)
        return false;
    m_nCapacity = bytes;
    return true;
}

bool CRunSet::Grow(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::size_t>::max() - m_nCapacity - 1)
        return false;
    m_Offsets.clear();
    m_PairIndex.Clear();
    const std::size_t grown = m_nCapacity + bytes;
    void* block = ImageReallocBytes(m_pWords.get(), grown + 1);
    if (block == nullptr)
        return false;
    (void)m_pWords.release(); // the block now lives at `block`
    m_pWords.reset(static_cast<std::int16_t*>(block));
    std::memset(static_cast<std::uint8_t*>(block) + m_nCapacity, 0, grown + 1 - m_nCapacity);
    m_nCapacity = grown;
    return true;
}

void CRunSet::Free()
{
    m_Offsets = {};
    m_PairIndex = {};
    m_pWords.reset();
    m_nCapacity = 0;
    m_nUsed = 0;
}

bool CRunSet::CopyFrom(const CRunSet& other)
{
    const std::size_t bytes = static_cast<std::size_t>(other.m_nUsed) * sizeof(std::int16_t);
    if (m_pWords == nullptr || m_nCapacity < bytes) {
        if (!Allocate(other.m_nCapacity))
            return false;
    }
    if (bytes > 0)
        std::memcpy(m_pWords.get(), other.m_pWords.get(), bytes);
    m_nUsed = other.m_nUsed;
    m_Offsets = other.m_Offsets;
    m_PairIndex = other.m_PairIndex;
    return true;
}

void CRunSet::IndexRecords(int lines)
{
    m_Offsets.clear();
    m_PairIndex.Clear();
    if (m_pWords == nullptr || lines <= 0)
        return;
    const std::int16_t* base = m_pWords.get();
    m_Offsets.resize(static_cast<std::size_t>(lines));
    for (std::size_t line = 0; line < m_Offsets.size(); ++line)
        m_Offsets[line] = (line & 15) == 0 ? reinterpret_cast<const std::int32_t*>(base)[line >> 4]
                                           : m_Offsets[line - 1] + base[m_Offsets[line - 1]];
    m_PairIndex.Build(base, m_Offsets);
}
