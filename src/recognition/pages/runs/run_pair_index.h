#pragma once
// The search index of a run set's pairs: for every line, at every multiple
// of 1 << kPairIndexShift pixels along it, the first pair of the line's
// record that ends after that pixel. The pair ending after a position then
// lies between the entry of the position's step and the next one, a few
// pairs at most, so a lookup anywhere on a long line of many runs (a noisy
// row across the page) starts next to its answer instead of searching the
// whole line, and a count of many lines needs no good guess from the line
// before. The set keeps the entries behind its records (run_set.h).
//
// A pair's end clipped in place to the page's width (as the run measures
// clip a run through the black padding) leaves every lookup inside the page
// right: the ends stay ascending and none moves across a position before
// the width.

#include <cstdint>
#include <span>

// Pixels from one entry of a line to the next, as a shift: 64 pixels, a
// little over two staff spaces at 600 dpi, so a step mostly holds a few
// runs.
inline constexpr int kPairIndexShift = 6;

// The entries of a line of `length` pixels (> 0): one for each step from 0
// to the first at or past the length.
inline int PairIndexStride(int length)
{
    return ((length - 1) >> kPairIndexShift) + 2;
}

// Writes the entries of the records at `offsets` (word offsets from `base`,
// one a line, every line as long as the others: a run set's records), line
// after line, `stride` entries a line, into `entries`: entry s of a line is
// the first pair ending after pixel s << kPairIndexShift.
void IndexPairs(const std::int16_t* base, std::span<const std::int32_t> offsets, int stride,
                std::uint16_t* entries);
