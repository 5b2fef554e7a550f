// The marks above and below a chord: six tests in turn over the head group
// united with the stem, each bit found recorded with its rectangle.

#include "recognition/symbols/loc_stem.h"

#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/chord_marks.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/loc_rects.h"

#include <bit>

namespace
{

// The stave's transfer buffers the mark tests borrow.
constexpr int kMarkRowsBuffer = 5;
constexpr int kMarkEdgesBuffer = 4;
// The bits whose rectangle is a test's first output (above); the others
// take the second (below).
constexpr std::uint32_t kFirstOutputBits = kMarkBowBar | kMarkFermataUp | kMarkAccentAbove | kMarkWedgeAbove |
                                           kMarkTenutoAbove | kMarkStaccatoAbove;

// The accents (of either kind) and the tenuto of each side: a tenuto that
// meets an accent's box on its side is the accent's stroke (a scanned
// accent's thick upper arm reads as a line over the chord).
struct SideMarks {
    std::uint32_t accents;
    std::uint32_t tenuto;
};
constexpr SideMarks kSides[] = {{kMarkAccentAbove | kMarkWedgeAbove, kMarkTenutoAbove},
                                {kMarkAccentBelow | kMarkWedgeBelow, kMarkTenutoBelow}};

} // namespace

int CLocStem::FindNoteMarks(const CRecognitionPage& page, const CLocStaveParams& params, bool bowings)
{
    m_dwMarks = 0;
    if (params.m_pStaff == nullptr)
        return 0;
    LRect g = m_rcHeads;
    UniteRect(g, m_rcStem);
    SRect group{};
    SetSRect(group, g.left, g.top, g.right, g.bottom);
    const StaffRecord& staff = *params.m_pStaff;
    const int a = static_cast<std::int16_t>(staff.strokeBase);
    const int w = static_cast<std::int16_t>(params.m_nHeadWidthA);
    const int centre = (g.left + g.right) / 2;
    const int yTop = staff.Breaks[0].y[0] + static_cast<int>((centre - staff.XStart) * params.m_dSlope);
    const int yBottom = yTop + params.m_nStaffHeight;
    std::int16_t* rows = params.GetTrBuf(kMarkRowsBuffer);
    std::int16_t* edges = params.GetTrBuf(kMarkEdgesBuffer);

    const auto record = [&](std::uint32_t bits, const SRect& first, const SRect& second) {
        m_dwMarks |= bits;
        for (std::uint32_t rest = bits; rest != 0; rest &= rest - 1) {
            const std::uint32_t bit = rest & (~rest + 1);
            const SRect& r = (bit & kFirstOutputBits) != 0 ? first : second;
            m_rcMark[static_cast<std::size_t>(std::countr_zero(bit))] = {r.left, r.top, r.right, r.bottom};
        }
    };
    SRect above{}, below{};
    record(FindFermatas(page, group, a, w, yTop, yBottom, rows, edges, above, below), above, below);
    if (bowings)
        record(FindBowings(page, group, a, w, yTop, rows, above, below), above, below);
    record(FindAccentsA(page, group, a, w, yTop, yBottom, rows, edges, above, below), above, below);
    record(FindAccentsB(page, group, a, w, yTop, yBottom, above, below), above, below);
    record(FindTenutos(page, group, a, w, rows, above, below), above, below);
    for (const SideMarks& side : kSides) {
        if ((m_dwMarks & side.tenuto) == 0)
            continue;
        const LRect& tenuto = m_rcMark[static_cast<std::size_t>(std::countr_zero(side.tenuto))];
        for (std::uint32_t rest = m_dwMarks & side.accents; rest != 0; rest &= rest - 1)
            if (RectsMeet(tenuto, m_rcMark[static_cast<std::size_t>(std::countr_zero(rest))]))
                m_dwMarks &= ~side.tenuto;
    }
    if ((m_dwMarks & (kMarkFermataUp | kMarkFermataDown)) == 0)
        record(FindStaccatos(page, group, a, rows, edges, above, below), above, below);
    return m_dwMarks != 0 ? 1 : 0;
}
