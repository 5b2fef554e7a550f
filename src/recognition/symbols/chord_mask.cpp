// A localized chord blanked in the page mask, so that the later scans of
// the page pass over it: the stem and its flag, each head (kept off the
// staff lines beside it), and the accidentals.

#include "recognition/symbols/loc_stem.h"

#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/page_mask.h"

#include <algorithm>

namespace
{

// The stem is widened by its width, at least 2 pixels, on each side, and
// lengthened by a quarter line spacing at each end.
constexpr int kNarrowestStemMargin = 2;
constexpr int kSpacingQuarter = 4;
// A head is lengthened by a quarter of its height at top and bottom.
constexpr int kHeadMarginDivisor = 4;

} // namespace

int CLocStem::MarkOnMask(CLocPageMask& mask, int lateOnly, const CLocStaveParams& params) const
{
    const int spacing = params.m_pStaff != nullptr ? params.m_pStaff->LineSpacing : 0;
    const int near = spacing / kSpacingQuarter;
    if (lateOnly == 0) {
        const int margin = std::max(m_rcStem.Width(), kNarrowestStemMargin);
        mask.MarkRect({m_rcStem.left - margin, m_rcStem.top - near, m_rcStem.right + margin, m_rcStem.bottom + near});
        if (m_nFlags > 0)
            mask.MarkRect(m_rcFlag);
    }
    int visited = 0;
    for (int k = 0; k < m_nNotes; ++k, ++visited) {
        const CLocNote& note = m_Note[static_cast<std::size_t>(k)];
        if (lateOnly == 0) {
            LRect head = note.m_rcHead;
            const int grow = head.Height() / kHeadMarginDivisor;
            head.top -= grow;
            head.bottom += grow;
            if (params.m_pStaff != nullptr) {
                StaffBreakpoint lines{};
                lines.x = (head.left + head.right) / 2;
                GetStaffLinesAt(lines, *params.m_pStaff);
                // The nearest line a little inside each end becomes that end.
                for (const int y : lines.y)
                    if (head.bottom - y > 0 && head.bottom - y < near) {
                        head.bottom = y;
                        break;
                    }
                for (const int y : lines.y)
                    if (y - head.top > 0 && y - head.top < near) {
                        head.top = y;
                        break;
                    }
            }
            mask.MarkRect(head);
        }
        if (note.m_nAcc != kNoAccidental && (lateOnly == 0 || note.m_bAccLate != 0))
            mask.MarkRect(note.m_rcAcc);
    }
    return visited;
}
