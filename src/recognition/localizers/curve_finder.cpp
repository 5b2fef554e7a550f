// Ties and slurs: a curve found at the run of its highest point (an arch,
// downward pass) or its lowest (a cup, upward pass), its two ends traced
// away from the run; a short curve with a numeral 3 by it is a tuplet.

#include "recognition/localizers/line_symbols.h"

#include "images/recognition_options.h"
#include "recognition/localizers/localizer.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// One end drops or rises at least 0.6 T from the run (fraction of T).
constexpr double kMinBend = 0.6;
// A curve spans at most half the page unless both ends bend by T (divisor of width).
constexpr int kPageSpanDivisor = 2;
// A curved tuplet's run is at most 2 U long (factor of U), or a third of
// the curve's width: a bracket drawn over three notes is flat on top for
// longer than 2 U, and its numeral still stands under its middle ...
constexpr int kTupletRun = 2;
constexpr int kTupletRunShareDivisor = 3;
// ... its numeral within 2 S beyond the curve's stroke (factor of S) ...
constexpr int kTupletReach = 2;
// ... and its area at most 20 U wide (factor of U; 10 U lost the brackets
// over three quarter notes, 15 U and more on engraved pages).
constexpr int kTupletArea = 20;
// The curve's stroke lies within 2 T of its run's row at the numeral's
// columns (factor of T); the numeral box begins beyond it.
constexpr int kStrokeRows = 2;
// The numeral box is 2 U wide about the curve's middle (factor of U): the
// run of a tilted bracket lies off its middle, where the numeral stands.
constexpr int kTupletBoxWidth = 2;
// The hooks of a curved tuplet reach 2.5 U beyond a curve ending near the run (factor of U).
constexpr double kTupletWideHook = 2.5;
// A curve refused outside the staff is traced as one in it when its run
// lies within a line spacing of the staff's outer line (factor of S).
constexpr int kNearStaffSpacings = 1;
// A line spacing is a quarter of the staff height (divisor).
constexpr int kSpacingsPerStaff = 4;

} // namespace

bool CLineSymbolSet::TryCurve(const LRect& run, bool downward)
{
    if (IsInsideBracket(run))
        return false;
    const int xm = (run.left + run.right) / 2;
    const int y = run.top;
    if (TopLineAt(xm) <= y && y <= BottomLineAt(xm)) {
        LRect clef = run;
        if (m_pLocalizer->FindClefAt(clef))
            return false;
        return TryCurveInStave(run, downward);
    }
    if (!IsThinRun(run.left, run.right, y))
        return false;
    if (TryCurveOutside(run, downward))
        return true;
    // An arch whose top lies just over the top line (a cup just under the
    // bottom line) with its ends inside the staff, as a tie between notes
    // in the top space: the band-limited tracers stop at the line, short of
    // the bend a curve needs, and the tie was lost. Traced as a curve in
    // the staff, its ends are followed down to the notes.
    const int reach = kNearStaffSpacings * Units().S;
    const bool nearStaff = downward ? y < TopLineAt(xm) && TopLineAt(xm) - y <= reach
                                    : y > BottomLineAt(xm) && y - BottomLineAt(xm) <= reach;
    return nearStaff && TryCurveInStave(run, downward);
}

namespace
{

// Steps 2 to 6 shared by both kinds of curve: the candidate, or false.
bool BuildCurve(const CLineSymbolSet& set, const LRect& run, bool downward, bool outside, CLineSymbol& c)
{
    const LineUnits& u = set.Units();
    const int L = run.left;
    const int R = run.right;
    const int y = run.top;
    LinePoint left;
    LinePoint right;
    if (!set.TraceEnd({L, y}, left, true, downward, outside))
        return false;
    if (!set.TraceEnd({R - 1, y}, right, false, downward, outside))
        return false;
    if (left.x >= L)
        left = {L, y};
    if (right.x <= R - 1)
        right = {R - 1, y};
    const int dl = std::abs(left.y - y);
    const int dr = std::abs(right.y - y);
    if (std::max(dl, dr) < kMinBend * u.T)
        return false;
    const int span = right.x - left.x;
    if (!(span <= set.Page().Width() / kPageSpanDivisor || std::min(dl, dr) >= u.T))
        return false;
    if (span <= (R - 1 - L) + set.m_nHalfUnit)
        return false;
    // The stroke's inner edge, walking in from each end of the run.
    auto innerFrom = [&](int from, int step) {
        for (int x = from; x >= L && x < R; x += step) {
            const PageRun column = ColumnRunAt(set.Page(), x, y);
            if (column.black && column.Width() < u.T)
                return downward ? column.end - 1 : column.start;
        }
        return y;
    };
    const int a = innerFrom(L, 1);
    const int b = innerFrom(R - 1, -1);
    const int inner = std::abs(a - y) >= std::abs(b - y) ? a : b;
    c.m_rect = downward ? LRect{L, y, R, inner} : LRect{L, inner, R, y};
    c.m_nSymbolId = std::abs(left.y - right.y) < u.T ? kTieSymbolId : kSlurSymbolId;
    c.m_left = left;
    c.m_right = right;
    c.m_bOpensUpwards = downward ? 0 : 1;
    c.m_nStave = set.m_nCurrentStave;
    c.UpdateArea();
    return true;
}

} // namespace

