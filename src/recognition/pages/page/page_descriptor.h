#pragma once
// The page descriptor: width, height and bytes per row of the 1-bit page
// being recognised, its byte size and its bit sense. It has the layout of
// the store's record of the selected page's image (PageImageSize), which
// the recognition of a page hands to the store when the page is made; the
// page being recognised keeps its own (CRecognitionPage).

#include "store/page_resolution.h"

#include <cstdint>

using PageDescriptor = PageImageSize;

// Fills `descriptor` for a page of `width` x `height` pixels: rows padded to
// a multiple of 4 bytes, the byte size counted in 64 bits.
void SetPageDescriptor(PageDescriptor& descriptor, int width, int height, int whiteIsOne);

// The longest line a run record can encode: its 16-bit length word counts 8
// header words and up to one boundary per pixel plus the closing pair.
inline constexpr int kMaxRunLine = 32767 - 9;

// Whether every padded row and every column of the page fits a run record.
// Otherwise shows why, with the page's size, and answers false.
bool CheckRunPageSize(const PageDescriptor& descriptor);
