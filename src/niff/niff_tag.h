#pragma once
// The tags that follow a data chunk's fixed part.
//
//   offset  size  field
//   0       1     tag id
//   1       1     tag size: the number of data bytes
//   2       n     data, big-endian
//   2+n     0/1   pad byte 0 when n is odd
//
// One class per data size in use (0, 1, 2, 3, 4, 6 and 10 bytes) carries the
// setters that layout of that size allows; the bytes are kept in file order.

#include "niff/niff_bytes.h"

#include <array>
#include <cassert>
#include <cstdint>

class CNiffDataChunk;
class CNiffOutput;

class CNiffTag
{
public:
    // The largest tag data the file holds (the tuplet description).
    static constexpr int kMaxData = 10;
    // Data bytes kept in the tag itself; a longer tag keeps the rest after
    // it (CNiffTagOf<10>), so the common small tags take 16 bytes.
    static constexpr int kInlineData = 6;

    CNiffTag(const CNiffTag&) = delete;
    CNiffTag& operator=(const CNiffTag&) = delete;

    std::uint8_t Id() const { return m_byId; }
    std::uint8_t Size() const { return m_bySize; }
    // Data byte `index` (below Size()), in file order.
    std::uint8_t DataByte(int index) const;
    // The tag after this one on its chunk, or null.
    CNiffTag* Next() const { return m_pNext; }

    void Write(CNiffOutput& out) const;

protected:
    CNiffTag(std::uint8_t id, std::uint8_t size) : m_byId(id), m_bySize(size) {}
    ~CNiffTag() = default;

    // Stores the low `width` bytes of `value` from data byte `offset` on,
    // high byte first.
    void PutBigEndian(int offset, std::uint32_t value, int width);

private:
    friend class CNiffDataChunk;

    std::uint8_t& dataByte(int index);

    CNiffTag* m_pNext = nullptr;
    std::uint8_t m_byId;
    std::uint8_t m_bySize;
    std::array<std::uint8_t, kInlineData> m_abyData{};
};

// The tag's length in the file: 2 + size, and a pad byte when size is odd.
inline int GetTagLength(const CNiffTag& tag)
{
    return tag.Size() + 2 + (tag.Size() & 1);
}

// The data bytes of a tag past those it keeps in itself.
template <int N> struct CNiffTagTail {
};
template <> struct CNiffTagTail<10> {
    std::array<std::uint8_t, 10 - CNiffTag::kInlineData> abyBytes{};
};

template <int N> class CNiffTagOf : public CNiffTag
{
    static_assert(N >= 0 && (N <= kInlineData || N == kMaxData));

public:
    explicit CNiffTagOf(std::uint8_t id) : CNiffTag(id, N) {}

    void SetByte(int offset, int value) requires(N >= 1)
    {
        assert(offset >= 0 && offset < N);
        PutBigEndian(offset, std::uint32_t(value), 1);
    }
    void SetShort(int value) requires(N >= 2) { PutBigEndian(0, std::uint32_t(value), 2); }
    void SetShortAt(int offset, int value) requires(N >= 2)
    {
        assert(offset >= 0 && offset + 2 <= N);
        PutBigEndian(offset, std::uint32_t(value), 2);
    }
    // Two SHORTs: x and y of a placement or a control point.
    void SetShorts(int first, int second) requires(N == 4)
    {
        PutBigEndian(0, std::uint32_t(first), 2);
        PutBigEndian(2, std::uint32_t(second), 2);
    }
    void SetFourCC(std::uint32_t value) requires(N == 4) { PutBigEndian(0, value, 4); }
    // A STROFFSET of `width` bytes (2 or 4).
    void SetOffsetAt(int offset, int width, std::int32_t value) requires(N >= 4)
    {
        assert(offset >= 0 && offset + width <= N);
        PutBigEndian(offset, std::uint32_t(value), width);
    }

private:
    friend class CNiffTag;

    [[no_unique_address]] CNiffTagTail<N> m_tail;
};

// The tags that hold RATIONALs. A term that does not fit a SHORT is reduced
// first; when even that does not fit, nothing is stored and the form at the
// root of the chunk's tree is told, so that a wrong duration never reaches
// the file.

// Tag 14: a grace note's time offset within its group.
class CNiffGraceNoteTag final : public CNiffTagOf<4>
{
public:
    CNiffGraceNoteTag(std::uint8_t id, CNiffDataChunk& chunk) : CNiffTagOf<4>(id), m_pChunk(&chunk)
    {
    }
    bool SetRational(std::uint32_t num, std::uint32_t den);

private:
    CNiffDataChunk* m_pChunk;
};

// Tag 45: a tuplet's two ratios, then two codes.
class CNiffTupletTag final : public CNiffTagOf<10>
{
public:
    CNiffTupletTag(std::uint8_t id, CNiffDataChunk& chunk) : CNiffTagOf<10>(id), m_pChunk(&chunk) {}
    bool SetTuplet(std::uint32_t num1, std::uint32_t den1, std::uint32_t num2, std::uint32_t den2,
                   int code1, int code2);

private:
    CNiffDataChunk* m_pChunk;
};
