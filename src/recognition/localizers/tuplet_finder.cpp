// Tuplet brackets on the page: a thin line with a short hook at each end and
// the numeral 3 in a gap in its middle, found whole or in halves.

#include "recognition/localizers/line_symbols.h"

#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cmath>

namespace
{

// Hooks are looked for within 0.3 U of each end (fraction of U).
constexpr double kHookColumns = 0.3;
// Between the hooks no column is thicker than 0.6 S (fraction of S).
constexpr double kMiddleThickness = 0.6;
// Hooks are at most 1.5 line spacings long (factor of S) ...
constexpr double kMaxHook = 1.5;
// ... and longer than 8 pixels (pixels).
constexpr int kMinHook = 8;
// A hook less than half the other one's length is none (factor).
constexpr int kHalfHook = 2;
// The numeral's box starts C / 5 + 2 off the line (pixels over a line's thickness).
constexpr int kNumeralOffset = 2;
// ... and reaches twice the hooks' length (factor).
constexpr int kBracketNumeralReach = 2;

// The longest vertical extent at row y over the columns [from, to), and
// its direction (+1 when the extent above the row is the larger).
int HookExtent(const CRecognitionPage& page, int from, int to, int y, int& direction)
{
    int longest = 0;
    direction = -1;
    for (int x = from; x < to; ++x) {
        const PageRun run = ColumnRunAt(page, x, y);
        if (!run.black)
            continue;
        const int above = y - run.start;
        const int below = run.end - 1 - y;
        const int extent = std::max(above, below);
        if (extent > longest) {
            longest = extent;
            direction = above > below ? 1 : -1;
        }
    }
    return longest;
}

} // namespace

bool CLineSymbolSet::StoreBracket(const CTupletBracket& bracket)
{
    for (const auto& b : m_Brackets)
        if (b->IsComplete() && LineRectsMeet(b->m_rect, bracket.m_rect))
            return false;
    auto copy = std::make_unique<CTupletBracket>(bracket);
    copy->m_pSet = this;
    m_Brackets.push_back(std::move(copy));
    return true;
}

void CLineSymbolSet::OfferHalf(const CTupletBracket& half)
{
    for (const auto& b : m_Brackets) {
        if (LineRectsMeet(b->m_rect, half.m_rect))
            return;
        if (b->JoinHalf(half, &StaveParams(b->m_nStave)))
            return;
    }
    auto copy = std::make_unique<CTupletBracket>(half);
    copy->m_pSet = this;
    m_Brackets.push_back(std::move(copy));
}

void CLineSymbolSet::TryTupletOutside(const LRect& run)
{
    const int xm = (run.left + run.right) / 2;
    if (run.top < TopLineAt(xm) || run.top > BottomLineAt(xm))
        TryTupletBracket(run);
}

void CLineSymbolSet::TryTupletBracket(const LRect& input)
{
    const LineUnits& u = Units();
    if (input.Width() <= u.U)
        return;
    LRect run = input;
    ExtendRun(run, false, nullptr);
    const int y = run.top;
    const int L = run.left;
    const int R = run.right;
    const CRecognitionPage& page = Page();
    const double reach = kHookColumns * u.U;
    int leftDir = -1;
    const int t = HookExtent(page, L, static_cast<int>(std::ceil(L + reach)), y, leftDir);
    for (int x = static_cast<int>(L + reach); x < R - reach; ++x) {
        const PageRun column = ColumnRunAt(page, x, y);
        if (column.black && column.Width() > kMiddleThickness * u.S)
            return;
    }
    int rightDir = -1;
    const int c = HookExtent(page, static_cast<int>(R - reach), R, y, rightDir);
    const int m = std::max(t, c);
    if (m > kMaxHook * u.S || m <= kMinHook)
        return;
    CTupletBracket bracket;
    bracket.m_pSet = this;
    bool half = false;
    if (c * kHalfHook < t) {
        bracket.m_nSide = leftDir;
        bracket.SetLeftHook(leftDir < 0 ? LRect{L, y, R, y + t} : LRect{L, y - t, R, y});
        half = true;
    } else if (t * kHalfHook < c) {
        bracket.m_nSide = rightDir;
        bracket.SetRightHook(rightDir < 0 ? LRect{L, y, R, y + c} : LRect{L, y - c, R, y});
        half = true;
    } else {
        if (leftDir != rightDir)
            return;
        const int d = leftDir;
        const int xm = (L + R) / 2;
        const int offset = u.C / 5 + kNumeralOffset;
        LRect box = d < 0 ? LRect{xm - u.U / 2, y + offset, xm + u.U / 2, y + kBracketNumeralReach * m}
                          : LRect{xm - u.U / 2, y - kBracketNumeralReach * m, xm + u.U / 2, y - u.C / 5 + kNumeralOffset};
        if (!IsDigitThree(box, d, &m_Params, true))
            return;
        bracket.m_nSide = d;
        const int extent = d < 0 ? y + m : y - m;
        bracket.SetLeftHook({L, std::min(y, extent), box.left, std::max(y, extent)});
        bracket.SetRightHook({box.right, std::min(y, extent), R, std::max(y, extent)});
    }
    int stave = m_nCurrentStave;
    if (bracket.m_nSide > 0 && bracket.m_rect.bottom < TopLineAt(L))
        stave = m_nCurrentStave - 1;
    else if (bracket.m_nSide < 0 && bracket.m_rect.top > BottomLineAt(L))
        stave = m_nCurrentStave + 1;
    bracket.SetStave(stave, m_nStaveCount);
    if (half)
        OfferHalf(bracket);
    else
        StoreBracket(bracket);
}
