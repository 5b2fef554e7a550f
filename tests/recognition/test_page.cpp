/*
 * Holds a one-bit test bitmap in memory and turns it into the row and column runs that recognition
 * works on. Pixels are addressed from the top left, while the bytes are stored bottom row first,
 * and either bit value can stand for white. Reading, writing and unpacking all apply the same row
 * flip and polarity, so callers deal only in black and white. A finished bitmap goes to the run
 * builders together with its descriptor.
 */
#include "test_page.h"

#include "images/image_record.h"
#include "recognition/pages/runs/run_builders.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

// Rows are padded to whole 4-byte words: a width of 32 gives 4 bytes, 33 gives 8. The fill makes
// every pixel white, padding included.
CTestPage::CTestPage(int width, int height, int whiteIsOne)
    : m_nWidth(width), m_nHeight(height), m_nBytesPerRow(((width + 31) >> 3) & ~3),
      m_nWhiteIsOne(whiteIsOne),
      m_bytes(static_cast<std::size_t>(m_nBytesPerRow) * height, whiteIsOne != 0 ? 0xFF : 0x00)
{
}

CTestPage::CTestPage(const ImageRecord& image)
    : CTestPage(ImageGetWidth(&image), ImageGetHeight(&image), 0)
{
    const int stride = ImageGetStride(&image);
    // Rows are copied in stored order, without a flip. The two strides may differ, so only the
    // shorter length is copied and any remaining bytes stay white.
    for (int row = 0; row < m_nHeight; ++row)
        std::memcpy(&m_bytes[static_cast<std::size_t>(row) * m_nBytesPerRow],
                    ImageGetBits(&image) + static_cast<std::size_t>(row) * stride,
                    static_cast<std::size_t>(std::min(stride, m_nBytesPerRow)));
}

bool CTestPage::Black(int x, int y) const
{
    const std::uint8_t byte =
        m_bytes[static_cast<std::size_t>(m_nHeight - 1 - y) * m_nBytesPerRow + x / 8];
    const bool set = ((byte >> (7 - x % 8)) & 1) != 0;
    return set != (m_nWhiteIsOne != 0);
}

// One byte per pixel, 1 for black, top row first. Each output row is as long as the padded row, so
// index it by that length and not by the width.
std::vector<std::uint8_t> CTestPage::Unpacked() const
{
    const int length = m_nBytesPerRow * 8;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(length) * m_nHeight);
    const std::uint8_t flip = m_nWhiteIsOne != 0 ? 0xFF : 0x00;
    for (int y = 0; y < m_nHeight; ++y) {
        const std::uint8_t* row = &m_bytes[static_cast<std::size_t>(m_nHeight - 1 - y) * m_nBytesPerRow];
        std::uint8_t* out = &pixels[static_cast<std::size_t>(y) * length];
        for (int i = 0; i < m_nBytesPerRow; ++i) {
            const std::uint8_t byte = row[i] ^ flip;
            for (int b = 0; b < 8; ++b)
                out[i * 8 + b] = (byte >> (7 - b)) & 1;
        }
    }
    return pixels;
}

void CTestPage::SetBlack(int x, int y, bool black)
{
    std::uint8_t& byte =
        m_bytes[static_cast<std::size_t>(m_nHeight - 1 - y) * m_nBytesPerRow + x / 8];
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    // With white as one, black clears the bit; otherwise black sets it.
    if (black != (m_nWhiteIsOne != 0))
        byte |= bit;
    else
        byte &= static_cast<std::uint8_t>(~bit);
}

void CTestPage::Randomise(std::mt19937& random, bool padding)
{
    const int length = padding ? m_nBytesPerRow * 8 : m_nWidth;
    std::uniform_int_distribution<int> runLength(1, 40);
    std::uniform_int_distribution<int> kind(0, 9);
    for (int y = 0; y < m_nHeight; ++y) {
        // Kinds 0 to 2 start black, 7 is all white, 8 all black, 9 alternates single pixels, and
        // the rest start white.
        const int pattern = kind(random);
        bool black = pattern < 3; // some rows start black
        for (int x = 0; x < length;) {
            const int n = pattern == 9 ? 1 : runLength(random);
            for (int i = 0; i < n && x < length; ++i, ++x)
                SetBlack(x, y, pattern == 8 ? true : pattern == 7 ? false : black);
            black = !black;
        }
    }
}

// Flipping both the bits and the polarity leaves every pixel's colour as it was, so both pages
// should give the same runs.
CTestPage CTestPage::Inverted() const
{
    CTestPage inverted(m_nWidth, m_nHeight, m_nWhiteIsOne != 0 ? 0 : 1);
    for (std::size_t i = 0; i < m_bytes.size(); ++i)
        inverted.m_bytes[i] = static_cast<std::uint8_t>(~m_bytes[i]);
    return inverted;
}

PageDescriptor CTestPage::Descriptor() const
{
    PageDescriptor descriptor;
    SetPageDescriptor(descriptor, m_nWidth, m_nHeight, m_nWhiteIsOne);
    return descriptor;
}

CBuiltPage::CBuiltPage(const CTestPage& page, int dpi)
{
    // The descriptor comes first because the buffer sizes below are taken from it.
    m_page.Descriptor() = page.Descriptor();
    m_page.SetResolution(dpi);
    const auto bytes = static_cast<std::size_t>(m_page.Descriptor().m_nByteSize / 2);
    EXPECT_TRUE(m_page.RowRuns().Allocate(bytes));
    EXPECT_TRUE(m_page.ColumnRuns().Allocate(bytes));
    m_nRowWords = BuildRowRuns(m_page.Descriptor(), page.Bits(), m_page.RowRuns());
    m_nColumnWords = BuildColumnRuns(m_page.Descriptor(), page.Bits(), m_page.ColumnRuns());
    EXPECT_GT(m_nRowWords, 0);
    EXPECT_GT(m_nColumnWords, 0);
}

// Counts from inclusive to exclusive; only the lower bound is clamped, so the caller keeps the
// upper one inside the page.
int BlackInRow(const CTestPage& page, int y, int from, int to)
{
    int count = 0;
    for (int x = std::max(from, 0); x < to; ++x)
        count += page.Black(x, y) ? 1 : 0;
    return count;
}

int BlackInColumn(const CTestPage& page, int x, int from, int to)
{
    int count = 0;
    for (int y = std::max(from, 0); y < to; ++y)
        count += page.Black(x, y) ? 1 : 0;
    return count;
}
