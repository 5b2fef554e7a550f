#pragma once
// Page-resolution values shared by the store and the page recognition.
//
// Creating a score header sets them to 300, 4 and 50; recognising a page sets
// them from the page image. g_nResUnit is the tolerance of the horizontal
// object search and the offset of the stave-begin object.

#include <cstdint>

extern std::int16_t g_nResolution; // dots per inch
extern std::int16_t g_nResUnit;    // resolution / 64
extern std::int16_t g_nResSixth;   // resolution / 6

// Sets all three from a resolution in dots per inch.
void SetPageResolution(int dotsPerInch);

// The 1-bit page image that rectangles are clipped to: set whenever a page
// with a page size is selected. The page recognition reads the same record
// as its page descriptor and fills the last two fields for the page it
// encodes.
struct PageImageSize {
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBytesPerRow = 0;
    std::int64_t m_nByteSize = 0; // bytes per row x height
    int m_nWhiteIsOne = 0;        // 1: a set bit is white; 0: a set bit is black
};
extern PageImageSize g_PageImageSize;
