#pragma once
// The walks over a page's systems and staves that the selection operations
// share, through the work cursor 3, and the stave-relative forms of page
// rectangles.

#include "platform/rect.h"
#include "store/records/record_view.h"
#include "store/score_tree.h"
#include "store/stave_block.h"

#include <cstdint>

class CEditScore;

inline constexpr int kSelectionWork = 3;

// The mark byte of a node: a score part's flags, a page's, system's or
// stave's first byte.
inline bool HasMark(std::uint8_t leading, std::uint8_t bit)
{
    return (leading & bit) != 0;
}
inline void SetMark(std::uint8_t& leading, std::uint8_t bit, bool on)
{
    leading = on ? static_cast<std::uint8_t>(leading | bit)
                 : static_cast<std::uint8_t>(leading & ~bit);
}

// Puts the work cursor on the page of cursor `row`; false when it has none.
bool SelectRowPage(CEditScore& score, int row);

// The page rectangle of a system; an SRect widened.
LRect SystemPageRect(const ScoreSystem& system);

// The stave's origin on its page (its staff rectangle's left and top).
SPoint StaveOriginOf(const std::uint8_t* staveBlock);

// Calls visit(offset, record) for every record of a stave block's stream in
// order while visit returns true, stopping at a record whose size byte is
// impossible.
template <typename Visit> void ForEachBlockRecord(std::uint8_t* staveBlock, Visit&& visit)
{
    const int used = StaveHeaderOf(staveBlock)->m_nUsed;
    std::uint8_t* stream = StaveStreamOf(staveBlock);
    for (int at = 0; at + 8 <= used;) {
        std::uint8_t* record = stream + at;
        if (RecordSizeOf(record) < 8 || at + RecordSizeOf(record) > used || !visit(at, record))
            return;
        at += RecordSizeOf(record);
    }
}
