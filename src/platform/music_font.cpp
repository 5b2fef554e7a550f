/*
 * Measures glyphs of a font file through FreeType. OpenMusicFont sets up library, face and pixel
 * size in that order, undoing the earlier steps when one fails, then hands both handles to a
 * CFreeTypeMusicFont, which frees them. Each measurement loads its glyph into the face's one glyph
 * slot, so even const calls change shared state.
 */
#include "music_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>

namespace platform
{
namespace
{

class CFreeTypeMusicFont : public IMusicFont
{
public:
    CFreeTypeMusicFont(FT_Library library, FT_Face face, int pixelSize)
        : m_library(library), m_face(face), m_nPixelSize(pixelSize)
    {
    }
    ~CFreeTypeMusicFont() override
    {
        // The face goes first: FT_Done_FreeType also destroys the library's faces, which would
        // leave m_face dangling.
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    // A copy would free the same handles twice.
    CFreeTypeMusicFont(const CFreeTypeMusicFont&) = delete;
    CFreeTypeMusicFont& operator=(const CFreeTypeMusicFont&) = delete;

    bool GetGlyphMetrics(char32_t codePoint, GlyphMetrics& metrics) const override
    {
        const FT_UInt index = FT_Get_Char_Index(m_face, codePoint);
        // Index 0 means the font lacks the code point; metrics stays untouched on failure.
        if (index == 0 || FT_Load_Glyph(m_face, index, FT_LOAD_NO_BITMAP) != 0)
            return false;
        const FT_Glyph_Metrics& m = m_face->glyph->metrics; // 26.6 fixed point
        // Adds half a pixel, then drops the fraction: 100 (1.56 pixels) gives 132 >> 6 = 2.
        auto pixels = [](FT_Pos v) { return static_cast<int>((v + 32) >> 6); };
        metrics.m_nBlackBoxX = pixels(m.width);
        metrics.m_nBlackBoxY = pixels(m.height);
        metrics.m_nOriginX = pixels(m.horiBearingX);
        metrics.m_nOriginY = pixels(m.horiBearingY);
        metrics.m_nCellIncX = pixels(m.horiAdvance);
        metrics.m_nCellIncY = 0;
        return true;
    }
    int PixelSize() const override { return m_nPixelSize; }

private:
    FT_Library m_library;
    FT_Face m_face;
    int m_nPixelSize;
};

} // namespace

std::unique_ptr<IMusicFont> OpenMusicFont(const std::string& path, int pixelSize)
{
    FT_Library library = nullptr;
    // The size is tested first, so refusing it leaves no library to free.
    if (pixelSize <= 0 || FT_Init_FreeType(&library) != 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return nullptr;
    }
    return std::make_unique<CFreeTypeMusicFont>(library, face, pixelSize);
}

std::string MusicFontPath()
{
    // A variable set to an empty string counts as unset.
    if (const char* path = std::getenv("ORVANTA_MUSIC_FONT"); path != nullptr && *path != '\0')
        return path;
    return ORVANTA_MUSIC_FONT_FILE;
}

} // namespace platform
