// The tests that keep false curves out, and the merging of a new curve
// candidate with the curves already stored.

#include "recognition/localizers/line_symbols.h"

#include "recognition/localizers/localizer.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// A flat line: wider than 10 U (factor of U) ...
constexpr int kFlatWidth = 10;
// ... and no higher than 1.2 T (factor of T).
constexpr double kFlatHeight = 1.2;
// A curve whose ends drop less than twice its height ... (factor)
constexpr int kDropFactor = 2;
// ... over ends more than 10 U apart is no curve (factor of U).
constexpr int kDropSpan = 10;
// End boxes more than 0.9 black are blobs, not a curve (share).
constexpr double kSolidEnds = 0.9;
// One-sided extension: rise over run below 0.75 while short ... (ratio)
constexpr double kShortRise = 0.75;
// ... or below 0.4 at any length (ratio).
constexpr double kLongRise = 0.4;
// An extension longer than 2 U that hardly rises is a line (factor of U).
constexpr int kFlatExtension = 2;
// A run longer than 3 U with extensions under U together is a line (factor of U).
constexpr int kLongRun = 3;
// IsThickCurve: ends 2 U beyond the other end of the run are a curve (factor of U) ...
constexpr int kThickReach = 2;
// ... as are ends more than 2 pixels beyond the run on both sides (pixels).
constexpr int kThickBeyond = 2;
// A column thicker than 0.8 T adds 1, thicker than 2 T adds 5 (factors of T, weights).
constexpr double kCurveThickColumn = 0.8;
constexpr int kVeryThickColumn = 2;
constexpr int kVeryThickWeight = 5;
// The curve is thick once the score exceeds 0.4 (score).
constexpr double kThickScore = 0.4;
// An end within 1 pixel of the rect's edge was not traced (pixels).
constexpr int kUntraced = 1;
// Crossing curves: the one covered more than half is dropped (share).
constexpr double kCovered = 0.5;
// Same-height curves: centres closer than 0.2 heights (fraction of height) ...
constexpr double kSameHeight = 0.2;
// ... joined across a gap under 0.3 heights (fraction of height).
constexpr double kJoinGap = 0.3;
// MergeWithExisting: ends within T vertically and 1.5 U across join (factor of U).
constexpr double kJoinReach = 1.5;

int LeftExtension(const CLineSymbol& c, const LRect& run)
{
    return run.left - c.m_left.x;
}

int RightExtension(const CLineSymbol& c, const LRect& run)
{
    return c.m_right.x - (run.right - 1);
}

bool IsFlat(const CLineSymbol& c, const LineUnits& u)
{
    return c.m_area.Width() > kFlatWidth * u.U && c.m_area.Height() <= kFlatHeight * u.T;
}

bool LeftUntraced(const CLineSymbol& c)
{
    return std::abs(c.m_left.x - c.m_rect.left) <= kUntraced;
}

bool RightUntraced(const CLineSymbol& c)
{
    return std::abs(c.m_right.x - c.m_rect.right) <= kUntraced || std::abs(c.m_right.x - (c.m_rect.right - 1)) <= kUntraced;
}

long long Area(const LRect& r)
{
    return static_cast<long long>(std::max(0, r.Width())) * std::max(0, r.Height());
}

