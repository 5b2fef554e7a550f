#pragma once
// The page descriptor and the recognition units of the page in recognition.
//
// Both are the store's own records under the names recognition reads them
// by: the descriptor is g_PageImageSize (width, height and bytes per row of
// the 1-bit page, which selecting a page also writes, and the byte size and
// bit sense that recognition adds), and RecDpi, RecUnit and RecSixth are
// g_nResolution, g_nResUnit and g_nResSixth. There is one page in
// recognition at a time; nothing here is re-entrant.

#include "store/page_resolution.h"

#include <cstdint>

using PageDescriptor = PageImageSize;

inline PageDescriptor& g_PageDescriptor = g_PageImageSize;
inline std::int16_t& RecDpi = g_nResolution;  // dots per inch
inline std::int16_t& RecUnit = g_nResUnit;    // RecDpi >> 6
inline std::int16_t& RecSixth = g_nResSixth;  // RecDpi / 6

// Fills `descriptor` for a page of `width` x `height` pixels: rows padded to
// a multiple of 4 bytes, the byte size counted in 64 bits.
void SetPageDescriptor(PageDescriptor& descriptor, int width, int height, int whiteIsOne);

// The longest line a run record can encode: its 16-bit length word counts 8
// header words and up to one boundary per pixel plus the closing pair.
inline constexpr int kMaxRunLine = 32767 - 9;

// Whether every padded row and every column of the page fits a run record.
// Otherwise shows why, with the page's size, and answers false.
bool CheckRunPageSize(const PageDescriptor& descriptor);
