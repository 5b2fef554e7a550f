#pragma once
// A data chunk: a fixed part whose length depends only on the chunk id and
// the width of string offsets, then the tags in the order they were added.
// The fixed part is followed directly by the first tag, even when its length
// is odd; the chunk's one pad byte comes after the last tag.

#include "niff/niff_bytes.h"
#include "niff/niff_chunk.h"
#include "niff/niff_tag.h"
#include "niff/rational.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>

// The terms of num/den as a RATIONAL's two SHORTs: as they are when both fit,
// else reduced; nothing when even the reduced terms do not fit.
std::optional<CRational> NiffShortRational(std::uint32_t num, std::uint32_t den);

class CNiffDataChunk : public CNiffChunk
{
public:
    CNiffTag* FirstTag() const { return m_pFirstTag; }
    virtual int FixedSize() const = 0;
    virtual const std::uint8_t* FixedPart() const = 0;

    // Appends `tag`, which belongs to no chunk yet, and adds its length in
    // the file to this chunk and every list above it; tags may come at any
    // time before the form is written.
    void AddTag(CNiffTag& tag);

protected:
    CNiffDataChunk(std::uint32_t id, int fixedSize) : CNiffChunk(id, fixedSize) {}
    ~CNiffDataChunk() = default;

    void WriteData(CNiffOutput& out, const std::uint8_t* fixed, int fixedSize) const;
    // Stores a RATIONAL at `at`; when its terms do not fit two SHORTs,
    // stores nothing and reports to the form.
    bool PutRational(std::uint8_t* at, std::uint32_t num, std::uint32_t den);

private:
    CNiffTag* m_pFirstTag = nullptr;
};

// A data chunk of id `ChunkId` whose fixed part is `N` bytes; new ones are zero.
template <std::uint32_t ChunkId, int N> class CNiffFixedChunk : public CNiffDataChunk
{
public:
    static constexpr std::uint32_t kId = ChunkId;
    static constexpr int kFixedSize = N;

    int FixedSize() const override { return N; }
    const std::uint8_t* FixedPart() const override { return m_abyFixed.data(); }
    void Write(CNiffOutput& out) const override { WriteData(out, m_abyFixed.data(), N); }

protected:
    CNiffFixedChunk() : CNiffDataChunk(ChunkId, N) {}
    ~CNiffFixedChunk() = default;

    void PutByte(int offset, int value)
    {
        assert(offset >= 0 && offset < N);
        NiffPutByte(m_abyFixed.data() + offset, value);
    }
    void PutShort(int offset, int value)
    {
        assert(offset >= 0 && offset + 2 <= N);
        NiffPutShort(m_abyFixed.data() + offset, value);
    }
    void PutOffset(int offset, int width, std::int32_t value)
    {
        assert(offset >= 0 && offset + width <= N);
        NiffPutOffset(m_abyFixed.data() + offset, width, value);
    }
    bool PutRationalAt(int offset, std::uint32_t num, std::uint32_t den)
    {
        assert(offset >= 0 && offset + 4 <= N);
        return PutRational(m_abyFixed.data() + offset, num, den);
    }
    std::uint8_t* Fixed() { return m_abyFixed.data(); }

private:
    std::array<std::uint8_t, N> m_abyFixed{};
};
