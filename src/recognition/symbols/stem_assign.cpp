// A chord found in two neighbouring staves stays with one of them: its
// heads that lie on the other stave are given to that stave as cross-staff
// heads with that stave's position codes.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_stave_params.h"

#include <algorithm>

namespace
{

// Staff position code of the other stave's bottom line.
constexpr int kAssignBottomLineCode = 128;
// One staff step is an eighth of the staff height, rounded, at least 1.
constexpr int kAssignStepsPerStaff = 8;

int HeadOverlapScore(const LRect& a, const LRect& b)
{
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w + h : -1;
}

} // namespace

void CLocStem::AssignToStave(const CLocStem& other, const CLocStaveParams& otherParams, int fromTop)
{
    m_bCopied = 0;
    if (m_nNotes < 2)
        return;
    const SPoint start = otherParams.GetStartPoint();
    const int top = start.y + static_cast<int>((m_rcStem.left - start.x) * otherParams.m_dSlope);
    const int bottom = top + otherParams.m_nStaffHeight;
    const int step = std::max((otherParams.m_nStaffHeight + kAssignStepsPerStaff / 2) / kAssignStepsPerStaff, 1);

    OrderNoteHeads();
    const int mark = fromTop != 0 ? -1 : 1;
    // From the head nearest the other stave to the second farthest.
    for (int k = 0; k + 1 < m_nNotes; ++k) {
        CLocNote& head = *m_pOrder[static_cast<std::size_t>(fromTop != 0 ? k : m_nNotes - 1 - k)];
        const int centre = (head.m_rcHead.top + head.m_rcHead.bottom) / 2;
        const int half = head.m_rcHead.Height() / 2;
        if (centre < top - half || centre > bottom + half)
            continue;
        head.m_nCross = mark;
        int best = -1;
        int pos = (step / 2 + bottom - centre) / step + kAssignBottomLineCode;
        for (int j = 0; j + 1 < other.m_nNotes; ++j) {
            const CLocNote& theirs = other.m_Note[static_cast<std::size_t>(j)];
            const int score = HeadOverlapScore(head.m_rcHead, theirs.m_rcHead);
            if (score > best) {
                best = score;
                pos = theirs.m_nPos;
            }
        }
        head.m_nPos = pos;
    }
}
