#pragma once
// The data bytes of system exclusive and meta events: up to four bytes inline
// in the event, more in a heap block that the event owns.

#include <cstdint>
#include <memory>

class CMidiEventData
{
public:
    static constexpr std::uint32_t kInlineBytes = 4;

    CMidiEventData() = default;
    // A copy owns a heap block of its own; std::bad_alloc when that cannot
    // be had.
    CMidiEventData(const CMidiEventData& other);
    // The same; on std::bad_alloc this data is left as it was.
    CMidiEventData& operator=(const CMidiEventData& other);
    // A move takes the heap block over and leaves `other` empty.
    CMidiEventData(CMidiEventData&& other) noexcept;
    CMidiEventData& operator=(CMidiEventData&& other) noexcept;
    ~CMidiEventData() = default;

    std::uint32_t Length() const { return m_dwLength; }
    bool HasHeap() const { return m_pHeap != nullptr; }
    std::uint8_t* Heap() const { return m_pHeap.get(); }
    // The heap data, else the inline bytes; null when the length is 0.
    const std::uint8_t* Block() const;
    // The byte at `index`, 0 beyond the length.
    std::uint8_t At(std::uint32_t index) const;

    // Sets the length and allocates a heap block of it. On failure the data
    // is emptied (length 0), so that no reader takes the inline bytes for a
    // longer block.
    bool AllocateHeap(std::uint32_t length);
    // Room for `length` bytes: inline for 4 or fewer, else a heap block.
    // Null when the heap block cannot be had (the data is then empty).
    std::uint8_t* Prepare(std::uint32_t length);
    // Copies `length` bytes in; false (and empty) when memory runs out.
    bool Assign(const std::uint8_t* bytes, std::uint32_t length);
    // Shortens the data, moving it inline when it falls to 4 bytes or fewer.
    void Truncate(std::uint32_t length);
    // Frees the heap block and sets the length to 0.
    void Free();

private:
    std::unique_ptr<std::uint8_t[]> m_pHeap;
    std::uint32_t m_dwLength = 0;
    std::uint8_t m_abInline[kInlineBytes] = {};
};
