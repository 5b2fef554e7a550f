/*
 * Converts between a stored font description and a QFont. The face name crosses between code page
 * 1252 and UTF-8, and the height between a signed number and a plain pixel size.
 */
#include "dialogs/score_layout/header_font.h"

#include "platform/text_codepage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// The weight of a description that names none.
constexpr int kNormalWeight = 400;
// Screen pixels per inch and points per inch, for a font given in points.
constexpr double kPixelsPerInch = 96.0;
constexpr double kPointsPerInch = 72.0;

} // namespace

QFont FontOfDescription(const FontDescription& description)
{
    // The length is bounded by the field, so a name that fills it without a closing zero is not
    // read past its end.
    const std::size_t length = strnlen(description.m_szFaceName, sizeof description.m_szFaceName);
    QFont font(QString::fromStdString(
        Cp1252ToUtf8(std::string_view(description.m_szFaceName, length))));
    // QFont accepts only pixel sizes above zero, so a height of 0 leaves the default size.
    if (description.m_nHeight != 0)
        font.setPixelSize(std::abs(description.m_nHeight));
    // A weight of 0 or less counts as none and becomes 400; the clamp keeps the rest in the
    // 1..1000 that QFont allows.
    font.setWeight(static_cast<QFont::Weight>(
        std::clamp(description.m_nWeight > 0 ? description.m_nWeight : kNormalWeight, 1, 1000)));
    font.setItalic(description.m_bItalic != 0);
    font.setUnderline(description.m_bUnderline != 0);
    font.setStrikeOut(description.m_bStrikeOut != 0);
    return font;
}

void WriteFontToDescription(const QFont& font, FontDescription& description)
{
    const std::string face = Utf8ToCp1252(font.family().toStdString());
    // Clearing the field first removes the rest of a longer old name, and copying at most one byte
    // less than its size leaves a closing zero.
    std::memset(description.m_szFaceName, 0, sizeof description.m_szFaceName);
    std::memcpy(description.m_szFaceName, face.data(),
                std::min(face.size(), sizeof description.m_szFaceName - 1));
    // pixelSize() is -1 for a font set in points, which is then converted at 96 pixels per inch
    // and rounded: 12 points give 16.5, cut to 16, and 10 points give 13.83, cut to 13.
    const int pixels = font.pixelSize() > 0
                           ? font.pixelSize()
                           : static_cast<int>(font.pointSizeF() * kPixelsPerInch / kPointsPerInch + 0.5);
    // A height of 0 has no sign to keep and is written as negative.
    description.m_nHeight = description.m_nHeight > 0 ? pixels : -pixels;
    description.m_nWeight = static_cast<std::int32_t>(font.weight());
    description.m_bItalic = font.italic() ? 1 : 0;
    description.m_bUnderline = font.underline() ? 1 : 0;
    description.m_bStrikeOut = font.strikeOut() ? 1 : 0;
}
