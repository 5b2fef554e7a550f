/*
 * Keeps tag values as big-endian bytes and sends a finished tag to the output as one block. The
 * setters reach the bytes through PutBigEndian and dataByte, and Write reads them back through
 * DataByte. The rational setters convert their terms first and report a failure on the chunk,
 * leaving the stored bytes as they were.
 */
#include "niff/niff_tag.h"

#include "niff/niff_data_chunk.h"
#include "niff/niff_output.h"

#include <cassert>

std::uint8_t CNiffTag::DataByte(int index) const
{
    return const_cast<CNiffTag*>(this)->dataByte(index);
}

std::uint8_t& CNiffTag::dataByte(int index)
{
    assert(index >= 0 && index < m_bySize);
    // Indexes 0 to 5 are inline; in a ten-byte tag, index 7 becomes tail byte 1.
    if (index < kInlineData)
        return m_abyData[std::size_t(index)];
    // Only the class of the longest tags keeps bytes past the inline ones.
    return static_cast<CNiffTagOf<kMaxData>*>(this)
        ->m_tail.abyBytes[std::size_t(index - kInlineData)];
}

void CNiffTag::PutBigEndian(int offset, std::uint32_t value, int width)
{
    // Filled from the last byte back: 0x1234 in two bytes stores 0x34, then 0x12 before it. Higher
    // bits are dropped.
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        dataByte(offset + i) = std::uint8_t(value);
}

void CNiffTag::Write(CNiffOutput& out) const
{
    std::uint8_t bytes[2 + kMaxData + 1] = {m_byId, m_bySize};
    for (int i = 0; i < m_bySize; ++i)
        bytes[2 + i] = DataByte(i);
    // The pad byte of an odd size is the zero after the data.
    out.Put(bytes, std::size_t(GetTagLength(*this)));
}

bool CNiffGraceNoteTag::SetRational(std::uint32_t num, std::uint32_t den)
{
    const auto terms = NiffShortRational(num, den);
    if (!terms) {
        m_pChunk->ReportError(NiffError::ValueTooLarge);
        return false;
    }
    SetShorts(terms->Num(), terms->Den());
    return true;
}

bool CNiffTupletTag::SetTuplet(std::uint32_t num1, std::uint32_t den1, std::uint32_t num2,
                               std::uint32_t den2, int code1, int code2)
{
    const auto first = NiffShortRational(num1, den1);
    const auto second = NiffShortRational(num2, den2);
    // Both ratios are checked before the first store, so a failure cannot leave half a tuplet.
    if (!first || !second) {
        m_pChunk->ReportError(NiffError::ValueTooLarge);
        return false;
    }
    SetShortAt(0, first->Num());
    SetShortAt(2, first->Den());
    SetShortAt(4, second->Num());
    SetShortAt(6, second->Den());
    SetByte(8, code1);
    SetByte(9, code2);
    return true;
}
