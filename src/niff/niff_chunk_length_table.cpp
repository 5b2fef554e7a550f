/*
 * Writes the table of fixed chunk sizes as id and size pairs, picking one size column by offset
 * width.
 */
#include "niff/niff_chunk_length_table.h"

#include "niff/niff_chunk_lengths.h"
#include "niff/niff_output.h"

// The header's size is declared apart from the entries, so both must change together.
static_assert(CNiffChunkLengthTable::kSize == int(kNiffChunkLengths.size()) * 8);

CNiffChunkLengthTable::CNiffChunkLengthTable(int offsetWidth)
    : CNiffChunk(NiffFourCC("clt "), kSize), m_nOffsetWidth(offsetWidth)
{
}

void CNiffChunkLengthTable::Write(CNiffOutput& out) const
{
    WriteHeader(out);
    for (const NiffChunkLength& entry : kNiffChunkLengths) {
        out.PutLong(entry.dwId);
        out.PutLong(std::uint32_t(m_nOffsetWidth == 4 ? entry.nLongOffsets : entry.nShortOffsets));
    }
}
