// Crescendo and decrescendo hairpins: two straight strokes that meet at the
// apex, tried from a run of the upper stroke's highest row.

#include "recognition/localizers/line_symbols.h"

#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// The strokes reach at least 2 U from the apex (factor of U).
constexpr int kMinStroke = 2;
// The lower stroke starts within 0.8 T rows of the apex (fraction of T).
constexpr double kLowerStart = 0.8;
// The second try starts two rows under the apex (rows) ...
constexpr int kSecondTryRows = 2;
// ... when the apex column reaches less than 2 pixels under it (pixels) ...
constexpr int kShortApex = 2;
// ... on a hairpin wider than 3 U (factor of U).
constexpr int kWideHairpin = 3;
// The opening at the open end is at least 0.6 C (fraction of C).
constexpr double kMinOpening = 0.6;
// The strokes' lengths differ by at most max(U, 0.4 of the shorter) (fraction).
constexpr double kLengthSlack = 0.4;

double Length(const LineSegment& s)
{
    return std::hypot(static_cast<double>(s.b.x - s.a.x), static_cast<double>(s.b.y - s.a.y));
}

} // namespace

namespace
{

// The shared steps of both kinds. `crescendo`: the strokes meet at the left.
bool TryHairpin(CLineSymbolSet& set, const LRect& run, bool crescendo)
{
    const LineUnits& u = set.Units();
    const CRecognitionPage& page = set.Page();
    const int y = run.top;
    const int xm = (run.left + run.right) / 2;
    if (set.TopLineAt(xm) < y && y < set.BottomLineAt(xm))
        return false;
    const int L = run.left;
    const int R = run.right;
    // The upper stroke to the apex.
    LinePoint apex;
    const bool upper = crescendo ? set.FollowLineDownLeft({L, y}, apex) : set.FollowLineDownRight({R - 1, y}, apex);
    if (!upper || apex.y <= y)
        return false;
    if (crescendo ? R - apex.x < kMinStroke * u.U : apex.x - L < kMinStroke * u.U)
        return false;
    CLineSymbol h;
    h.m_lineA = crescendo ? LineSegment{{R, y}, apex} : LineSegment{{L, y}, apex};
    // The lower stroke from the apex.
    const PageRun column = ColumnRunAt(page, apex.x, apex.y);
    bool found = false;
    LineSegment best;
    for (int k = column.start; column.black && k < column.end; ++k) {
        if (std::abs(apex.y - k) > kLowerStart * u.T)
            continue;
        const PageRun row = RowRunAt(page, apex.x, k);
        LinePoint end;
        const LinePoint start{apex.x, k};
        if (!(crescendo ? set.FollowLineDownRight(start, end) : set.FollowLineDownLeft(start, end)))
            continue;
        const bool further = !found || (crescendo ? end.x > best.b.x : end.x < best.b.x);
        if (further && (crescendo ? end.x > apex.x : end.x < apex.x)) {
            best = {{crescendo ? row.start : row.end - 1, k}, end};
            found = true;
        }
    }
    if (!found) {
        const int width = crescendo ? R - apex.x : apex.x - L;
        if (!(column.end - apex.y < kShortApex && width > kWideHairpin * u.U))
            return false;
        const int row = apex.y + kSecondTryRows;
        PageRun r = RowRunAt(page, apex.x, row);
        if (!r.black)
            r = RowRunAt(page, crescendo ? r.end : r.start - 1, row);
        if (!r.black)
            return false;
        if (crescendo ? r.end - apex.x > u.U : apex.x - r.start > u.U)
            return false;
        const LinePoint start{crescendo ? r.start : r.end - 1, row};
        LinePoint end;
        if (!(crescendo ? set.FollowLineDownRight(start, end) : set.FollowLineDownLeft(start, end)))
            return false;
        best = {start, end};
    }
    h.m_lineB = best;
    const int xe = crescendo ? std::min(R, best.b.x) : std::max(L, best.b.x);
    if (std::abs(xe - apex.x) < kMinStroke * u.U)
        return false;
    if (h.LowerLineAt(xe) - h.UpperLineAt(xe) < kMinOpening * u.C)
        return false;
    h.m_rect = crescendo ? LRect{apex.x, h.UpperLineAt(xe), xe, h.LowerLineAt(xe)}
                         : LRect{xe, h.UpperLineAt(xe), apex.x, h.LowerLineAt(xe)};
    if (set.AssignHairpinStave(h, set.m_nCurrentStave, set.m_nStaveCount))
        return false;
    h.m_dLengthA = Length(h.m_lineA);
    h.m_dLengthB = Length(h.m_lineB);
    const double shorter = std::min(h.m_dLengthA, h.m_dLengthB);
    if (std::abs(h.m_dLengthA - h.m_dLengthB) > std::max(static_cast<double>(u.U), kLengthSlack * shorter))
        return false;
    if (!(crescendo ? set.VerifyCrescendo(h) : set.VerifyDecrescendo(h)))
        return false;
    h.m_nSymbolId = crescendo ? kCrescendoSymbolId : kDecrescendoSymbolId;
    if (!crescendo)
        for (const auto& c : set.m_Curves)
            if (c->IsSame(h))
                return true;
    set.m_Curves.push_back(std::make_unique<CLineSymbol>(h));
    return true;
}

} // namespace

bool CLineSymbolSet::TryCrescendo(const LRect& run)
{
    return TryHairpin(*this, run, true);
}

bool CLineSymbolSet::TryDecrescendo(const LRect& run)
{
    return TryHairpin(*this, run, false);
}
