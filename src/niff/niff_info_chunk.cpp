/*
 * Holds one text, writes it after the chunk header, and carries a change of its length into the
 * sizes above it.
 */
#include "niff/niff_info_chunk.h"

#include "niff/niff_list_chunk.h"
#include "niff/niff_output.h"

#include <new>

bool CNiffInfoChunk::SetText(std::string_view text)
{
    std::string copy;
    try {
        copy.assign(text);
    } catch (const std::bad_alloc&) {
        ReportError(NiffError::OutOfMemory);
        return false;
    }
    const std::int32_t oldSize = Size();
    const std::int32_t newSize = std::int32_t(text.size()) + 1;
    m_strText = std::move(copy);
    m_bHasText = true;
    AddToSize(newSize - oldSize);
    // A pad byte counts in the parent's size, not in this one's: when size 4 is replaced by size
    // 3, the parent gains 1.
    if (Parent())
        Parent()->AddToSize((newSize & 1) - (oldSize & 1));
    return true;
}

void CNiffInfoChunk::Write(CNiffOutput& out) const
{
    WriteHeader(out);
    if (m_bHasText)
        out.Put(m_strText.c_str(), m_strText.size() + 1);
    if (Size() & 1)
        out.PutByte(0);
}
