#pragma once
// The chunk length table ("clt "): 41 entries of {FOURCC id; LONG fixed
// size}, 328 bytes, for 2-byte or for 4-byte string offsets
// (niff_chunk_lengths.h holds the entries).

#include "niff/niff_chunk.h"

class CNiffChunkLengthTable final : public CNiffChunk
{
public:
    static constexpr int kSize = 41 * 8;

    // `offsetWidth` 2 or 4: which of the two tables is written.
    explicit CNiffChunkLengthTable(int offsetWidth);

    void Write(CNiffOutput& out) const override;

private:
    int m_nOffsetWidth;
};
