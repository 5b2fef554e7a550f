#pragma once
// A run set: the page encoded as black runs along its rows (RowRuns) or
// along its columns (ColumnRuns), in one growable buffer of signed 16-bit
// words.
//
// Layout, in words from the buffer's start:
//
//   index   signed 32-bit entries: (Height >> 4) + 2 for rows, (Width >> 4)
//           + 4 for columns; entry k is the word offset of the record of row
//           (column) 16 k. Records follow the index directly.
//   records one per row, top row first (one per column, leftmost first, for
//           every column of every 16-column strip, padding columns included):
//
//     word  meaning
//     0     length of this record in words (8 + boundaries); adding it to
//           the record's address gives the next record
//     1     length of the previous record (0 for the first)
//     2     black pixels in the line
//     3..7  zero
//     8..   boundaries, ascending, in pairs: start of a black run, first
//           white position after it
//
// A row spans BytesPerRow x 8 pixels (padding bits are encoded like
// pixels), a column Height rows. The last boundary is always that full
// length: a line that ends black closes its last pair there, one that ends
// white gets a final empty pair (length, length); a line without black holds
// only that pair.
//
// A finished build notes where each record begins and indexes each
// record's pairs (run_pair_index.h), the entries kept in the buffer behind
// the records (so that they live and go with the records' block); any
// other change of the buffer forgets both, and a copy of the set carries
// both.

#include "images/image_memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CRunSet
{
public:
    CRunSet() = default;
    CRunSet(const CRunSet&) = delete;
    CRunSet& operator=(const CRunSet&) = delete;

    std::int16_t* Base() { return m_pWords.get(); }
    const std::int16_t* Base() const { return m_pWords.get(); }
    // Size of the buffer in bytes.
    std::size_t Capacity() const { return m_nCapacity; }
    // Words the last build wrote, index included (the pair index behind
    // them not); 0 before a build.
    std::int64_t Used() const { return m_nUsed; }
    void SetUsed(std::int64_t words) { m_nUsed = words; }

    // A new zero-filled buffer of `bytes` in place of the old one; false,
    // and no buffer, when memory runs out.
    bool Allocate(std::size_t bytes);
    // Makes the buffer `bytes` larger, keeping its content and zero-filling
    // the new part; false, and the buffer as it was, when memory runs out.
    bool Grow(std::size_t bytes);
    void Free();
    // The words `other` used and its record offsets, in this buffer (kept
    // when large enough, else allocated anew): the set reads as `other`
    // reads. False, with no buffer, when memory runs out.
    bool CopyFrom(const CRunSet& other);

    // Notes where each of the first `lines` records begins (0: forgets),
    // walking from the index as a lookup does, and indexes their pairs: a
    // build that finished calls it, so that a record is one read away, and
    // a run within a few pairs, until the set changes again.
    void IndexRecords(int lines);
    // The word offset of record `line` from the buffer's start, or -1 when
    // the records are not indexed (or the line is not among them).
    std::int32_t RecordOffset(int line) const
    {
        return line >= 0 && static_cast<std::size_t>(line) < m_Offsets.size() ? m_Offsets[static_cast<std::size_t>(line)]
                                                                                 : -1;
    }
    // The record of `line`, one of the indexed records (0 .. lines - 1 of
    // the last IndexRecords).
    const std::int16_t* IndexedRecord(int line) const
    {
        return m_pWords.get() + m_Offsets[static_cast<std::size_t>(line)];
    }
    // The number of indexed records: 0 before a build finishes.
    int IndexedLines() const { return static_cast<int>(m_Offsets.size()); }
    // The pair index entries of `line`, one of the indexed records; null
    // when the pairs are not indexed (no build finished, or no memory for
    // the entries: the lookups then search the whole record).
    const std::uint16_t* PairEntries(int line) const
    {
        return m_nPairStride > 0 ? reinterpret_cast<const std::uint16_t*>(m_pWords.get() + m_nUsed) +
                                       static_cast<std::size_t>(line) * static_cast<std::size_t>(m_nPairStride)
                                 : nullptr;
    }
    // Pair index entries a line: the entries of line n + 1 follow those of
    // line n at this distance.
    int PairStride() const { return m_nPairStride; }

private:
    ImageBlock<std::int16_t> m_pWords;
    std::size_t m_nCapacity = 0;
    std::int64_t m_nUsed = 0;
    std::vector<std::int32_t> m_Offsets;
    // Pair index entries a line, 0 with no pair index.
    int m_nPairStride = 0;

    // The words the pair index takes behind the records.
    std::int64_t PairWords() const { return static_cast<std::int64_t>(m_Offsets.size()) * m_nPairStride; }
};
