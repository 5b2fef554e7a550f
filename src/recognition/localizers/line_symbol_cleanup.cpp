// After every stave is scanned: arcs of one closed shape removed, half
// tuplet brackets completed from the page, and beamed groups of three
// stems with a numeral 3 by the beam given a bracket.

#include "recognition/localizers/line_symbols.h"

#include "images/recognition_options.h"
#include "recognition/localizers/localizer.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Two arcs whose ends lie closer than 10 pixels are one closed shape (pixels).
constexpr double kSharedEnd = 10.0;
// A beamed triplet's numeral box reaches 2 S from the beam (factor of S).
constexpr int kNumeralReach = 2;
// Stems of a beamed triplet.
constexpr int kTripletStems = 3;
// The numeral box starts at the ends of the group's stems; a sloped beam
// reaches beyond that row between them, and its ink in the box's first rows
// may be taken for the numeral's top and widen the box to the whole beam.
// A box that fails is tried again moved off the beam: past the ink of the
// column through the line of the stem ends at the box's middle (the beam,
// or the middle stem ending in it), and past the beam's rise over the
// box's half width.
void MoveOffBeam(const CRecognitionPage& page, LRect& box, int side, const SPoint& first, const SPoint& second)
{
    const int xm = (box.left + box.right) / 2;
    const int dx = std::max(1, second.x - first.x);
    const int y = first.y + (second.y - first.y) * (xm - first.x) / dx;
    const PageRun beam = ColumnRunAt(page, xm, y);
    if (!beam.black)
        return;
    const int rise = (std::abs(second.y - first.y) * box.Width() / 2 + dx - 1) / dx;
    const int shift = side == 1 ? beam.end + rise - box.top : beam.start - rise - box.bottom;
    if (side == 1 ? shift > 0 : shift < 0) {
        box.top += shift;
        box.bottom += shift;
    }
}

double Distance(const LinePoint& a, const LinePoint& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

} // namespace

void CLineSymbolSet::RemoveDuplicates()
{
    std::size_t i = 0;
    while (i < m_Curves.size()) {
        CLineSymbol& r = *m_Curves[i];
        if (!r.IsCurve()) {
            ++i;
            continue;
        }
        if (r.m_nStave == 0 && r.m_bOpensUpwards != 0 && m_nStaveCount > 0 &&
            r.m_rect.bottom < TopLineOf(StaveParams(0), r.m_rect.left)) {
            const LineSegment span{r.m_left, r.m_right};
            const int bottom = r.m_rect.bottom;
            for (std::size_t k = i + 1; k < m_Curves.size();) {
                const CLineSymbol& s = *m_Curves[k];
                if (s.IsCurve() && s.m_bOpensUpwards == 0 && s.m_rect.bottom < bottom && span.a.x < s.m_rect.left &&
                    s.m_rect.right < span.b.x)
                    m_Curves.erase(m_Curves.begin() + static_cast<std::ptrdiff_t>(k));
                else
                    ++k;
            }
            m_Curves.erase(m_Curves.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        bool removed = false;
        for (std::size_t k = i + 1; k < m_Curves.size(); ++k) {
            const CLineSymbol& s = *m_Curves[k];
            if (!s.IsCurve() || s.m_bOpensUpwards == r.m_bOpensUpwards)
                continue;
            if (Distance(s.m_left, r.m_left) < kSharedEnd || Distance(s.m_right, r.m_right) < kSharedEnd) {
                m_Curves.erase(m_Curves.begin() + static_cast<std::ptrdiff_t>(k));
                m_Curves.erase(m_Curves.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
        }
        if (!removed)
            ++i;
    }
}

void CLineSymbolSet::CompleteBrackets()
{
    for (const auto& b : m_Brackets) {
        if (b->IsComplete() || b->m_rect.IsEmpty())
            continue;
        LoadStave(b->m_nStave);
        b->Complete(*this, &m_Params);
    }
}

void CLineSymbolSet::FindBeamTriplets()
{
    CLocCrossLinkList& links = m_pLocalizer->CrossLinks();
    for (int i = 0; i < links.GetLinkCount(); ++i) {
        if (links.GetStemCount(i) != kTripletStems)
            continue;
        int side = 0;
        int stave = 0;
        SPoint first{};
        SPoint second{};
        try {
            stave = links.GetMajorityStave(i, side);
            links.GetStart(i, first);
            links.GetEnd(i, second);
        } catch (const CLocExc&) {
            continue;
        }
        if (stave < 0 || stave >= m_nStaveCount)
            continue;
        LoadStave(stave);
        const LineUnits& u = Units();
        const int xm = (first.x + second.x) / 2;
        const int lower = std::max(first.y, second.y);
        const int higher = std::min(first.y, second.y);
        LRect box = side == 1 ? LRect{xm - u.U / 2, lower, xm + u.U / 2, lower + kNumeralReach * u.S}
                              : LRect{xm - u.U / 2, higher - kNumeralReach * u.S, xm + u.U / 2, higher};
        if (!Option(kRecImplied)) {
            const LRect columns = box;
            bool three = IsDigitThree(box, side, &m_Params, true);
            if (!three) {
                box = columns;
                MoveOffBeam(Page(), box, side, first, second);
                three = box.top != columns.top && IsDigitThree(box, side, &m_Params, true);
            }
            const bool intoStave = side == 1 ? columns.top < BottomLineAt(xm) : columns.bottom > TopLineAt(xm);
            if (!three && intoStave) {
                box = side == 1 ? LRect{columns.left, BottomLineAt(xm), columns.right,
                                        BottomLineAt(xm) + kNumeralReach * u.S}
                                : LRect{columns.left, TopLineAt(xm) - kNumeralReach * u.S, columns.right,
                                        TopLineAt(xm)};
                three = IsDigitThree(box, side, &m_Params, true);
            }
            if (!three)
                continue;
        }
        CTupletBracket bracket;
        bracket.m_pSet = this;
        bracket.m_nSide = side == 1 ? 1 : -1;
        bracket.SetStave(stave, m_nStaveCount);
        const int leftX = first.x - (bracket.m_nSide < 0 ? u.U / 2 : 0);
        const int rightX = second.x + (bracket.m_nSide > 0 ? u.U / 2 : 0);
        bracket.SetLeftHook({leftX, box.top, box.left, box.bottom});
        bracket.SetRightHook({box.right, box.top, rightX, box.bottom});
        StoreBracket(bracket);
    }
}
