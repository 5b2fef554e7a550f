#pragma once
// The base of every object in a NIFF chunk tree.
//
// A chunk's size is always exact: whatever grows a chunk (a member, a tag, a
// string, a text) adds the change to the chunk and to every list above it at
// once, pad bytes included, so the tree is written in one pass with no size
// patched afterwards. The sizes are those of the file:
//
//   data chunk   fixed part + the file length of each tag
//   list         4 + over its members (8 + member size + 1 when that is odd)
//   string table the total of (length + 1) over its strings
//   text chunk   text length + 1
//
// Chunks do not own each other: a form's arena holds every object it made
// (niff_arena.h), and lists and chunks link their members and tags.

#include <cstdint>

class CNiffListChunk;
class CNiffOutput;

// Why a tree is not what its builder asked for; the form keeps the first.
enum class NiffError {
    None,
    OutOfMemory,
    NoList,               // a chunk was asked for with no list to go to
    TextOffsetPast2Bytes, // a string would start past what a 2-byte offset holds
    ValueTooLarge,        // a RATIONAL's terms do not fit two SHORTs
};

class CNiffChunk
{
public:
    CNiffChunk(const CNiffChunk&) = delete;
    CNiffChunk& operator=(const CNiffChunk&) = delete;

    // The id as the number whose bytes, high first, are its letters.
    std::uint32_t Id() const { return m_dwId; }
    // The data size as the file gives it (the pad byte is not counted).
    std::int32_t Size() const { return m_nSize; }
    CNiffListChunk* Parent() const { return m_pParent; }
    // The member after this one in its list, or null.
    CNiffChunk* Next() const { return m_pNext; }

    // Adds `delta` to this chunk's size and to each ancestor's in turn.
    void AddToSize(std::int32_t delta);
    void SubtractFromSize(std::int32_t delta);

    // Writes the chunk with everything under it: id, size, data, pad byte.
    virtual void Write(CNiffOutput& out) const = 0;

    // Tells the form at the root of this chunk's tree that the tree is not
    // what its builder asked for (memory ran out, a value did not fit), so
    // that the form refuses to be written.
    void ReportError(NiffError error);

protected:
    CNiffChunk(std::uint32_t id, std::int32_t size) : m_dwId(id), m_nSize(size) {}
    // Chunks are destroyed as what they are, by their arena or their owner.
    ~CNiffChunk() = default;

    void WriteHeader(CNiffOutput& out) const;
    // The root of a tree takes the reports of ReportError.
    virtual void OnError(NiffError) {}

private:
    friend class CNiffListChunk;

    std::uint32_t m_dwId;
    std::int32_t m_nSize;
    CNiffListChunk* m_pParent = nullptr;
    CNiffChunk* m_pNext = nullptr;
};
