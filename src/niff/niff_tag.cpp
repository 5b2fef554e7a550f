#include "niff/niff_tag.h"

#include "niff/niff_data_chunk.h"
#include "niff/niff_output.h"

void CNiffTag::Write(CNiffOutput& out) const
{
    std::uint8_t bytes[2 + kMaxData + 1] = {m_byId, m_bySize};
    for (int i = 0; i < m_bySize; ++i)
        bytes[2 + i] = m_abyData[std::size_t(i)];
    // The pad byte of an odd size is the zero after the data.
    out.Put(bytes, std::size_t(GetTagLength(*this)));
}

bool CNiffGraceNoteTag::SetRational(std::uint32_t num, std::uint32_t den)
{
    const auto terms = NiffShortRational(num, den);
    if (!terms) {
        m_pChunk->ReportError();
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
    if (!first || !second) {
        m_pChunk->ReportError();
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
