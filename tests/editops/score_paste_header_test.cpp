// The styles at the head of a clipboard block merged into the target score's
// table: a used style equal to one there maps to it (the first of equals),
// a used style the table lacks is appended, an unused one gets no entry and
// its texts fall back to style 0.

#include "editops/score_clipboard_format.h"
#include "editops/score_paste_header.h"
#include "store/text_styles.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

TextStyle styleNamed(const char* name, std::uint32_t colour)
{
    TextStyle style{};
    std::strncpy(style.m_szName, name, sizeof style.m_szName - 1);
    style.m_Font.m_nHeight = -12;
    style.m_dwColour = colour;
    return style;
}

// A block of the styles and one empty staff-content kind byte.
std::vector<std::uint8_t> blockOf(const std::vector<TextStyle>& styles)
{
    std::vector<std::uint8_t> block(2);
    const auto count = static_cast<std::uint16_t>(styles.size());
    std::memcpy(block.data(), &count, 2);
    for (const TextStyle& style : styles) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&style);
        block.insert(block.end(), bytes, bytes + sizeof style);
    }
    block.push_back(SCK_STAFF_CONTENT);
    return block;
}

} // namespace

TEST(ScorePasteHeader, UsedStylesMapOntoEqualOnesOrAreAppended)
{
    CTextStyleTable target;
    target.SetEntries({styleNamed("Body", 0), styleNamed("Lyric", 0), styleNamed("Body", 0)});

    TextStyle same = styleNamed("Body", 0);
    same.m_dwFlags = kTextStyleUsed;
    TextStyle red = styleNamed("Body", 0x0000FF);
    red.m_dwFlags = kTextStyleUsed;
    const TextStyle unused = styleNamed("Title", 0);
    TextStyle fresh = styleNamed("Chord names", 0);
    fresh.m_dwFlags = kTextStyleUsed;
    const std::vector<std::uint8_t> block = blockOf({same, red, unused, fresh});

    ClipboardStyles styles;
    std::size_t position = 0;
    EXPECT_EQ(ParseClipboardHeader(&target, block.data(), block.size(), styles, position),
              SCK_STAFF_CONTENT);
    EXPECT_EQ(position, block.size());

    struct Row {
        const char* name;
        int clipboardIndex;
        int mapped;
    };
    const Row rows[] = {
        {"equal to the first of two equal entries", 0, 0},
        {"another colour: appended", 1, 3},
        {"not used: no entry, style 0", 2, 0},
        {"a new name: appended after", 3, 4},
        {"past the block's styles: style 0", 9, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(styles.Map(row.clipboardIndex), row.mapped) << row.name;
    ASSERT_EQ(target.GetCount(), 5);
    EXPECT_EQ(target.GetAt(3)->m_dwColour, 0x0000FFu);
    EXPECT_EQ(target.GetAt(3)->m_dwFlags & kTextStyleUsed, 0u) << "the used bit stays behind";
    EXPECT_STREQ(target.GetAt(4)->m_szName, "Chord names");
}

TEST(ScorePasteHeader, ABlockTooShortForItsStylesReadsAsNone)
{
    const std::vector<std::uint8_t> block = {2, 0, SCK_STAFF_CONTENT};
    ClipboardStyles styles;
    std::size_t position = 0;
    CTextStyleTable target;
    const int before = target.GetCount();
    EXPECT_EQ(ParseClipboardHeader(&target, block.data(), block.size(), styles, position), 0);
    EXPECT_EQ(target.GetCount(), before);
}
