#pragma once
// The search index of a run set's pairs: for every line, at every multiple
// of 1 << kPairIndexShift pixels along it, the first pair of the line's
// record that ends after that pixel. The pair ending after a position then
// lies between the entry of the position's step and the next one, a few
// pairs at most, so a lookup anywhere on a long line of many runs (a noisy
// row across the page) starts next to its answer instead of searching the
// whole line, and a count of many lines needs no good guess from the line
// before.
//
// A pair's end clipped in place to the page's width (as the run measures
// clip a run through the black padding) leaves every lookup inside the page
// right: the ends stay ascending and none moves across a position before
// the width.

#include <cstdint>
#include <span>
#include <vector>

// Pixels from one entry of a line to the next, as a shift: 64 pixels, a
// little over two staff spaces at 600 dpi, so a step mostly holds a few
// runs.
inline constexpr int kPairIndexShift = 6;

class CRunPairIndex
{
public:
    // Indexes the records at `offsets` (word offsets from `base`, one a
    // line, every line as long as the others: a run set's records).
    void Build(const std::int16_t* base, std::span<const std::int32_t> offsets);
    void Clear();

    // The entries of `line`, null when the line is not indexed: entry s is
    // the first pair ending after pixel s << kPairIndexShift, for s from 0
    // to the first step at or past the line's length.
    const std::uint16_t* Line(int line) const
    {
        return line >= 0 && line < m_nLines
                   ? m_Entries.data() +
                         static_cast<std::size_t>(line) * static_cast<std::size_t>(m_nStride)
                   : nullptr;
    }
    // Entries a line: Line(n + 1) is Line(n) + Stride().
    int Stride() const { return m_nStride; }

private:
    std::vector<std::uint16_t> m_Entries;
    int m_nStride = 0;
    int m_nLines = 0;
};
