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
    m_Offsets.clear();
    m_pWords.reset();
    m_nCapacity = 0;
    m_nUsed = 0;
}

void CRunSet::IndexRecords(int lines)
{
    m_Offsets.clear();
    if (m_pWords == nullptr || lines <= 0)
        return;
    const std::int16_t* base = m_pWords.get();
    m_Offsets.resize(static_cast<std::size_t>(lines));
    for (std::size_t line = 0; line < m_Offsets.size(); ++line)
        m_Offsets[line] = (line & 15) == 0 ? reinterpret_cast<const std::int32_t*>(base)[line >> 4]
                                           : m_Offsets[line - 1] + base[m_Offsets[line - 1]];
}
