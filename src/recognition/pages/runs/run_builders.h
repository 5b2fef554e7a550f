#pragma once
// Encoding the page into its run sets (the layout is in run_set.h).
//
// `bits` points at the page's first row in memory, the bottom row of the
// page (rows are stored bottom-up, BytesPerRow bytes each, the most
// significant bit of a byte the leftmost pixel). With WhiteIsOne 1 a set bit
// is white; with 0 every byte is inverted first. The set keeps its buffer
// and grows it while it encodes: the rows when fewer than kRowRunsFreeWords
// words would remain free, by kRowRunsGrowBytes; the columns before each
// 16-column strip when fewer than kColumnRunsFreeWords (or the strip's own
// need, when a tall page needs more) would remain, by kColumnRunsGrowBytes.
//
// Each builder returns the words used (> 0). It returns 0 after showing
// "Not enought memory..." when the buffer cannot grow (what was written
// stays, incomplete) or the column builder's work records cannot be had,
// and after showing why when the page is too large for 16-bit run records.

#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/runs/run_set.h"

#include <cstdint>

class CRecognitionPage;

// Free words a row needs before it is encoded, and the growth then.
inline constexpr std::int64_t kRowRunsFreeWords = 40000;
inline constexpr std::size_t kRowRunsGrowBytes = 640000;
// Free words a strip of 16 columns needs, and the growth then.
inline constexpr std::int64_t kColumnRunsFreeWords = 160000;
inline constexpr std::size_t kColumnRunsGrowBytes = 2560000;

std::int64_t BuildRowRuns(const PageDescriptor& descriptor, const std::uint8_t* bits, CRunSet& runs);
std::int64_t BuildColumnRuns(const PageDescriptor& descriptor, const std::uint8_t* bits,
                             CRunSet& runs);

// Encodes both sets of `page` again from `bits` (after the page was
// changed, as its descriptor describes it now), in their buffers; 1 when
// both succeed, else 0.
int RebuildPageRuns(CRecognitionPage& page, const std::uint8_t* bits);
