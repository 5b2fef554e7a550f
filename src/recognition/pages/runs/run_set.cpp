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
    m_pWords.reset();
    m_nCapacity = 0;
    m_nUsed = 0;
}
