/*
 * Stores each distinct string once and answers with its byte offset, looked up through a hash
 * index. New strings go at the end, so offsets once given stay valid, and the running total is
 * both the next offset and the chunk's size.
 */
#include "niff/niff_string_table.h"

#include "niff/niff_bytes.h"
#include "niff/niff_list_chunk.h"
#include "niff/niff_output.h"

#include <new>

CNiffStringTable::CNiffStringTable() : CNiffChunk(NiffFourCC("stbl"), 0) {}

std::int32_t CNiffStringTable::FindString(std::string_view text) const
{
    const auto found = m_index.find(text);
    return found == m_index.end() ? -1 : found->second;
}

std::int32_t CNiffStringTable::AddString(std::string_view text, bool bLongOffsets)
{
    if (const std::int32_t found = FindString(text); found >= 0)
        return found;
    const std::int32_t offset = m_nTotal;
    // The limit is on where a string starts: one at 32767 is accepted and runs past it.
    if (!bLongOffsets && offset > kMaxShortOffset) {
        ReportError(NiffError::TextOffsetPast2Bytes);
        return -1;
    }
    try {
        m_strings.emplace_back(text);
        try {
            // The key views the stored string, not the caller's text. If this insertion throws,
            // the string is taken out again so that both containers stay in step.
            m_index.emplace(m_strings.back(), offset);
        } catch (...) {
            m_strings.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        ReportError(NiffError::OutOfMemory);
        return -1;
    }
    const std::int32_t added = std::int32_t(text.size()) + 1;
    m_nTotal += added;
    AddToSize(added);
    // The flag follows the parity even without a parent, and AddChild counts the same pad byte
    // when the table joins. A total going from 4 to 7 adds the pad; from 7 to 12 it is taken away.
    const bool odd = m_nTotal & 1;
    if (odd && !m_bPadInParent) {
        if (Parent())
            Parent()->AddToSize(1);
        m_bPadInParent = true;
    } else if (!odd && m_bPadInParent) {
        if (Parent())
            Parent()->SubtractFromSize(1);
        m_bPadInParent = false;
    }
    return offset;
}

void CNiffStringTable::Write(CNiffOutput& out) const
{
    WriteHeader(out);
    // Each stored string is followed by its terminating zero in memory too.
    for (const std::string& text : m_strings)
        out.Put(text.c_str(), text.size() + 1);
    if (Size() & 1)
        out.PutByte(0);
}
