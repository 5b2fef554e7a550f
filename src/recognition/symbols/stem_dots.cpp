// The dots of a chord: the count most heads have, and dots taken off where
// another symbol covers them.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_rects.h"

#include <algorithm>

namespace
{

// Dots of a head lost whole when another symbol covers more than 3/4 of their width.
constexpr int kCoveredQuarters = 3;
constexpr int kMostDots = 3;

// `dots` less the part `cover` takes off one end; `dots` as it is when
// `cover` does not span it across one way and reach past one end.
LRect SubtractEnd(const LRect& dots, const LRect& cover)
{
    LRect rest = dots;
    if (cover.top <= dots.top && cover.bottom >= dots.bottom) {
        if (cover.left <= dots.left && cover.right < dots.right)
            rest.left = cover.right;
        else if (cover.right >= dots.right && cover.left > dots.left)
            rest.right = cover.left;
    } else if (cover.left <= dots.left && cover.right >= dots.right) {
        if (cover.top <= dots.top && cover.bottom < dots.bottom)
            rest.top = cover.bottom;
        else if (cover.bottom >= dots.bottom && cover.top > dots.top)
            rest.bottom = cover.top;
    }
    return rest;
}

// Dots in a strip: each dot about half the strip's height across with a gap of its size.
int DotsInStrip(const LRect& strip)
{
    const int h = strip.Height();
    return ((strip.Width() + h / 4) / std::max((h + 1) / 2, 1) + 2) / 3;
}

} // namespace

void CLocStem::DecideDots()
{
    std::array<int, kMostDots + 1> heads{};
    for (int k = 0; k < m_nNotes; ++k)
        ++heads[static_cast<std::size_t>(std::clamp(m_Note[static_cast<std::size_t>(k)].m_nDots, 0, kMostDots))];
    int count = 0;
    for (int n = 1; n <= kMostDots; ++n)
        if (heads[static_cast<std::size_t>(n)] > heads[static_cast<std::size_t>(count)])
            count = n;
    m_nDots = count;
    if (count == 0)
        return;
    int right = m_rcHeads.right;
    for (int k = 0; k < m_nNotes; ++k)
        if (m_Note[static_cast<std::size_t>(k)].m_nDots == count)
            right = std::max(right, m_Note[static_cast<std::size_t>(k)].m_rcDots.right);
    m_xDotsRight = right;
    m_rcBounds.right = std::max(m_rcBounds.right, right);
}

int CLocStem::TrimDots(const LRect& rect)
{
    if (m_nDots == 0)
        return 0;
    bool changed = false;
    for (int k = 0; k < m_nNotes; ++k) {
        CLocNote& head = m_Note[static_cast<std::size_t>(k)];
        if (head.m_nDots == 0)
            continue;
        const LRect common = IntersectRect(head.m_rcDots, rect);
        if (common.IsEmpty())
            continue;
        if (head.m_nDots == 1 || common.Width() * 4 > kCoveredQuarters * head.m_rcDots.Width()) {
            head.m_nDots = 0;
            head.m_rcDots = LRect{};
            changed = true;
            continue;
        }
        const LRect rest = SubtractEnd(head.m_rcDots, rect);
        const int left = rest.IsEmpty() ? 0 : DotsInStrip(rest);
        if (left < head.m_nDots) {
            head.m_nDots = left;
            head.m_rcDots = rest;
            changed = true;
        }
    }
    if (!changed)
        return 0;
    DecideDots();
    return 1;
}
