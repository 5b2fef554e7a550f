/*
 * Makes the default styles by joining a constant list of fonts with names loaded from the string
 * table, and manages the process-wide style table. Constructing a CTextStyleTable runs that build,
 * so the string table and the voice colours must be ready before CreateTextStyles is called. Users
 * of g_pTextStyles have to allow for null, before creation as well as after a failed one.
 */
#include "text_styles.h"

#include "platform/string_table.h"
#include "voice_colours.h"

#include <cstring>
#include <new>

std::unique_ptr<CTextStyleTable> g_pTextStyles;

namespace
{

constexpr std::uint8_t kDefaultCharSet = 1;

struct DefaultStyle {
    int nameId;
    std::int32_t height;
    std::int32_t weight;
    std::uint8_t italic;
    const char* face;
};

// Each name begins with a space, as the string table holds it.
constexpr DefaultStyle kDefaults[] = {
    {24580, -16, 0, 0, "Times New Roman"},   // " Default"
    {24581, -13, 0, 0, "Times New Roman"},   // " Lyric"
    {33209, -29, 700, 0, "Times New Roman"}, // " Title (header)"
    {33208, -21, 0, 1, "Arial"},             // " Composer name (header)"
    {33210, -14, 700, 1, "Times New Roman"}, // " Instrument name"
};
// Position of the lyric entry in kDefaults; reordering that list means changing this number too.
constexpr int kLyricStyle = 1;

void copyText(char* to, std::size_t capacity, std::string_view text)
{
    // Clearing the field first leaves no stray bytes behind the text in a record stored byte for
    // byte. A 64-byte name takes at most 63 characters, so its last byte stays zero.
    std::memset(to, 0, capacity);
    std::memcpy(to, text.data(), std::min(text.size(), capacity - 1));
}

} // namespace

std::vector<TextStyle> DefaultTextStyles()
{
    std::vector<TextStyle> styles(std::size(kDefaults));
    for (std::size_t i = 0; i < styles.size(); ++i) {
        TextStyle& style = styles[i];
        style = TextStyle{};
        copyText(style.m_szName, sizeof style.m_szName, platform::LoadString(kDefaults[i].nameId));
        style.m_Font.m_nHeight = kDefaults[i].height;
        style.m_Font.m_nWeight = kDefaults[i].weight;
        style.m_Font.m_bItalic = kDefaults[i].italic;
        style.m_Font.m_bCharSet = kDefaultCharSet;
        copyText(style.m_Font.m_szFaceName, sizeof style.m_Font.m_szFaceName, kDefaults[i].face);
    }
    // Voice 1's colour: lyrics are sung by the first voice.
    styles[kLyricStyle].m_dwColour = g_VoiceColours[1];
    return styles;
}

CTextStyleTable::CTextStyleTable() : m_aStyles(DefaultTextStyles()) {}

TextStyle* CTextStyleTable::GetAt(int index)
{
    return index >= 0 && index < GetCount() ? &m_aStyles[static_cast<std::size_t>(index)] : nullptr;
}

const TextStyle* CTextStyleTable::GetAt(int index) const
{
    return const_cast<CTextStyleTable*>(this)->GetAt(index);
}

void CreateTextStyles()
{
    // The old table goes first, so a failed allocation leaves null and not the former styles.
    DestroyTextStyles();
    try {
        g_pTextStyles = std::make_unique<CTextStyleTable>();
    } catch (const std::bad_alloc&) {
        g_pTextStyles.reset();
    }
}

void DestroyTextStyles()
{
    g_pTextStyles.reset();
}
