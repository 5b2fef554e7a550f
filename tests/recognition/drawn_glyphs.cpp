#include "recognition/drawn_glyphs.h"

#include "platform/music_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <climits>
#include <filesystem>
#include <utility>

namespace
{

// Loads glyph `index` of the font at `path` (a character when `byName` is
// empty, else the glyph of that name) rendered one bit a pixel and hands
// the slot to `use`; false when the font or the glyph does not load.
template <class Use> bool WithFontGlyph(const std::string& path, char32_t glyph, const char* name, int em, Use use)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool loaded = false;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        constexpr FT_Int32 kMono = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
        const FT_UInt index =
            name != nullptr ? FT_Get_Name_Index(face, name) : FT_Get_Char_Index(face, static_cast<FT_ULong>(glyph));
        if (index != 0 && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0 &&
            FT_Load_Glyph(face, index, kMono) == 0) {
            use(face->glyph);
            loaded = true;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return loaded;
}

template <class Use> bool WithGlyph(char32_t glyph, int em, Use use)
{
    return WithFontGlyph(platform::MusicFontPath(), glyph, nullptr, em, use);
}

// Hands each black pixel of the rendered slot, placed with its origin at
// (x, y), to `pixel`; the box drawn, empty for none.
template <typename Pixel> LRect PlacePixels(FT_GlyphSlot slot, int x, int y, Pixel pixel)
{
    LRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const unsigned char byte = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col / 8];
            if ((byte & (0x80 >> (col % 8))) == 0)
                continue;
            const int px = x + slot->bitmap_left + static_cast<int>(col);
            const int py = y - slot->bitmap_top + static_cast<int>(row);
            pixel(px, py);
            box.left = std::min(box.left, px);
            box.top = std::min(box.top, py);
            box.right = std::max(box.right, px + 1);
            box.bottom = std::max(box.bottom, py + 1);
        }
    return box.left == INT_MAX ? LRect{} : box;
}

// Renders `glyph` and hands each black pixel to `pixel`: the box drawn, and
// whether the glyph loaded.
template <typename Pixel> std::pair<LRect, bool> RenderGlyph(char32_t glyph, int em, int x, int y, Pixel pixel)
{
    LRect box{};
    const bool loaded = WithGlyph(glyph, em, [&](FT_GlyphSlot slot) { box = PlacePixels(slot, x, y, pixel); });
    return {box, loaded};
}

auto onPage(CTestPage& page)
{
    return [&page](int px, int py) {
        if (px >= 0 && py >= 0 && px < page.Width() && py < page.Height())
            page.SetBlack(px, py, true);
    };
}

} // namespace

LRect DrawMusicGlyph(CTestPage& page, char32_t glyph, int em, int x, int y)
{
    return RenderGlyph(glyph, em, x, y, onPage(page)).first;
}

LRect MusicGlyphBox(char32_t glyph, int em, int x, int y)
{
    return RenderGlyph(glyph, em, x, y, [](int, int) {}).first;
}

bool DrawGlyph(CTestPage& page, char32_t glyph, int em, int x, int y)
{
    return RenderGlyph(glyph, em, x, y, onPage(page)).second;
}

int GlyphAdvance(char32_t glyph, int em)
{
    int advance = 0;
    WithGlyph(glyph, em, [&](FT_GlyphSlot slot) { advance = static_cast<int>(slot->advance.x >> 6); });
    return advance;
}

std::string LilyPondFontPath()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/lilypond", error)) {
        const std::filesystem::path font = entry.path() / "fonts" / "otf" / "emmentaler-20.otf";
        if (std::filesystem::exists(font, error))
            return font.string();
    }
    return {};
}

LRect DrawNamedGlyph(CTestPage& page, const std::string& font, const char* name, int em, int x, int y)
{
    LRect box{};
    WithFontGlyph(font, 0, name, em, [&](FT_GlyphSlot slot) { box = PlacePixels(slot, x, y, onPage(page)); });
    return box;
}

LRect NamedGlyphBox(const std::string& font, const char* name, int em)
{
    LRect box{};
    WithFontGlyph(font, 0, name, em, [&](FT_GlyphSlot slot) { box = PlacePixels(slot, 0, 0, [](int, int) {}); });
    return box;
}
