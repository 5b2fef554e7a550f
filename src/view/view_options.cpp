/*
 * Converts between the settings block and ViewDrawOptions, byte by byte at fixed offsets with the
 * low byte first, so neither alignment nor the machine's byte order matters. Decode and Encode
 * mirror each other except for the chord font and chord colour, which are only read. Encode leaves
 * every byte it has no field for, so it should be given the existing block rather than a blank
 * one. Both check the size before touching anything, which the unchecked helpers rely on.
 */
#include "view_options.h"

#include <algorithm>

namespace
{

COLORREF colourAt(std::span<const std::uint8_t> block, int offset)
{
    // The top byte is widened to unsigned before the shift, as an int could overflow into its sign
    // bit. Bytes C0 80 00 00 give 0x000080C0, which is RGB(192, 128, 0).
    return static_cast<COLORREF>(block[offset] | block[offset + 1] << 8 | block[offset + 2] << 16 |
                                 static_cast<std::uint32_t>(block[offset + 3]) << 24);
}

void putColour(std::span<std::uint8_t> block, int offset, COLORREF colour)
{
    for (int n = 0; n < 4; ++n)
        block[offset + n] = static_cast<std::uint8_t>(colour >> (8 * n));
}

std::int32_t dwordAt(std::span<const std::uint8_t> block, std::size_t offset)
{
    // The cast brings negative values back: F0 FF FF FF reads as 0xFFFFFFF0 and becomes the height
    // -16.
    return static_cast<std::int32_t>(colourAt(block, static_cast<int>(offset)));
}

} // namespace

LogFont DecodeChordFont(std::span<const std::uint8_t> block)
{
    LogFont font;
    if (block.size() < static_cast<std::size_t>(kVovViewBlockSize))
        return font;
    const std::size_t at = kVovViewChordFont;
    font.lfHeight = dwordAt(block, at + kChordFontHeight);
    font.lfWidth = dwordAt(block, at + kChordFontWidth);
    font.lfWeight = dwordAt(block, at + kChordFontWeight);
    font.lfItalic = block[at + kChordFontItalic] != 0;
    font.lfUnderline = block[at + kChordFontUnderline] != 0;
    const auto face = block.subspan(at + kChordFontFace, kChordFontFaceBytes);
    // A name that fills all 32 bytes has no zero; find then returns the end, and the name stops at
    // offset 170, where the chord colour starts.
    const auto end = std::find(face.begin(), face.end(), 0);
    font.lfFaceName.assign(face.begin(), end);
    return font;
}

bool ViewDrawOptions::Decode(std::span<const std::uint8_t> block)
{
    if (block.size() < static_cast<std::size_t>(kVovViewBlockSize))
        return false;
    m_wOptions = static_cast<std::uint16_t>(block[0] | block[1] << 8);
    m_bMeasureNumbers = block[2];
    m_crPageBackground = colourAt(block, 8);
    m_crDefault = colourAt(block, 16);
    m_crDimmed = colourAt(block, 20);
    m_crHighlight = colourAt(block, 56);
    m_crHidden = colourAt(block, 60);
    m_crNoVoice = colourAt(block, 68);
    for (int voice = 0; voice < 4; ++voice) {
        // Voice 3 reads offsets 84 and 100, so the two tables end just before the controller byte
        // at 104.
        m_acrVoice[voice] = colourAt(block, 72 + 4 * voice);
        m_acrHiddenVoice[voice] = colourAt(block, 88 + 4 * voice);
    }
    m_bControllers = block[104];
    m_bControllerSizes = block[105];
    m_bChordFlags = block[106];
    m_bChordValue = block[107];
    m_wPageNumbers = static_cast<std::uint16_t>(block[108] | block[109] << 8);
    m_ChordFont = DecodeChordFont(block);
    m_crChordColour = colourAt(block, static_cast<int>(kVovViewChordColour));
    return true;
}

bool ViewDrawOptions::Encode(std::span<std::uint8_t> block) const
{
    if (block.size() < static_cast<std::size_t>(kVovViewBlockSize))
        return false;
    // The cast keeps the low byte: 0x82F0 is stored as F0, then 82.
    block[0] = static_cast<std::uint8_t>(m_wOptions);
    block[1] = static_cast<std::uint8_t>(m_wOptions >> 8);
    block[2] = m_bMeasureNumbers;
    putColour(block, 8, m_crPageBackground);
    putColour(block, 16, m_crDefault);
    putColour(block, 20, m_crDimmed);
    putColour(block, 56, m_crHighlight);
    putColour(block, 60, m_crHidden);
    putColour(block, 68, m_crNoVoice);
    for (int voice = 0; voice < 4; ++voice) {
        putColour(block, 72 + 4 * voice, m_acrVoice[voice]);
        putColour(block, 88 + 4 * voice, m_acrHiddenVoice[voice]);
    }
    block[104] = m_bControllers;
    block[105] = m_bControllerSizes;
    block[106] = m_bChordFlags;
    block[107] = m_bChordValue;
    block[108] = static_cast<std::uint8_t>(m_wPageNumbers);
    block[109] = static_cast<std::uint8_t>(m_wPageNumbers >> 8);
    return true;
}
