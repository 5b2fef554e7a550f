/*
 * Renders one glyph of the music font through FreeType and passes its slot to a callback, which
 * either copies the pixels into a test page or reads the advance; library and face live only for
 * that one call.
 */
#include "drawn_glyphs.h"

#include "platform/music_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{

// Loads the glyph rendered one bit a pixel and hands the slot to `use`.
template <class Use> bool WithGlyph(char32_t glyph, int height, Use use)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool loaded = false;
    if (FT_New_Face(library, platform::MusicFontPath().c_str(), 0, &face) == 0) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) == 0 &&
            FT_Load_Char(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) ==
                0) {
            // The slot belongs to the face, so `use` must finish with it before FT_Done_Face frees
            // both.
            use(face->glyph);
            loaded = true;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return loaded;
}

} // namespace

bool DrawGlyph(CTestPage& page, char32_t glyph, int height, int x, int y)
{
    return WithGlyph(glyph, height, [&](FT_GlyphSlot slot) {
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col) {
                // Eight pixels share a byte, the leftmost in the high bit: column 10 is in byte 1
                // under mask 0x80 >> 2 = 0x20.
                const unsigned char byte =
                    bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col / 8];
                if ((byte & (0x80 >> (col % 8))) != 0)
                    page.SetBlack(x + slot->bitmap_left + static_cast<int>(col),
                                  y - slot->bitmap_top + static_cast<int>(row), true);
            }
    });
}

int GlyphAdvance(char32_t glyph, int height)
{
    int advance = 0;
    // The advance is in 64ths of a pixel, so 832 gives 13.
    WithGlyph(glyph, height,
              [&](FT_GlyphSlot slot) { advance = static_cast<int>(slot->advance.x >> 6); });
    return advance;
}
