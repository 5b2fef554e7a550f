/*
 * Asks the font for the metrics of each glyph part in the platform's character table and counts a
 * failed query as a missing glyph. The outcome travels as a string: empty means the font passed,
 * anything else becomes the detail of the warning box.
 */
#include "app/music_font_check.h"

#include "platform/message_box.h"
#include "platform/music_font.h"

#include <cstdio>
#include <memory>

namespace
{

constexpr int IDS_APP_CAPTION_TEXT = 57344;
// Enough names to show which glyphs are missing without a page of them.
constexpr int kMissingNamesShown = 5;
// Glyph metrics are asked at a size where every glyph has a box.
constexpr int kCheckPixelSize = 100;

std::string codePointText(char32_t codePoint)
{
    // The longest result, "U+" with eight hex digits and the terminator, takes 11 bytes, so it
    // fits. Shorter values are padded to four digits: 0x41 gives U+0041.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

} // namespace

std::string FindMusicFontProblem(const std::string& path)
{
    const std::unique_ptr<platform::IMusicFont> font =
        platform::OpenMusicFont(path, kCheckPixelSize);
    if (font == nullptr)
        return "the file " + path + " cannot be read as a font";
    int missing = 0;
    std::string names;
    for (const platform::MusicCharacter& character : platform::MusicCharacters()) {
        for (int i = 0; i < character.PartCount(); ++i) {
            const platform::MusicGlyphPart& part = character.parts[i];
            platform::GlyphMetrics metrics;
            if (font->GetGlyphMetrics(part.codePoint, metrics))
                continue;
            // Counting goes on after the names stop: with 7 missing, the text says 7, names five
            // and ends in ", ...". A code point shared by two parts counts twice.
            if (++missing <= kMissingNamesShown)
                names += (names.empty() ? "" : ", ") + std::string{part.name} + " (" +
                         codePointText(part.codePoint) + ")";
        }
    }
    if (missing == 0)
        return {};
    return "the font " + path + " lacks " + std::to_string(missing) + " glyphs: " + names +
           (missing > kMissingNamesShown ? ", ..." : "");
}

bool CheckMusicFont()
{
    const std::string problem = FindMusicFontProblem(platform::MusicFontPath());
    if (problem.empty())
        return true;
    platform::Message message;
    message.textId = IDS_MUSIC_FONT_INCOMPLETE;
    message.captionId = IDS_APP_CAPTION_TEXT;
    message.icon = platform::MsgIcon::Warning;
    message.detail = problem;
    platform::ShowMessage(message);
    return false;
}
