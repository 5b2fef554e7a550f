#pragma once
// The text styles of a score: named fonts with a colour, referred to by index
// from every text of the score.

#include <cstdint>
#include <memory>
#include <vector>

// The font description in the layout texts have always been stored with
// (60 bytes, machine order):
//   0  int32  height (negative = character height in logical units)
//   4  int32  width       8  int32 escapement     12 int32 orientation
//   16 int32  weight      20 italic  21 underline  22 strike-out
//   23 character set      24 output precision     25 clipping precision
//   26 quality            27 pitch and family      28 face name (32 characters)
struct FontDescription {
    std::int32_t m_nHeight;
    std::int32_t m_nWidth;
    std::int32_t m_nEscapement;
    std::int32_t m_nOrientation;
    std::int32_t m_nWeight;
    std::uint8_t m_bItalic;
    std::uint8_t m_bUnderline;
    std::uint8_t m_bStrikeOut;
    std::uint8_t m_bCharSet;
    std::uint8_t m_bOutPrecision;
    std::uint8_t m_bClipPrecision;
    std::uint8_t m_bQuality;
    std::uint8_t m_bPitchAndFamily;
    char m_szFaceName[32];
};
static_assert(sizeof(FontDescription) == 60);

// One style, 132 bytes, stored byte for byte in files and clipboard blocks:
//   0   64  name, zero-terminated
//   64  60  font description
//   124 4   colour (0x00BBGGRR; 0 = black)
//   128 4   flags; bit 0 = used by a text of the copied selection
struct TextStyle {
    char m_szName[64];
    FontDescription m_Font;
    std::uint32_t m_dwColour;
    std::uint32_t m_dwFlags;
};
static_assert(sizeof(TextStyle) == 132);

inline constexpr std::uint32_t kTextStyleUsed = 0x01;

// The table of a score's text styles; index 0 is the first style. A new table
// holds the five default styles: default, lyric, title, composer and
// instrument name.
class CTextStyleTable
{
public:
    CTextStyleTable();

    int GetCount() const { return static_cast<int>(m_aStyles.size()); }
    // The style at `index`, nullptr outside the table.
    TextStyle* GetAt(int index);
    const TextStyle* GetAt(int index) const;
    // Replaces the entries (a file's or the clipboard's raw styles).
    void SetEntries(std::vector<TextStyle> styles) { m_aStyles = std::move(styles); }
    const std::vector<TextStyle>& Entries() const { return m_aStyles; }

private:
    std::vector<TextStyle> m_aStyles;
};

// The five default styles, names from the string table.
std::vector<TextStyle> DefaultTextStyles();

// The process-wide table of the score clipboard, made at start-up.
extern std::unique_ptr<CTextStyleTable> g_pTextStyles;
// Makes g_pTextStyles with the defaults (null when memory runs out).
void CreateTextStyles();
// Deletes g_pTextStyles when it exists.
void DestroyTextStyles();
