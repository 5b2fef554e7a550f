// A new candidate joined with those it touches: the union replaces them and
// is added again, so merging cascades until it touches nothing else.

#include "recognition/localizers/candidate_scanner.h"

#include "recognition/localizers/score_words.h"

#include <algorithm>
#include <cstdlib>

namespace
{

bool CornerOfIn(const SRect& a, const SRect& b)
{
    return b.Contains(a.left, a.top) || b.Contains(a.right, a.top) || b.Contains(a.left, a.bottom) ||
           b.Contains(a.right, a.bottom);
}

// Two rectangles touch when a corner of one lies inside or on the border of
// the other.
bool CornersTouch(const SRect& a, const SRect& b)
{
    // A corner inside the other box needs the two boxes, borders
    // included, to share columns and rows: most candidates a new one is
    // held against lie apart, told so by the first of these tests.
    if (a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top)
        return false;
    return CornerOfIn(a, b) || CornerOfIn(b, a);
}

} // namespace

void CCandidateScanner::AddCandidate(const SRect& rect, bool merge)
{
    if (!m_bCellsHold) {
        m_Cells.Reset(m_rcPage.right, m_rcPage.bottom);
        for (std::size_t i = 0; i < m_Candidates.size(); ++i)
            m_Cells.Add(static_cast<int>(i), Extent(m_Candidates[i]));
        m_bCellsHold = true;
    }
    SRect current = rect;
    while (merge) {
        // The last candidate in the list that touches: only those sharing
        // a cell with the new one can.
        int found = -1;
        m_Cells.ForEachNear(LRect{current.left, current.top, current.right, current.bottom}, [&](int i) {
            if (i > found && CornersTouch(ToSRect(Extent(m_Candidates[static_cast<std::size_t>(i)])), current))
                found = i;
        });
        if (found < 0)
            break;
        const SRect other = ToSRect(Extent(m_Candidates[static_cast<std::size_t>(found)]));
        const int last = static_cast<int>(m_Candidates.size()) - 1;
        m_Cells.Remove(found, Extent(m_Candidates[static_cast<std::size_t>(found)]));
        if (found != last)
            m_Cells.Renumber(last, found, Extent(m_Candidates.back()));
        m_Candidates[static_cast<std::size_t>(found)] = m_Candidates.back();
        m_Candidates.pop_back();
        current = {std::min(other.left, current.left), std::min(other.top, current.top),
                   std::max(other.right, current.right), std::max(other.bottom, current.bottom)};
    }
    if (m_Candidates.size() == m_Candidates.capacity())
        m_Candidates.reserve(m_Candidates.capacity() + kCandidateGrowth);
    m_Candidates.push_back(current);
    m_Cells.Add(static_cast<int>(m_Candidates.size()) - 1, Extent(current));
}
