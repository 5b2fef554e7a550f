/*
 * Rasterises one music font glyph through FreeType and reports the box of its black pixels, either
 * painting them on a test page or only measuring. Both uses share one renderer and differ in the
 * callback it gets for each black pixel, so a measured box equals the drawn one. A failure to load
 * the font or glyph gives an empty box.
 */
#include "drawn_glyphs.h"

#include "platform/music_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <climits>

namespace
{

// Renders `glyph` and hands each black pixel to `pixel`; the box drawn.
template <typename Pixel>
LRect RenderGlyph(char32_t glyph, int em, int x, int y, Pixel pixel)
{
    // Starts inside out, so the first black pixel sets all four sides.
    LRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return {};
    FT_Face face = nullptr;
    if (FT_New_Face(library, platform::MusicFontPath().c_str(), 0, &face) == 0) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0 &&
            FT_Load_Char(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    // The monochrome bitmap packs eight pixels a byte, leftmost in the highest
                    // bit: column 10 is in byte 1 under mask 0x20.
                    const unsigned char byte = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col / 8];
                    if ((byte & (0x80 >> (col % 8))) == 0)
                        continue;
                    const int px = x + slot->bitmap_left + static_cast<int>(col);
                    // bitmap_top counts upwards from the baseline at y, hence the minus: with y
                    // 100 and bitmap_top 12 the first row is 88.
                    const int py = y - slot->bitmap_top + static_cast<int>(row);
                    pixel(px, py);
                    box.left = std::min(box.left, px);
                    box.top = std::min(box.top, py);
                    box.right = std::max(box.right, px + 1);
                    box.bottom = std::max(box.bottom, py + 1);
                }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return box.left == INT_MAX ? LRect{} : box;
}

} // namespace

LRect DrawMusicGlyph(CTestPage& page, char32_t glyph, int em, int x, int y)
{
    return RenderGlyph(glyph, em, x, y, [&page](int px, int py) {
        // Pixels off the page are skipped here but still widen the returned box.
        if (px >= 0 && py >= 0 && px < page.Width() && py < page.Height())
            page.SetBlack(px, py, true);
    });
}

LRect MusicGlyphBox(char32_t glyph, int em, int x, int y)
{
    return RenderGlyph(glyph, em, x, y, [](int, int) {});
}
