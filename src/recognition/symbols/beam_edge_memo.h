#pragma once
// What the beam traces of one pass over a stave's stems found at each
// column (beam_trace.cpp). Every stem under a beam traces it to the beam's
// far end, so a beam of k stems has most of its columns walked k times,
// from the same rows. What a column gives from a row depends only on the
// page, the side of the edge the stack lies on and the walk's limits, so
// each is read once a pass and the other walks take the answer kept here.
// A memo lives for one pass: the page must not change while it is used.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class CBeamEdgeMemo
{
public:
    // No column kept here yet (no page row is this far up).
    static constexpr std::int16_t kNoColumn = std::numeric_limits<std::int16_t>::min();
    // The stack under the edge not measured yet (no height is negative
    // beyond -1, a white edge pixel).
    static constexpr std::int16_t kUnmeasured = std::numeric_limits<std::int16_t>::min();

    // The last walk's answer at one column: the edge found from row
    // `from` (the edge of the column before), and the height of the stack
    // of lines at it once a walk measured it.
    struct Column {
        std::int16_t from = kNoColumn;
        std::int16_t edge = 0;
        std::int16_t height = kUnmeasured;
    };

    // Walks read a page `width` pixels wide with these limits (the
    // thinnest run taken for an edge, the sliver under it); what was kept
    // for another width or under other limits goes.
    void ReadWith(int width, int thin, int thinRun)
    {
        if (width == m_nWidth && thin == m_nThin && thinRun == m_nThinRun)
            return;
        m_nWidth = std::max(width, 0);
        m_nThin = thin;
        m_nThinRun = thinRun;
        m_aColumns.assign(static_cast<std::size_t>(m_nWidth) * kWalkKinds, Column{});
    }

    // The column kept for page column x (0 <= x < the width read with) that a walk in
    // direction dx, with the stack below the edge (downward) or above it,
    // comes into from row `from`: the one a walk of either direction kept
    // from that row (a column's answer does not depend on the direction),
    // else this direction's, for the walk to fill. Each direction keeps its
    // own: a sloped beam's edge comes into a column from a different row
    // each way, and one column for both would be overwritten back and forth.
    Column& At(int x, int from, int dx, bool downward)
    {
        Column& own = Kept(x, dx, downward);
        if (own.from == from)
            return own;
        Column& other = Kept(x, -dx, downward);
        return other.from == from ? other : own;
    }

private:
    Column& Kept(int x, int dx, bool downward)
    {
        const int kind = (dx > 0 ? 1 : 0) + (downward ? 2 : 0);
        return m_aColumns[static_cast<std::size_t>(kind * m_nWidth + x)];
    }

    // Two directions, each with the stack below or above the edge.
    static constexpr int kWalkKinds = 4;

    int m_nWidth = 0;
    int m_nThin = -1;
    int m_nThinRun = -1;
    std::vector<Column> m_aColumns;
};
