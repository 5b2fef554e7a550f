#pragma once
// Pages for the page-analysis tests: a 1-bit page held pixel by pixel, laid
// out as the page analysis reads it (rows bottom-up, padded to 4 bytes), and
// the page in recognition built from it; plus brute-force answers read from
// the pixels, to hold the run sets and their readers against.

#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/page/recognition_page.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

struct ImageRecord;

class CTestPage
{
public:
    // A white page. `whiteIsOne` chooses how its bits are stored.
    CTestPage(int width, int height, int whiteIsOne = 1);
    // The first page of a 1-bit image as the image library holds it (a set
    // bit black, so WhiteIsOne 0).
    explicit CTestPage(const ImageRecord& image);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int BytesPerRow() const { return m_nBytesPerRow; }
    // Pixel (x, y), y from the top; x may reach into the padding of the row.
    bool Black(int x, int y) const;
    // Every pixel of the padded rows, 1 black, row by row from the top.
    std::vector<std::uint8_t> Unpacked() const;
    void SetBlack(int x, int y, bool black);
    // Rows of random black runs and specks; `padding` also blackens bits of
    // the padding.
    void Randomise(std::mt19937& random, bool padding);
    // The same page with every byte inverted and the other WhiteIsOne.
    CTestPage Inverted() const;

    const std::uint8_t* Bits() const { return m_bytes.data(); }
    std::uint8_t* Bits() { return m_bytes.data(); }
    PageDescriptor Descriptor() const;

private:
    int m_nWidth;
    int m_nHeight;
    int m_nBytesPerRow;
    int m_nWhiteIsOne;
    std::vector<std::uint8_t> m_bytes; // bottom row first
};

// The page in recognition for `page`: descriptor and units set (300 dpi
// unless said), both run sets allocated as the page analysis allocates them
// and built. Fails the test when a build fails.
class CBuiltPage
{
public:
    explicit CBuiltPage(const CTestPage& page, int dpi = 300);
    CBuiltPage(const CBuiltPage&) = delete;
    CBuiltPage& operator=(const CBuiltPage&) = delete;

    CRecognitionPage& Page() { return m_page; }
    std::int64_t RowWords() const { return m_nRowWords; }
    std::int64_t ColumnWords() const { return m_nColumnWords; }

private:
    CRecognitionPage m_page;
    std::int64_t m_nRowWords = 0;
    std::int64_t m_nColumnWords = 0;
};

// A run found by walking the pixels.
struct PixelRun {
    int start = 0;
    int end = 0;
    int white = 1;
};
// Black pixels of row y in [from, to), of column x in [from, to).
int BlackInRow(const CTestPage& page, int y, int from, int to);
int BlackInColumn(const CTestPage& page, int x, int from, int to);
