/*
 * Turns a styled face name into a LogFont and has the font made from it.
 */
#include "font_face_name.h"

#include <algorithm>
#include <string>

bool MakeFontFaceName(CFont& font, int tenthsOfPoint, std::string_view faceName, const CDC& dc)
{
    constexpr std::string_view kBold = " Bold";
    constexpr std::string_view kItalic = " Italic";
    LogFont description;
    description.lfHeight = tenthsOfPoint;
    const std::size_t bold = faceName.find(kBold);
    const std::size_t italic = faceName.find(kItalic);
    if (bold != std::string_view::npos)
        description.lfWeight = FW_BOLD;
    description.lfItalic = italic != std::string_view::npos;
    // npos is the largest size_t, so min gives the earlier word found or, with neither, keeps the
    // whole name: "Times New Roman Bold Italic" is cut at 15.
    description.lfFaceName = std::string(faceName.substr(0, std::min(bold, italic)));
    return font.CreatePointFontIndirect(description, dc);
}
