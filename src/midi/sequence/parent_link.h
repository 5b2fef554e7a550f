#pragma once
// CParentLink: the event an event hangs from, and a 16-bit handle that the
// event's own class keeps beside it (a note's partner), in one 64-bit word.
//
// A file's notes are most of a large song, a million of them: a note with a
// pointer of its own to its partner took the next 8 bytes of each. The
// pointer to the parent needs only the low 48 bits of the word, since user
// space on the 64-bit systems the program runs on lies below 2^47 unless a
// mapping asks for more, and the song never does; the top 16 bits hold the
// handle.

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

class CMidiEvent;

class CParentLink
{
public:
    CMidiEvent* GetParent() const { return reinterpret_cast<CMidiEvent*>(m_nWord & kPointerBits); }
    // Keeps the handle. Throws std::logic_error for a pointer that does not
    // fit the word's 48 bits.
    void SetParent(CMidiEvent* parent)
    {
        const auto bits = reinterpret_cast<std::uintptr_t>(parent);
        if ((bits & ~kPointerBits) != 0)
            throw std::logic_error("an event lies outside the 48-bit address space");
        m_nWord = (m_nWord & ~kPointerBits) | bits;
    }
    std::uint16_t GetHandle() const { return static_cast<std::uint16_t>(m_nWord >> kHandleShift); }
    // A store of the handle's own two bytes, not a read of the word and a
    // write: the reader pairs a note with a partner read a while before,
    // whose memory may have left the cache.
    void SetHandle(std::uint16_t handle)
    {
        std::memcpy(reinterpret_cast<unsigned char*>(&m_nWord) + kHandleShift / 8, &handle,
                    sizeof handle);
    }

private:
    static_assert(sizeof(std::uintptr_t) == 8, "the word holds a 48-bit pointer and a handle");
    static_assert(std::endian::native == std::endian::little,
                  "the handle is the word's last two bytes");
    static constexpr int kHandleShift = 48;
    static constexpr std::uintptr_t kPointerBits = (std::uintptr_t{1} << kHandleShift) - 1;

    std::uintptr_t m_nWord = 0;
};