bool CLineSymbolSet::TryCurveInStave(const LRect& run, bool downward)
{
    if (!IsThinRun(run.left, run.right, run.top))
        return false;
    CLineSymbol c;
    if (!BuildCurve(*this, run, downward, false, c))
        return false;
    if (LiesAlongHairpin(c) || MergeWithExisting(c) || IsFalseCurve(c, run))
        return false;
    m_Curves.push_back(std::make_unique<CLineSymbol>(c));
    return true;
}

bool CLineSymbolSet::TryCurveOutside(const LRect& run, bool downward)
{
    CLineSymbol c;
    if (!BuildCurve(*this, run, downward, true, c))
        return false;
    if (downward && c.m_rect.bottom > BottomLineAt(run.left))
        c.m_nStave = std::min(m_nCurrentStave + 1, m_nStaveCount - 1);
    else if (!downward && c.m_rect.top < TopLineAt(run.left))
        c.m_nStave = std::max(m_nCurrentStave - 1, 0);
    if (FindOverlappingCurve(c) || IsFalseOutsideCurve(c, run) || IsThickCurve(c, run) || IsFermataArc(c) ||
        LiesAlongHairpin(c))
        return false;
    if (Option(kRecTriplets) && TupletFromCurve(c, run))
        return false;
    m_Curves.push_back(std::make_unique<CLineSymbol>(c));
    return true;
}


int CLineSymbolSet::PastCurveStroke(const LRect& columns, int from, int step) const
{
    const int limit = kStrokeRows * Units().T;
    bool stroke = false;
    for (int k = 0, y = from; k < limit; ++k, y += step) {
        const bool ink = RowHasInk(Page(), columns.left, columns.right, y);
        if (stroke && !ink)
            return y;
        stroke = stroke || ink;
    }
    return -1;
}

bool CLineSymbolSet::TupletFromCurve(const CLineSymbol& c, const LRect& run)
{
    const LineUnits& u = Units();
    if (run.Width() > std::max(kTupletRun * u.U, c.m_area.Width() / kTupletRunShareDivisor))
        return false;
    const int side = c.m_bOpensUpwards != 0 ? 1 : -1;
    // The numeral stands over (under) the curve's middle. The rect's inner
    // edge is the stroke's at the run's ends; at the numeral's columns the
    // stroke may be thicker or off the run's rows, and a box that starts on
    // it reads the stroke as the numeral's top bar.
    const int xm = (c.m_area.left + c.m_area.right) / 2;
    const LRect columns{xm - kTupletBoxWidth * u.U / 2, 0, xm + kTupletBoxWidth * u.U / 2, 0};
    const int past = PastCurveStroke(columns, side > 0 ? c.m_rect.bottom : c.m_rect.top, -side);
    const int edge = past >= 0 ? past : side > 0 ? c.m_rect.top - 1 : c.m_rect.bottom;
    LRect box = side > 0 ? LRect{columns.left, edge - kTupletReach * u.S + 1, columns.right, edge + 1}
                         : LRect{columns.left, edge, columns.right, edge + kTupletReach * u.S};
    if (!IsDigitThree(box, side, &m_Params, true))
        return false;
    const int bx = (box.left + box.right) / 2;
    const int by = (box.top + box.bottom) / 2;
    if (side > 0 ? by <= BottomLineAt(bx) : by >= TopLineAt(bx))
        return false;
    if (c.m_area.Width() > kTupletArea * u.U)
        return false;
    const int g = (BottomLineAt(bx) - TopLineAt(bx)) / kSpacingsPerStaff;
    const int wide = static_cast<int>(kTupletWideHook * u.U);
    CTupletBracket bracket;
    bracket.m_pSet = this;
    bracket.m_nSide = side;
    bracket.SetStave(c.m_nStave, m_nStaveCount);
    const int leftOut = run.left - c.m_area.left < g ? wide : u.U;
    const int rightOut = c.m_area.right - (run.right - 1) < g ? wide : u.U;
    bracket.SetLeftHook({c.m_area.left - leftOut, c.m_area.top, run.left, c.m_area.bottom});
    bracket.SetRightHook({run.right, c.m_area.top, c.m_area.right + rightOut, c.m_area.bottom});
    StoreBracket(bracket);
    return true;
}