LRect Intersection(const LRect& a, const LRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace

double CLineSymbolSet::EndBoxShare(const CLineSymbol& c, const LRect& run) const
{
    const CRecognitionPage& page = Page();
    auto share = [&](int left, int right, int endY) {
        const int top = std::max(0, std::min(endY, c.m_rect.top));
        const int bottom = std::min(page.Height(), std::max(endY, c.m_rect.bottom) + 1);
        left = std::max(0, left);
        right = std::min(page.Width(), right);
        if (right <= left || bottom <= top)
            return 1.0;
        int min = 0;
        int max = 0;
        int mean = 0;
        const SRect box{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                        static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
        ProjectRect(page, box, min, max, mean, Profile(), PageColumnRuns(page));
        long long black = 0;
        for (int k = 0; k < right - left; ++k)
            black += Profile()[k];
        return static_cast<double>(black) / (static_cast<double>(right - left) * (bottom - top));
    };
    const double leftShare = share(c.m_left.x, run.left, c.m_left.y);
    const double rightShare = share(run.right, c.m_right.x + 1, c.m_right.y);
    return (leftShare + rightShare) / 2;
}

bool CLineSymbolSet::IsFalseCurve(const CLineSymbol& c, const LRect& run) const
{
    const LineUnits& u = Units();
    if (IsFlat(c, u))
        return true;
    const int height = c.m_rect.Height();
    const int drop = c.m_bOpensUpwards != 0
                         ? std::max(c.m_rect.bottom - c.m_left.y, c.m_rect.bottom - c.m_right.y)
                         : std::max(c.m_left.y - c.m_rect.top, c.m_right.y - c.m_rect.top);
    if (drop < kDropFactor * height && c.m_right.x - c.m_left.x > kDropSpan * u.U)
        return true;
    if (LeftExtension(c, run) + RightExtension(c, run) >= run.Width())
        return false;
    return EndBoxShare(c, run) > kSolidEnds;
}

bool CLineSymbolSet::IsFalseOutsideCurve(const CLineSymbol& c, const LRect& run) const
{
    const LineUnits& u = Units();
    if (IsFlat(c, u))
        return true;
    const int b = LeftExtension(c, run);
    const int a = RightExtension(c, run);
    auto rises = [&](int extension, int endY) {
        const int d = std::min(std::abs(endY - c.m_rect.top), std::abs(endY - c.m_rect.bottom));
        const double ratio = static_cast<double>(d) / extension;
        return !((extension < u.U && ratio < kShortRise) || ratio < kLongRise);
    };
    if (b > 0 && a < 1 && !rises(b, c.m_left.y))
        return true;
    if (a > 0 && b < 1 && !rises(a, c.m_right.y))
        return true;
    auto hardlyMoves = [&](int endY) {
        return std::max(std::abs(endY - c.m_rect.top), std::abs(endY - c.m_rect.bottom)) < u.T;
    };
    if (a > kFlatExtension * u.U && hardlyMoves(c.m_right.y))
        return true;
    if (b > kFlatExtension * u.U && hardlyMoves(c.m_left.y))
        return true;
    if (run.Width() > kLongRun * u.U && a + b < u.U)
        return true;
    LRect known = c.m_rect;
    if (m_pLocalizer->FindKnownRegion(known))
        return true;
    if (a + b >= run.Width())
        return false;
    return EndBoxShare(c, run) > kSolidEnds;
}

bool CLineSymbolSet::IsThickCurve(const CLineSymbol& c, const LRect& run) const
{
    const LineUnits& u = Units();
    if (c.m_right.x >= run.left + kThickReach * u.U && c.m_left.x <= run.right - kThickReach * u.U)
        return false;
    if (LeftExtension(c, run) > kThickBeyond && RightExtension(c, run) > kThickBeyond)
        return false;
    const int length = run.Width();
    if (length <= 0)
        return false;
    const int y = c.m_bOpensUpwards != 0 ? c.m_rect.bottom : c.m_rect.top;
    const int thick = static_cast<int>(kCurveThickColumn * u.T);
    double score = 0.0;
    for (int x = run.left; x < run.right; ++x) {
        const PageRun column = ColumnRunAt(Page(), x, y);
        if (!column.black)
            continue;
        if (column.Width() > kVeryThickColumn * u.T)
            score += static_cast<double>(kVeryThickWeight) / length;
        else if (column.Width() > thick)
            score += 1.0 / length;
        if (score > kThickScore)
            return true;
    }
    return false;
}

bool CLineSymbolSet::OverlapsCurve(const CLineSymbol& n, CLineSymbol& p) const
{
    const LRect common = Intersection(n.m_area, p.m_area);
    if (common.IsEmpty())
        return false;
    const bool sameLeft = n.m_left.x == p.m_left.x && n.m_left.y == p.m_left.y;
    const bool sameRight = n.m_right.x == p.m_right.x && n.m_right.y == p.m_right.y;
    if (sameLeft || sameRight || LeftUntraced(n) || RightUntraced(n))
        return true;
    if (LeftUntraced(p) || RightUntraced(p)) {
        p = n;
        return true;
    }
    if (n.m_bOpensUpwards != p.m_bOpensUpwards) {
        const double u = static_cast<double>(Area(common)) / std::max(1LL, Area(p.m_area));
        const double v = static_cast<double>(Area(common)) / std::max(1LL, Area(n.m_area));
        if (std::min(u, v) > kCovered) {
            if (!(u > v))
                return true;
            p = n;
            return true;
        }
    }
    const double height = p.m_rect.Height();
    const double centreN = (n.m_rect.top + n.m_rect.bottom) / 2.0;
    const double centreP = (p.m_rect.top + p.m_rect.bottom) / 2.0;
    if (std::abs(centreN - centreP) >= kSameHeight * height)
        return false;
    const int after = n.m_rect.left - p.m_rect.right;
    if (after >= 0 && after < kJoinGap * height) {
        p.m_rect.right = n.m_rect.right;
        p.m_right = n.m_right;
        p.UpdateArea();
        return true;
    }
    const int before = p.m_rect.left - n.m_rect.right;
    if (before >= 0 && before < kJoinGap * height) {
        p.m_rect.left = n.m_rect.left;
        p.m_left = n.m_left;
        p.UpdateArea();
        return true;
    }
    return false;
}

bool CLineSymbolSet::FindOverlappingCurve(const CLineSymbol& n)
{
    for (auto& p : m_Curves)
        if (p->IsCurve() && OverlapsCurve(n, *p))
            return true;
    return false;
}

bool CLineSymbolSet::MergeWithExisting(const CLineSymbol& n)
{
    if (FindOverlappingCurve(n))
        return true;
    const bool leftOpen = LeftUntraced(n);
    const bool rightOpen = RightUntraced(n);
    if (!leftOpen && !rightOpen)
        return false;
    const LineUnits& u = Units();
    const int row = (n.m_rect.top + n.m_rect.bottom) / 2;
    LinePoint probe{0, row};
    if (!rightOpen && leftOpen)
        probe.x = RowRunAt(Page(), n.m_left.x - 1, row).start - 1;
    else
        probe.x = RowRunAt(Page(), n.m_right.x, row).end;
    auto near = [&](const LinePoint& a, const LinePoint& b) {
        return std::abs(a.y - b.y) <= u.T && std::abs(a.x - b.x) <= kJoinReach * u.U;
    };
    for (auto& p : m_Curves) {
        if (!p->IsCurve())
            continue;
        if (near(p->m_left, n.m_right)) {
            p->m_left = n.m_left;
            p->UpdateArea();
            return true;
        }
        if (near(p->m_right, n.m_left)) {
            p->m_right = n.m_right;
            p->UpdateArea();
            return true;
        }
        const LRect& r = p->m_rect;
        if (probe.x >= r.left && probe.x <= r.right && probe.y >= r.top && probe.y <= r.bottom) {
            p->m_rect.left = std::min(r.left, n.m_rect.left);
            p->m_rect.right = std::max(r.right, n.m_rect.right);
            if (n.m_left.x < p->m_left.x)
                p->m_left = n.m_left;
            else
                p->m_right = n.m_right;
            p->UpdateArea();
            return true;
        }
    }
    return false;
}
