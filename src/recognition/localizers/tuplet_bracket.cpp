// A tuplet bracket or one half of it: its hooks, the box where its numeral
// stands, the joining of two halves and the completion of a half from the
// page.

#include "recognition/localizers/line_symbols.h"

#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Halves join when their middles differ by less than 2 T (factor of T) ...
constexpr int kJoinHeight = 2;
// ... across a gap under 3 U (factor of U).
constexpr int kHalfJoinGap = 3;
// Completion looks for the other part within 10 U of the present one (factor of U).
constexpr int kCompleteReach = 10;
// A numeral touching one part is taken when the other gap is at most 2 U (factor of U).
constexpr int kTouchingGap = 2;
// Otherwise the two gaps may differ by at most 5 times the smaller (factor).
constexpr int kGapRatio = 5;

// An empty rectangle is replaced, not merged, because its zero coordinates would stretch the
// result to the page's origin.
void Grow(LRect& rect, const LRect& hook)
{
    if (CTupletBracket::IsEmptyHook(rect)) {
        rect = hook;
        return;
    }
    rect.left = std::min(rect.left, hook.left);
    rect.right = std::max(rect.right, hook.right);
    rect.top = std::min(rect.top, hook.top);
    rect.bottom = std::max(rect.bottom, hook.bottom);
}

int BracketCentreX(const LRect& r)
{
    return (r.left + r.right) / 2;
}

} // namespace

// m_rect only grows here: setting a hook again does not take back the area of the earlier one.
void CTupletBracket::SetLeftHook(const LRect& hook)
{
    m_leftHook = hook;
    Grow(m_rect, hook);
}

void CTupletBracket::SetRightHook(const LRect& hook)
{
    m_rightHook = hook;
    Grow(m_rect, hook);
}

// With both hooks set the box spans the gap between them and `width` is ignored. With one hook,
// `width` measures the box from that hook's inner end, and a width of 0 or less gives an empty
// box.
LRect CTupletBracket::GapBox(int width) const
{
    LRect box;
    const bool hasLeft = !IsEmptyHook(m_leftHook);
    const bool hasRight = !IsEmptyHook(m_rightHook);
    if (hasLeft && hasRight) {
        box.left = m_leftHook.right + 1;
        box.right = m_rightHook.left;
    } else if (width <= 0) {
        return {};
    } else if (hasLeft) {
        box.left = m_leftHook.right + 1;
        box.right = box.left + width;
    } else if (hasRight) {
        box.right = m_rightHook.left;
        box.left = box.right - width;
    } else {
        return {};
    }
    // The box is doubled past the line, which lies at the bottom of m_rect for a positive side and
    // at its top otherwise, so the line runs through the middle. A bracket from 100 to 120 gives
    // 100 to 140 or 80 to 120.
    const int height = m_rect.Height();
    box.top = m_nSide > 0 ? m_rect.top : m_rect.top - height;
    box.bottom = m_nSide > 0 ? m_rect.bottom + height : m_rect.bottom;
    return box;
}

void CTupletBracket::SetStave(int stave, int count)
{
    // The finder may pass the stave before the first or after the last, and both are pulled back
    // into range. A count of 0 gives stave 0.
    m_nStave = std::clamp(stave, 0, std::max(0, count - 1));
}

