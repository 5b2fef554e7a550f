/*
 * Chains member chunks through their own next pointers and writes them in that order. The list
 * keeps pointers, not copies, so a member must live as long as the list is used.
 */
#include "niff/niff_list_chunk.h"

#include "niff/niff_bytes.h"
#include "niff/niff_output.h"

#include <cassert>

CNiffListChunk::CNiffListChunk(std::uint32_t listType)
    : CNiffListChunk(NiffFourCC("LIST"), listType)
{
}

// The size starts at 4 for the list type, which Write puts out after the header.
CNiffListChunk::CNiffListChunk(std::uint32_t id, std::uint32_t listType)
    : CNiffChunk(id, 4), m_dwListType(listType)
{
}

void CNiffListChunk::AddChild(CNiffChunk& child)
{
    assert(!child.m_pParent && !child.m_pNext && &child != this);
    child.m_pParent = this;
    if (m_pLast)
        m_pLast->m_pNext = &child;
    else
        m_pFirst = &child;
    m_pLast = &child;
    // A child of size 5 adds 8 + 5 + 1 = 14.
    AddToSize(8 + child.Size() + (child.Size() & 1));
}

void CNiffListChunk::Write(CNiffOutput& out) const
{
    WriteHeader(out);
    out.PutLong(m_dwListType);
    for (const CNiffChunk* member = m_pFirst; member && !out.Failed(); member = member->Next())
        member->Write(out);
    if (Size() & 1)
        out.PutByte(0);
}
