/*
 * Carries size changes and errors up the parent links of a chunk tree, and writes the eight header
 * bytes.
 */
#include "niff/niff_chunk.h"

#include "niff/niff_list_chunk.h"
#include "niff/niff_output.h"

void CNiffChunk::AddToSize(std::int32_t delta)
{
    for (CNiffChunk* chunk = this; chunk; chunk = chunk->m_pParent)
        chunk->m_nSize += delta;
}

void CNiffChunk::SubtractFromSize(std::int32_t delta)
{
    for (CNiffChunk* chunk = this; chunk; chunk = chunk->m_pParent)
        chunk->m_nSize -= delta;
}

// A chunk that is in no list is its own root, so its report goes no further than itself.
void CNiffChunk::ReportError(NiffError error)
{
    CNiffChunk* root = this;
    while (root->m_pParent)
        root = root->m_pParent;
    root->OnError(error);
}

void CNiffChunk::WriteHeader(CNiffOutput& out) const
{
    out.PutLong(m_dwId);
    out.PutLong(std::uint32_t(m_nSize));
}
