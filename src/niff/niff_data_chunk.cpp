/*
 * Builds and writes data chunks: tags are linked in order and counted into the sizes as they are
 * added, so writing is one pass over header, fixed part, tags and pad.
 */
#include "niff/niff_data_chunk.h"

#include "niff/niff_output.h"

#include <cassert>

namespace
{

// A SHORT holds at most 32767; RATIONAL terms are never negative.
constexpr std::uint32_t kMaxShortTerm = 32767;

} // namespace

std::optional<CRational> NiffShortRational(std::uint32_t num, std::uint32_t den)
{
    CRational value(num, den);
    // Terms that fit are kept unreduced, so 2/4 stays 2/4, while 40000/60000 becomes 2/3; 40000/1
    // cannot be reduced and gives nothing.
    if (num > kMaxShortTerm || den > kMaxShortTerm)
        value.Reduce();
    if (value.Num() > kMaxShortTerm || value.Den() > kMaxShortTerm)
        return std::nullopt;
    return value;
}

void CNiffDataChunk::AddTag(CNiffTag& tag)
{
    assert(!tag.m_pNext);
    CNiffTag** end = &m_pFirstTag;
    // A chunk holds a handful of tags: finding the end beats keeping it.
    while (*end)
        end = &(*end)->m_pNext;
    *end = &tag;
    AddToSize(GetTagLength(tag));
}

void CNiffDataChunk::WriteData(CNiffOutput& out, const std::uint8_t* fixed, int fixedSize) const
{
    WriteHeader(out);
    out.Put(fixed, std::size_t(fixedSize));
    for (const CNiffTag* tag = m_pFirstTag; tag; tag = tag->Next())
        tag->Write(out);
    // The pad byte is not in Size(); the lists above count it themselves.
    if (Size() & 1)
        out.PutByte(0);
}

bool CNiffDataChunk::PutRational(std::uint8_t* at, std::uint32_t num, std::uint32_t den)
{
    const auto terms = NiffShortRational(num, den);
    if (!terms) {
        ReportError(NiffError::ValueTooLarge);
        return false;
    }
    NiffPutShort(at, std::int32_t(terms->Num()));
    NiffPutShort(at + 2, std::int32_t(terms->Den()));
    return true;
}
