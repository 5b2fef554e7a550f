// The metronome mark drawn from its record: the beat note built from music
// font characters placed by their black boxes, then the tempo.

#include "tagged_cursors.h"

#include "records/mark_records.h"

#include "platform/font_face_name.h"
#include "platform/string_table.h"
#include "platform/text_font_sel.h"

#include <cstdio>

namespace
{

// The music font's characters of the beat note: the heads carry their stem;
// the flags hang from the stem's top.
struct BeatGlyphs {
    unsigned char m_cHead;
    unsigned char m_cFlag; // 0: none
};

BeatGlyphs beatGlyphs(int code)
{
    switch (code) {
    case 2:
        return {0x44, 0};
    case 3:
        return {0x40, 0};
    case 5:
        return {0x3E, 0x46};
    case 6:
        return {0x3E, 0x47};
    case 7:
        return {0x3E, 0x48};
    case 8:
        return {0x3E, 0x49};
    case 9:
    case 10:
        return {0x3E, 0x4A};
    default:
        return {0x3E, 0};
    }
}

constexpr unsigned char kDot = 0x42;
constexpr unsigned char kDigitZero = 0x30;
// The text face of the tempo: string 49, "Times New Roman Bold Italic".
constexpr int kTempoFaceString = 49;
// The tempo's point size is given for the screen's resolution.
constexpr int kScreenDpi = 96;

// Draws one character with the left of its black box at x and the bottom of
// its black box at `bottom` (or its top at `top` when given); the text
// alignment is baseline-left.
bool drawCharacter(CDC& dc, unsigned char character, int x, int bottom, const int* top,
                   platform::GlyphMetrics& metrics)
{
    if (!dc.GetGlyphMetrics(character, metrics))
        return false;
    const int baseline = top != nullptr ? *top + metrics.m_nOriginY
                                        : bottom - metrics.m_nBlackBoxY + metrics.m_nOriginY;
    const char text = static_cast<char>(character);
    return dc.TextOut(x - metrics.m_nOriginX, baseline, std::string_view(&text, 1));
}

} // namespace

int CTempoMarkCursor::Draw(CDC& dc, const LRect& rect, COLORREF colour, int bkMode) const
{
    const auto* mark = reinterpret_cast<const MetronomeRecord*>(GetObjectOf(GetTag(), GetSize()));
    if (mark == nullptr || (mark->m_bValue == 0 && mark->m_bDots == 0) || mark->m_wTempo == 0)
        return 0;
    const int d = (rect.bottom - rect.top) >> 2;
    const int y0 = rect.bottom;
    int ok = 1;
    platform::GlyphMetrics head{};
    int x = rect.left;
    {
        const CTextFontSel music(dc, 0, d, colour, bkMode);
        if (!music.IsSelected())
            return 0;
        const BeatGlyphs glyphs = beatGlyphs(mark->m_bValue);
        if (!drawCharacter(dc, glyphs.m_cHead, x, y0, nullptr, head))
            ok = 0;
        x += head.m_nCellIncX;
        if (glyphs.m_cFlag != 0) {
            platform::GlyphMetrics flag{};
            const int headTop = y0 - head.m_nBlackBoxY;
            if (!drawCharacter(dc, glyphs.m_cFlag, x, y0, &headTop, flag))
                ok = 0;
            x += flag.m_nCellIncX;
        }
        const int dots = mark->m_bDots & 0x0F;
        if (dots != 0) {
            platform::GlyphMetrics dot{};
            if (!dc.GetGlyphMetrics(kDot, dot))
                ok = 0;
            x -= dot.m_nOriginX + dot.m_nCellIncX;
            for (int n = 0; n < dots; ++n) {
                x += dot.m_nCellIncX * 3 / 2;
                if (!drawCharacter(dc, kDot, x, y0, nullptr, dot))
                    ok = 0;
            }
            x += dot.m_nCellIncX;
        }
    }
    // The tempo's size was chosen in points at the screen's resolution: the
    // font is made at the resolution its points are converted at, which on
    // a printer or in a PDF file is the screen's too (the drawing's ratio
    // already scaled d to the device).
    const int dpi = PointSizeDpi(dc);
    const int tenths = dpi > 0 ? 20 * d * kScreenDpi / dpi : 20 * d;
    CFont font;
    if (!MakeFontFaceName(font, tenths, platform::LoadString(kTempoFaceString), dc))
        return 0;
    const CSelectObject<CFont> selected(dc, &font);
    const COLORREF previousColour = dc.SetTextColor(colour);
    const int previousMode = dc.SetBkMode(bkMode);
    const unsigned previousAlign = dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    x += head.m_nBlackBoxX / 2;
    platform::GlyphMetrics zero{};
    dc.GetGlyphMetrics(kDigitZero, zero);
    char text[24];
    const int length = std::snprintf(text, sizeof text, " = %d  ", mark->m_wTempo);
    if (!dc.TextOut(x, y0 - zero.m_nBlackBoxY + zero.m_nOriginY, std::string_view(text, length)))
        ok = 0;
    dc.SetTextAlign(previousAlign);
    dc.SetBkMode(previousMode);
    dc.SetTextColor(previousColour);
    return ok;
}
