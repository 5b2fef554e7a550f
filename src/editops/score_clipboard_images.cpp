/*
 * Turns a score part, page or system in memory into the packed record that a clipboard block
 * holds. Each function starts from a zeroed image and never fills the child-handle slots, so they
 * stay zero. The selection mark is cleared in the image only; the node, taken by const reference,
 * keeps it. Children are not followed: an image carries just their count, and the caller must
 * write that many child blocks after it.
 */
#include "editops/score_clipboard_format.h"

#include <cstring>

// Each image copies the node's fields one by one: the in-memory node holds
// 64-bit handles and may be padded differently, the image never.

ScorePartImage MakeScorePartImage(const ScorePart& part)
{
    ScorePartImage image{};
    image.m_bFlags = static_cast<std::uint8_t>(part.m_bFlags & ~kNodeSelected);
    std::memcpy(image.m_abKept, part.m_abKept, sizeof image.m_abKept);
    image.m_bFlags2 = part.m_bFlags2;
    image.m_Format = part.m_Format;
    image.m_Master = part.m_Master;
    std::memcpy(image.m_aParts, part.m_aParts, sizeof image.m_aParts);
    std::memcpy(image.m_aMidi, part.m_aMidi, sizeof image.m_aMidi);
    image.m_wWord = part.m_wWord;
    image.m_bHeaderVisibility = part.m_bHeaderVisibility;
    image.m_bFlags3 = part.m_bFlags3;
    std::memcpy(image.m_szName, part.m_szName, sizeof image.m_szName);
    std::memcpy(image.m_szAbbrev, part.m_szAbbrev, sizeof image.m_szAbbrev);
    image.m_nPageCount = part.m_nPageCount;
    return image;
}

ScorePageImage MakeScorePageImage(const ScorePage& page)
{
    ScorePageImage image{};
    std::memcpy(image.m_abKept, page.m_abKept, sizeof image.m_abKept);
    // Only the mark goes; the other bits of byte 0, such as bit 6, travel with the image.
    image.m_abKept[0] &= static_cast<std::uint8_t>(~kNodeSelected);
    image.m_Format = page.m_Format;
    std::memcpy(image.m_szName, page.m_szName, sizeof image.m_szName);
    image.m_wTag = page.m_wTag;
    image.m_nSystemCount = page.m_nSystemCount;
    return image;
}

ScoreSystemImage MakeScoreSystemImage(const ScoreSystem& system)
{
    ScoreSystemImage image{};
    std::memcpy(image.m_abKept, system.m_abKept, sizeof image.m_abKept);
    image.m_abKept[0] &= static_cast<std::uint8_t>(~kNodeSelected);
    image.m_StaffTable = system.m_StaffTable;
    image.m_rcSystem = system.m_rcSystem;
    image.m_nStaveCount = system.m_nStaveCount;
    return image;
}
