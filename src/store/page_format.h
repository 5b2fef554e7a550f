#pragma once
// PageFormat: the page layout of a score, a score part or a page.
//
//   word  meaning
//   0     nonzero = defined (files do not keep it; reading sets it to 1)
//   1     paper kind; nonzero marks a page size as present
//   2, 3  page-setup values from the paper defaults
//   4     resolution used for unit conversion
//   5     page-setup value from the paper defaults
//   6     page width in page pixels
//   7     page height in page pixels
//   8, 9  top and bottom margins
//   10    left margin
//   11    right margin
//
// A level without a defined format inherits: page, then score part, then score.

#include <cstdint>

struct PageFormat {
    std::uint16_t m_awWords[12];

    bool IsDefined() const { return m_awWords[0] != 0; }
    bool HasPageSize() const { return m_awWords[1] != 0; }
    // Word 3, the page-setup value that names the units of measure.
    int UnitWord() const { return m_awWords[3]; }
    int Resolution() const { return m_awWords[4]; }
    void SetResolution(int dpi) { m_awWords[4] = static_cast<std::uint16_t>(dpi); }
    void SetSize(int width, int height)
    {
        m_awWords[6] = static_cast<std::uint16_t>(width);
        m_awWords[7] = static_cast<std::uint16_t>(height);
    }
    int Width() const { return m_awWords[6]; }
    int Height() const { return m_awWords[7]; }
    int LeftMargin() const { return static_cast<std::int16_t>(m_awWords[10]); }
    int RightMargin() const { return static_cast<std::int16_t>(m_awWords[11]); }
};
static_assert(sizeof(PageFormat) == 24);
