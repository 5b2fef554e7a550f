/*
 * Walks a NIFF image as nested chunks and tags, using small position-and-end handles instead of
 * copies. Multi-byte reads are put together from single bounded byte reads, so the bounds check
 * sits in one place for them. A walk starts from a list or data chunk and steps on until it gets
 * an empty handle, which the accessors answer with 0 or another empty handle.
 */
#include "niff/import/niff_image.h"

#include "niff/niff_bytes.h"

#include <algorithm>

namespace
{

// The chunk header: a four-character id and a 32-bit size.
constexpr std::uint64_t kHeaderBytes = 8;
// A LIST's or the form's type follows its header.
constexpr std::uint64_t kListHeaderBytes = 12;
// A tag's header: id byte and size byte.
constexpr std::uint64_t kTagHeaderBytes = 2;

} // namespace

std::uint8_t CNiffImage::Byte(std::uint64_t at, std::uint64_t end) const
{
    return at < std::min(end, m_nSize) ? m_pBytes[at] : 0;
}

std::int16_t CNiffImage::Short(std::uint64_t at, std::uint64_t end) const
{
    // The bytes are joined unsigned and only then turned signed: FF FE gives -2. If the end falls
    // between them, the low byte reads as 0.
    return static_cast<std::int16_t>(std::uint16_t(Byte(at, end) << 8 | Byte(at + 1, end)));
}

std::uint32_t CNiffImage::Long(std::uint64_t at, std::uint64_t end) const
{
    return std::uint32_t(Byte(at, end)) << 24 | std::uint32_t(Byte(at + 1, end)) << 16 |
           std::uint32_t(Byte(at + 2, end)) << 8 | std::uint32_t(Byte(at + 3, end));
}

NiffChunk CNiffImage::ChunkAt(std::uint64_t at, std::uint64_t parentEnd) const
{
    const std::uint64_t limit = std::min(parentEnd, m_nSize);
    if (at >= limit)
        return {};
    const std::uint64_t size = Long(at + 4, limit);
    // The end counts the header but not the pad byte: size 5 at 100 ends at 113, if the limit
    // allows.
    return {at, std::min(at + kHeaderBytes + size, limit)};
}

std::uint32_t CNiffImage::Id(NiffChunk chunk) const
{
    return chunk.IsNone() ? 0 : Long(chunk.nAt, chunk.nEnd);
}

std::uint32_t CNiffImage::Size(NiffChunk chunk) const
{
    // This is the size the file declares, which may exceed what is there; DataLength gives the
    // part that can be read.
    return chunk.IsNone() ? 0 : Long(chunk.nAt + 4, chunk.nEnd);
}

std::uint64_t CNiffImage::DataLength(NiffChunk chunk) const
{
    // A chunk cut within its header would make the unsigned subtraction below wrap to a huge
    // length.
    if (chunk.IsNone() || chunk.nEnd <= DataAt(chunk))
        return 0;
    return chunk.nEnd - DataAt(chunk);
}

bool CNiffImage::IsList(NiffChunk chunk) const
{
    const std::uint32_t id = Id(chunk);
    return id == NiffFourCC("LIST") || id == NiffFourCC("RIFX");
}

std::uint32_t CNiffImage::ListType(NiffChunk chunk) const
{
    return IsList(chunk) ? DataLong(chunk, 0) : 0;
}

std::uint8_t CNiffImage::DataByte(NiffChunk chunk, std::uint64_t offset) const
{
    return chunk.IsNone() ? 0 : Byte(DataAt(chunk) + offset, chunk.nEnd);
}

std::int16_t CNiffImage::DataShort(NiffChunk chunk, std::uint64_t offset) const
{
    return chunk.IsNone() ? 0 : Short(DataAt(chunk) + offset, chunk.nEnd);
}

std::uint32_t CNiffImage::DataLong(NiffChunk chunk, std::uint64_t offset) const
{
    return chunk.IsNone() ? 0 : Long(DataAt(chunk) + offset, chunk.nEnd);
}

NiffChunk CNiffImage::Following(NiffChunk chunk, std::uint64_t parentEnd) const
{
    if (chunk.IsNone())
        return {};
    // The size is read up to the image's end, not the chunk's, and is used undiminished, so the
    // step follows the declared size even where the chunk was cut. An odd size adds a pad byte:
    // size 5 at 100 leads to 114.
    const std::uint64_t size = Long(chunk.nAt + 4, m_nSize);
    return ChunkAt(chunk.nAt + kHeaderBytes + size + (size & 1), parentEnd);
}

NiffChunk CNiffImage::NextChild(NiffChunk list, NiffChunk child) const
{
    if (!IsList(list))
        return {};
    // The first child comes after the list's type, 12 bytes in; starting at 8 would read the type
    // as a chunk id.
    if (child.IsNone())
        return ChunkAt(list.nAt + kListHeaderBytes, list.nEnd);
    return Following(child, list.nEnd);
}

NiffTag CNiffImage::FirstTag(NiffChunk chunk, std::int32_t fixedSize) const
{
    // A negative size must be refused before the cast below, which would turn it into a huge
    // offset.
    if (chunk.IsNone() || fixedSize < 0)
        return {};
    const std::uint64_t at = DataAt(chunk) + std::uint64_t(fixedSize);
    if (at >= chunk.nEnd)
        return {};
    return {at, chunk.nEnd};
}

NiffTag CNiffImage::NextTag(NiffTag tag) const
{
    if (tag.IsNone())
        return {};
    const std::uint64_t size = TagSize(tag);
    // Tags are padded to even length like chunks: size 3 at 20 leads to 26.
    const std::uint64_t at = tag.nAt + kTagHeaderBytes + size + (size & 1);
    if (at >= tag.nEnd)
        return {};
    return {at, tag.nEnd};
}

std::uint8_t CNiffImage::TagId(NiffTag tag) const
{
    return tag.IsNone() ? 0 : Byte(tag.nAt, tag.nEnd);
}

std::uint8_t CNiffImage::TagSize(NiffTag tag) const
{
    return tag.IsNone() ? 0 : Byte(tag.nAt + 1, tag.nEnd);
}

std::uint8_t CNiffImage::TagByte(NiffTag tag, std::uint64_t offset) const
{
    // Bounding by the tag's own size keeps a wide read from running into the next tag. A TagShort
    // on a one-byte tag holding 5 therefore gives 5 << 8 = 1280.
    if (tag.IsNone() || offset >= TagSize(tag))
        return 0;
    return Byte(tag.nAt + kTagHeaderBytes + offset, tag.nEnd);
}

std::int16_t CNiffImage::TagShort(NiffTag tag, std::uint64_t offset) const
{
    return static_cast<std::int16_t>(
        std::uint16_t(TagByte(tag, offset) << 8 | TagByte(tag, offset + 1)));
}

std::uint32_t CNiffImage::TagLong(NiffTag tag, std::uint64_t offset) const
{
    return std::uint32_t(TagByte(tag, offset)) << 24 |
           std::uint32_t(TagByte(tag, offset + 1)) << 16 |
           std::uint32_t(TagByte(tag, offset + 2)) << 8 | std::uint32_t(TagByte(tag, offset + 3));
}

std::string CNiffImage::Text(std::uint64_t at, std::uint64_t end) const
{
    std::string text;
    for (std::uint64_t i = at; i < std::min(end, m_nSize) && m_pBytes[i] != 0; ++i)
        text.push_back(char(m_pBytes[i]));
    return text;
}
