/*
 * Stores an event's bytes either in a small inline array or in one heap block, and hides that
 * choice behind Block and At. A non-null m_pHeap decides which one is live, whatever the length.
 * Prepare, AllocateHeap and Truncate make the choice, and the first two drop the old bytes before
 * they make room.
 */
#include "midi/sequence/event_data.h"

#include "midi/sequence/midi_object.h"

#include <cstring>
#include <new>
#include <utility>

CMidiEventData::CMidiEventData(const CMidiEventData& other) : m_dwLength(other.m_dwLength)
{
    std::memcpy(m_abInline, other.m_abInline, sizeof m_abInline);
    if (other.m_pHeap == nullptr || m_dwLength == 0)
        return;
    // A heap block is copied to a heap block even when it would fit inline.
    m_pHeap = AllocMidiData(m_dwLength);
    if (m_pHeap == nullptr)
        throw std::bad_alloc();
    std::memcpy(m_pHeap.get(), other.m_pHeap.get(), m_dwLength);
}

CMidiEventData& CMidiEventData::operator=(const CMidiEventData& other)
{
    // The copy is made before anything here changes.
    return *this = CMidiEventData(other);
}

CMidiEventData::CMidiEventData(CMidiEventData&& other) noexcept
    : m_pHeap(std::move(other.m_pHeap)), m_dwLength(std::exchange(other.m_dwLength, 0))
{
    std::memcpy(m_abInline, other.m_abInline, sizeof m_abInline);
}

CMidiEventData& CMidiEventData::operator=(CMidiEventData&& other) noexcept
{
    m_dwLength = std::exchange(other.m_dwLength, 0);
    m_pHeap = std::move(other.m_pHeap);
    std::memcpy(m_abInline, other.m_abInline, sizeof m_abInline);
    return *this;
}

const std::uint8_t* CMidiEventData::Block() const
{
    if (m_pHeap != nullptr)
        return m_pHeap.get();
    return m_dwLength != 0 ? m_abInline : nullptr;
}

std::uint8_t CMidiEventData::At(std::uint32_t index) const
{
    const std::uint8_t* block = Block();
    return block != nullptr && index < m_dwLength ? block[index] : 0;
}

bool CMidiEventData::AllocateHeap(std::uint32_t length)
{
    Free();
    m_pHeap = AllocMidiData(length);
    if (m_pHeap == nullptr)
        return false;
    m_dwLength = length;
    return true;
}

std::uint8_t* CMidiEventData::Prepare(std::uint32_t length)
{
    Free();
    // Null is kept for failure: even length 0 returns the inline array.
    if (length <= kInlineBytes) {
        std::memset(m_abInline, 0, sizeof m_abInline);
        m_dwLength = length;
        return m_abInline;
    }
    return AllocateHeap(length) ? m_pHeap.get() : nullptr;
}

bool CMidiEventData::Assign(const std::uint8_t* bytes, std::uint32_t length)
{
    // Prepare frees the old data first, so `bytes` must not point into this object's own block.
    std::uint8_t* room = Prepare(length);
    if (room == nullptr)
        return false;
    if (length != 0)
        std::memcpy(room, bytes, length);
    return true;
}

void CMidiEventData::Truncate(std::uint32_t length)
{
    if (length >= m_dwLength)
        return;
    if (m_pHeap != nullptr && length <= kInlineBytes) {
        // Copied before the reset, which frees the source; a longer rest stays in its heap block.
        std::memcpy(m_abInline, m_pHeap.get(), length);
        m_pHeap.reset();
    }
    m_dwLength = length;
}

void CMidiEventData::Free()
{
    // The inline bytes stay behind, but length 0 makes Block return null.
    m_pHeap.reset();
    m_dwLength = 0;
}
