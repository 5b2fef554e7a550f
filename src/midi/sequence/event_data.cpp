#include "midi/sequence/event_data.h"

#include "midi/sequence/midi_object.h"

#include <cstring>

const std::uint8_t* CMidiEventData::Block() const
{
    if (m_pHeap != nullptr)
        return m_pHeap;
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
    if (length <= kInlineBytes) {
        std::memset(m_abInline, 0, sizeof m_abInline);
        m_dwLength = length;
        return m_abInline;
    }
    return AllocateHeap(length) ? m_pHeap : nullptr;
}

bool CMidiEventData::Assign(const std::uint8_t* bytes, std::uint32_t length)
{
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
        std::memcpy(m_abInline, m_pHeap, length);
        FreeMidiData(m_pHeap);
        m_pHeap = nullptr;
    }
    m_dwLength = length;
}

void CMidiEventData::Free()
{
    FreeMidiData(m_pHeap);
    m_pHeap = nullptr;
    m_dwLength = 0;
}

bool CMidiEventData::DuplicateFrom(const CMidiEventData& other)
{
    if (other.m_pHeap != nullptr && other.m_dwLength != 0) {
        std::uint8_t* copy = AllocMidiData(other.m_dwLength);
        if (copy == nullptr)
            return false;
        std::memcpy(copy, other.m_pHeap, other.m_dwLength);
        Free();
        m_pHeap = copy;
    } else {
        Free();
    }
    std::memcpy(m_abInline, other.m_abInline, sizeof m_abInline);
    m_dwLength = other.m_dwLength;
    return true;
}

void CMidiEventData::Adopt(CMidiEventData& other)
{
    if (&other == this)
        return;
    Free();
    m_pHeap = other.m_pHeap;
    m_dwLength = other.m_dwLength;
    std::memcpy(m_abInline, other.m_abInline, sizeof m_abInline);
    other.m_pHeap = nullptr;
    other.m_dwLength = 0;
}
