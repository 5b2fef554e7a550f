#pragma once
// Reading a NIFF file held in memory: chunks, lists and tags found by their
// offsets in the image. Every read is bounded by the chunk it belongs to
// and by the image; bytes a damaged file does not have read as 0, and every
// step forward moves at least a header's length, so no size can turn a walk
// back on itself or out of the image.

#include <cstdint>
#include <string>

// One chunk: where its id starts and where the bytes it may read end (its
// own end, cut at its parent's end).
struct NiffChunk {
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    std::uint64_t nAt = kNone;
    std::uint64_t nEnd = 0;

    bool IsNone() const { return nAt == kNone; }
    bool operator==(const NiffChunk&) const = default;
};

// One tag of a data chunk: where its id byte is, and the end of its chunk.
struct NiffTag {
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    std::uint64_t nAt = kNone;
    std::uint64_t nEnd = 0;

    bool IsNone() const { return nAt == kNone; }
};

// The bytes of a loaded file and the walks over them. Holds no copy.
class CNiffImage
{
public:
    CNiffImage() = default;
    CNiffImage(const std::uint8_t* bytes, std::uint64_t size) : m_pBytes(bytes), m_nSize(size) {}

    std::uint64_t Size() const { return m_nSize; }

    // Bounded big-endian reads: a byte at or past `end` (or the image's end)
    // reads as 0.
    std::uint8_t Byte(std::uint64_t at, std::uint64_t end) const;
    std::int16_t Short(std::uint64_t at, std::uint64_t end) const;
    std::uint32_t Long(std::uint64_t at, std::uint64_t end) const;

    // The chunk at `at` inside a parent ending at `parentEnd`; none when it
    // does not start before that end.
    NiffChunk ChunkAt(std::uint64_t at, std::uint64_t parentEnd) const;
    // The whole form: the chunk at 0 reaching to the image's end.
    NiffChunk Form() const { return ChunkAt(0, m_nSize); }

    std::uint32_t Id(NiffChunk chunk) const;
    std::uint32_t Size(NiffChunk chunk) const;
    // Where the chunk's data start (after id and size).
    static std::uint64_t DataAt(NiffChunk chunk) { return chunk.nAt + 8; }
    // The data's length as far as they lie inside the parent and the image.
    std::uint64_t DataLength(NiffChunk chunk) const;
    bool IsList(NiffChunk chunk) const;
    // The list type of a LIST or the form type of the form; 0 otherwise.
    std::uint32_t ListType(NiffChunk chunk) const;
    // A data byte, short or long of the chunk (0 past its end).
    std::uint8_t DataByte(NiffChunk chunk, std::uint64_t offset) const;
    std::int16_t DataShort(NiffChunk chunk, std::uint64_t offset) const;
    std::uint32_t DataLong(NiffChunk chunk, std::uint64_t offset) const;

    // The chunk after `chunk` at the same level, inside `parentEnd`.
    NiffChunk Following(NiffChunk chunk, std::uint64_t parentEnd) const;
    // The first child of a LIST (child none) or the one after `child`; none
    // at the list's end or when `list` is no list.
    NiffChunk NextChild(NiffChunk list, NiffChunk child) const;

    // Tags of a data chunk whose fixed part is `fixedSize` bytes (negative:
    // the chunk has no readable tags).
    NiffTag FirstTag(NiffChunk chunk, std::int32_t fixedSize) const;
    NiffTag NextTag(NiffTag tag) const;
    std::uint8_t TagId(NiffTag tag) const;
    std::uint8_t TagSize(NiffTag tag) const;
    std::uint8_t TagByte(NiffTag tag, std::uint64_t offset) const;
    std::int16_t TagShort(NiffTag tag, std::uint64_t offset) const;
    std::uint32_t TagLong(NiffTag tag, std::uint64_t offset) const;

    // The NUL-ended text from `at`, ending at `end` when it holds no NUL.
    std::string Text(std::uint64_t at, std::uint64_t end) const;

private:
    const std::uint8_t* m_pBytes = nullptr;
    std::uint64_t m_nSize = 0;
};
