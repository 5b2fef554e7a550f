#pragma once
// Stems built by hand for the revision tests: heads on positions beside a
// stem, in the geometry below, read back as text.

#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/loc_stem.h"

#include <algorithm>
#include <string>
#include <vector>

// A head as the tables describe it.
struct HandHead {
    bool left = false;
    int pos = 128;
    bool filled = true;
};

// Hand geometry: staff height 40, the bottom line (128) at y 200, a step 5
// pixels; heads 12 by 8 beside a stem 2 wide.
inline constexpr int kHandStaffHeight = 40;
inline constexpr int kHandHeadWidth = 12;
inline constexpr int kHandHeadHeight = 8;

inline int HeadCentre(int pos)
{
    return 200 - (pos - 128) * 5;
}

// A stem at x `left` from `top` to `bottom` with `heads`, stored left heads
// first, each side top to bottom, its direction given.
inline CLocStem MakeStem(int left, int top, int bottom, bool down, std::vector<HandHead> heads)
{
    std::stable_sort(heads.begin(), heads.end(),
                     [](const HandHead& a, const HandHead& b) { return a.left != b.left ? a.left : a.pos > b.pos; });
    CLocStem stem;
    stem.Reset();
    stem.m_bValid = 1;
    stem.m_rcStem = {left, top, left + 2, bottom};
    stem.m_rcBounds = stem.m_rcStem;
    stem.m_bDown = down ? 1 : 0;
    for (const HandHead& head : heads) {
        CLocNote& note = stem.m_Note[static_cast<std::size_t>(stem.m_nNotes++)];
        const int x = head.left ? left - kHandHeadWidth : left + 2;
        const int y = HeadCentre(head.pos) - kHandHeadHeight / 2;
        note.InitFromRect(head.pos, {x, y, x + kHandHeadWidth, y + kHandHeadHeight});
        note.m_bLeft = head.left ? 1 : 0;
        note.m_bFilled = head.filled ? 1 : 0;
        ++(head.left ? stem.m_nLeft : stem.m_nRight);
    }
    stem.UpdateBounds(1);
    return stem;
}

// The heads as "L130 R131", in array order.
inline std::string HeadText(const CLocStem& stem)
{
    std::string text;
    for (int k = 0; k < stem.m_nNotes; ++k)
        text += (k ? " " : "") + std::string(stem.m_Note[static_cast<std::size_t>(k)].m_bLeft ? "L" : "R") +
                std::to_string(stem.m_Note[static_cast<std::size_t>(k)].m_nPos);
    return text;
}

inline CLocStaveParams HandParams()
{
    CLocStaveParams params;
    params.m_nStaffHeight = kHandStaffHeight;
    return params;
}
