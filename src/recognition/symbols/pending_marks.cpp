// Tenuto marks withdrawn when a line found later (a ledger line, a line of
// a neighbouring chord) lies where they were taken.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/chord_marks.h"
#include "recognition/symbols/loc_stave_params.h"

#include <bit>

namespace
{

// The line's rectangle grows by (H + 5) / 10 above and below.
constexpr int kGrowSlack = 5;
constexpr int kGrowDivisor = 10;

bool Meet(const LRect& a, const LRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

int CLocStem::MatchPendingMarks(const LRect& rect, const CLocStaveParams& params)
{
    if ((m_dwMarks & (kMarkTenutoAbove | kMarkTenutoBelow)) == 0)
        return 0;
    const int grow = (params.m_nStaffHeight + kGrowSlack) / kGrowDivisor;
    const LRect line{rect.left, rect.top - grow, rect.right, rect.bottom + grow};
    int withdrawn = 0;
    for (const std::uint32_t bit : {kMarkTenutoBelow, kMarkTenutoAbove}) {
        const LRect& mark = m_rcMark[static_cast<std::size_t>(std::countr_zero(bit))];
        if ((m_dwMarks & bit) != 0 && Meet(mark, line)) {
            m_dwMarks &= ~bit;
            withdrawn = 1;
        }
    }
    return withdrawn;
}
