/*
 * Selects a category's font, alignment, text colour and background mode into a device context for
 * the life of an object, then puts the former ones back. The face name comes from the string
 * table, one id per category, the size and alignment from kCategories.
 */
#include "text_font_sel.h"

#include "platform/font_face_name.h"
#include "platform/music_font_map.h"
#include "platform/string_table.h"

#include <cstdint>
#include <string>

namespace
{

struct Category {
    int m_nSize;
    unsigned m_nAlign;
};

constexpr Category kCategories[kTextFontCategories] = {
    {116, TA_BASELINE | TA_LEFT}, {40, TA_TOP | TA_LEFT},   {30, TA_TOP | TA_CENTER},
    {72, TA_TOP | TA_CENTER},     {48, TA_TOP | TA_RIGHT},  {72, TA_TOP | TA_CENTER},
    {30, TA_TOP | TA_LEFT},       {32, TA_BASELINE | TA_LEFT},
};

// The size of category 0: the music font's em is four staff spaces there.
constexpr int kMusicSize = 116;
constexpr int kSpacesPerEm = 4;

// The legacy music family is swapped for the mapped face and sized by its em, hence the negative
// height: at scale 10, size 116 gives -40 and size 40 gives -13. The 64-bit product cannot
// overflow before the division.
bool makeFont(CFont& font, const CDC& dc, int category, int scale)
{
    const int size = kCategories[category].m_nSize;
    const std::string face(platform::LoadString(kTextFontFaceString + category));
    if (face != platform::kLegacyMusicFontFamily)
        return MakeFontFaceName(font, scale * 4 * size / 10, face, dc);
    LogFont music;
    music.lfHeight = -static_cast<int>(static_cast<std::int64_t>(kSpacesPerEm) * scale * size /
                                       kMusicSize);
    music.lfFaceName = platform::MusicFontFaceName();
    return font.CreateFontIndirect(music);
}

} // namespace

CTextFontSel::CTextFontSel(CDC& dc, int category, int scale, COLORREF textColour, int bkMode)
    : m_dc(dc)
{
    // The range test comes first because makeFont indexes kCategories. On failure the device
    // context keeps its settings.
    if (category < 0 || category >= kTextFontCategories || !makeFont(m_Font, dc, category, scale))
        return;
    m_pPreviousFont = dc.SelectObject(&m_Font);
    m_nPreviousBkMode = dc.SetBkMode(bkMode);
    m_nPreviousAlign = dc.SetTextAlign(kCategories[category].m_nAlign);
    m_crPreviousText = dc.SetTextColor(textColour);
}

CTextFontSel::~CTextFontSel()
{
    if (!IsSelected())
        return;
    m_dc.SetTextColor(m_crPreviousText);
    m_dc.SetTextAlign(m_nPreviousAlign);
    m_dc.SetBkMode(m_nPreviousBkMode);
    // The font must leave the device context before the member m_Font is destroyed.
    m_dc.SelectObject(m_pPreviousFont);
}