bool CTupletBracket::JoinHalf(const CTupletBracket& o, const CLocStaveParams* params)
{
    if (o.m_nSide != m_nSide || m_pSet == nullptr)
        return false;
    const LineUnits& u = m_pSet->Units();
    const int middle = (m_rect.top + m_rect.bottom) / 2;
    const int otherMiddle = (o.m_rect.top + o.m_rect.bottom) / 2;
    if (std::abs(middle - otherMiddle) >= kJoinHeight * u.T)
        return false;
    // Parts at 80 to 190 and 200 to 300 have a gap of 10. Overlapping parts give a negative gap,
    // which passes.
    const int gap = std::max(m_rect.left, o.m_rect.left) - std::min(m_rect.right, o.m_rect.right);
    if (gap >= kHalfJoinGap * u.U)
        return false;
    const int numeralSide = m_nSide > 0 ? 1 : 0;
    // This half lacks its left part and the other half supplies it, provided it lies to the left.
    // The hook is set before the test because GapBox(0) needs both hooks.
    if (IsEmptyHook(m_leftHook) && IsEmptyHook(o.m_rightHook) && BracketCentreX(o.m_rect) < BracketCentreX(m_rect)) {
        SetLeftHook(o.m_leftHook);
        LRect box = GapBox(0);
        if (!m_pSet->IsDigitThree(box, numeralSide, params, false)) {
            m_rect = {};
            m_leftHook = {};
            return false;
        }
        return true;
    }
    // The mirrored case, with the other half to the right.
    if (IsEmptyHook(m_rightHook) && IsEmptyHook(o.m_leftHook) && BracketCentreX(o.m_rect) > BracketCentreX(m_rect)) {
        SetRightHook(o.m_rightHook);
        LRect box = GapBox(0);
        if (!m_pSet->IsDigitThree(box, numeralSide, params, false)) {
            m_rect = {};
            m_rightHook = {};
            return false;
        }
        return true;
    }
    return false;
}

// Searches outwards from the present part, row by row, for a line beyond a numeral. The result is
// true even when nothing was added, so callers must look at the hooks to learn whether the bracket
// is whole.
bool CTupletBracket::Complete(CLineSymbolSet& set, const CLocStaveParams* params)
{
    const bool missingRight = IsEmptyHook(m_rightHook) && !IsEmptyHook(m_leftHook);
    const bool missingLeft = IsEmptyHook(m_leftHook) && !IsEmptyHook(m_rightHook);
    if (!missingRight && !missingLeft)
        return true;
    const CRecognitionPage& page = set.Page();
    const LineUnits& u = set.Units();
    const LRect present = missingRight ? m_leftHook : m_rightHook;
    for (int y = present.top; y <= present.bottom; ++y) {
        int x = missingRight ? present.right + 1 : present.left - 1;
        while (x >= 0 && x < page.Width()) {
            const PageRun r = RowRunAt(page, x, y);
            if (r.Width() <= 0)
                break;
            const int distance = missingRight ? r.start - present.right : present.left - (r.end - 1);
            if (distance > kCompleteReach * u.U)
                break;
            // White gaps and black runs up to U wide, such as strokes of the numeral, are stepped
            // over. Run ends are exclusive, hence r.end going right and r.start - 1 going left.
            if (!r.black || r.Width() <= u.U) {
                x = missingRight ? r.end : r.start - 1;
                continue;
            }
            LRect run{r.start, y, r.end, y};
            set.ExtendRun(run, false, nullptr);
            // With the present part ending at 200 and the run starting at 230, the width is 29 and
            // the box spans 201 to 230.
            const int width = missingRight ? run.left - 1 - present.right : present.left - run.right;
            LRect box = GapBox(width);
            if (!set.IsDigitThree(box, m_nSide, params, false))
                break;
            // The gaps on the numeral's left and right, measured from the box as IsDigitThree
            // leaves it.
            const int a = missingRight ? box.left - present.right : box.left - run.right;
            const int b = missingRight ? run.left - 1 - box.right : present.left - box.right;
            const int smaller = std::min(std::abs(a), std::abs(b));
            // Gaps of 10 and 7 differ by 3, within 5 * 7, and pass; gaps of 1 and 8 differ by 7,
            // over 5 * 1, and fail. A gap of 0 would allow no difference at all, so it has its own
            // limit in U.
            const bool take = std::min(a, b) == 0 ? std::max(a, b) <= kTouchingGap * u.U
                                                  : std::abs(a - b) <= kGapRatio * smaller;
            // The new hook takes its rows from the present part, whichever row the line was met
            // in. The first numeral found ends the search even if its gaps are refused.
            if (take) {
                if (missingRight)
                    SetRightHook({run.left - 1, present.top, run.right, present.bottom});
                else
                    SetLeftHook({run.left, present.top, run.right, present.bottom});
            }
            return true;
        }
    }
    return true;
}
