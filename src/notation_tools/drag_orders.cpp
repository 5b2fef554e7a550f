// The orders in which the tracker moves its chords: a chord never moves into
// a neighbour that has not moved yet, so the leftmost chords of every staff
// go first to the left and the rightmost first to the right.

#include "vovdoc/drag_tracker.h"

#include <algorithm>

void CDragTracker::ComputeStaffRange()
{
    m_nMinStaff = INT_MAX;
    m_nMaxStaff = INT_MIN;
    for (const DragItem& item : m_items) {
        m_nMinStaff = std::min(m_nMinStaff, item.m_nStaff);
        m_nMaxStaff = std::max(m_nMaxStaff, item.m_nStaff);
    }
}

// Invariant: the items are grouped by staff in ascending order and lie in
// stream order within a staff (the order of collection).
void CDragTracker::BuildOrders()
{
    const int count = static_cast<int>(m_items.size());
    m_orderLeft.assign(count, -1);
    m_orderRight.assign(count, -1);
    if (count == 0)
        return;
    if (m_nMinStaff == m_nMaxStaff) {
        for (int n = 0; n < count; ++n) {
            m_orderLeft[n] = n;
            m_orderRight[n] = count - 1 - n;
        }
        return;
    }
    // Each staff's items as a range [first, end) of the item array.
    struct Range {
        int first;
        int end;
    };
    std::vector<Range> staves;
    for (int n = 0; n < count; ++n) {
        if (n == 0 || m_items[n].m_nStaff != m_items[n - 1].m_nStaff)
            staves.push_back({n, n});
        staves.back().end = n + 1;
    }
    // One pass takes the next item of every staff that has one left, from the
    // lowest staff for the left order and from the highest for the right.
    int taken = 0;
    for (int pass = 0; taken < count; ++pass) {
        for (const Range& staff : staves)
            if (staff.first + pass < staff.end)
                m_orderLeft[taken++] = staff.first + pass;
    }
    taken = 0;
    for (int pass = 0; taken < count; ++pass) {
        for (auto staff = staves.rbegin(); staff != staves.rend(); ++staff)
            if (staff->end - 1 - pass >= staff->first)
                m_orderRight[taken++] = staff->end - 1 - pass;
    }
}
