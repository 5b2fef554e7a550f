#pragma once
// Built-in data blocks by numeric id: the defaults of the byte-block settings
// and other fixed byte data the program carries.
//
// The blocks are compiled in from resources/rcdata/*.tsv (one block a line,
// "id<TAB>hex bytes").

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform
{

// A view of one built-in block. It owns nothing: the bytes stay in the
// program and need no freeing.
class CResourceBlob
{
public:
    CResourceBlob() = default;
    // Loads block `id`; see Load.
    explicit CResourceBlob(int id, void* buffer = nullptr, std::size_t length = 0);

    // Finds block `id` and returns its size in bytes (0 when there is none).
    // With a buffer, first clears `length` bytes of it and then copies
    // min(length, size) bytes of the block into it.
    std::size_t Load(int id, void* buffer = nullptr, std::size_t length = 0);

    // Forgets the block.
    void Release();

    const std::uint8_t* Data() const { return m_pData; }
    std::size_t Size() const { return m_nSize; }
    std::span<const std::uint8_t> Bytes() const { return {m_pData, m_nSize}; }
    int Id() const { return m_nId; }

private:
    int m_nId = 0;
    const std::uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
};

} // namespace platform
