// The trial heads beside a stem: the staff and ledger lines are listed on
// the side with more ledger lines (on equal counts, the side whose lines
// keep the spacing best), and trials alternate between a line and the
// space below it from the stem's top to its bottom, on both sides.

#include "recognition/symbols/loc_stem.h"

#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/line_positions.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stave_params.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{

// Each side lists at most this many line positions.
constexpr int kTryLinePlaces = 32;
// The trials reach (H + 4) / 8 beyond the stem's ends.
constexpr int kTryReachDivisor = 8;
// No trials for a trial width of 2 or less or a space of 4 or less.
constexpr int kTryMinWidth = 2;
constexpr int kTryMinSpace = 4;
// A trial goes into the space above the first line at or below the top
// limit when that limit lies more than j / 2 above the line, that is when
// the stem reaches above the line's middle (3 j / 4 before, a quarter space
// above it): on a scan the top head of a chord going down may be printed a
// few pixels off the stem, whose end then reads at the line under the head,
// and the head was never tried.
constexpr int kSpaceAboveDivisor = 2;

struct LinePlaces {
    std::array<int, kTryLinePlaces> y{};
    int count = 0;
    int topCode = -1;
    int ledgers = 0;
    LRect extent{};
};

// The rows the stem's beam stubs cover; empty when there are none.
LRect BeamArea(const CLocStem& stem)
{
    LRect area{};
    for (int end = kStemTopEnd; end <= kStemBottomEnd; ++end) {
        const CLocStemEnd& e = stem.m_End[end];
        if (!e.HasStubs())
            continue;
        int top = e.m_y;
        int bottom = e.m_y;
        if (e.m_nLeft > 0) {
            top = std::min(top, e.m_yLeft);
            bottom = std::max(bottom, e.m_yLeft);
        }
        if (e.m_nRight > 0) {
            top = std::min(top, e.m_yRight);
            bottom = std::max(bottom, e.m_yRight);
        }
        UniteRect(area, LRect{stem.m_rcStem.left, top, stem.m_rcStem.right, bottom + 1});
    }
    return area;
}

// How far the listed lines stray from one spacing `s` apart, summed over
// their gaps.
int SpacingMisfit(const LinePlaces& places, int s)
{
    int sum = 0;
    for (int k = 1; k < places.count; ++k)
        sum += std::abs(places.y[k] - places.y[k - 1] - s);
    return sum;
}

// The inner beam line of end `end` (the one nearest the stem's middle).
int InnerBeamLine(const CLocStemEnd& e, int end)
{
    int y = e.m_y;
    for (const auto& [n, line] : {std::pair{e.m_nLeft, e.m_yLeft}, std::pair{e.m_nRight, e.m_yRight}})
        if (n > 0)
            y = end == kStemTopEnd ? std::max(y, line) : std::min(y, line);
    return y;
}

} // namespace

int CLocStem::MakeNoteTries(const CRecognitionPage& page, const CLocStaveParams& params)
{
    m_nTries = 0;
    const int L = m_rcStem.left;
    const int R = m_rcStem.right;
    StaffBreakpoint lines{};
    lines.x = (L + R + 1) / 2;
    GetStaffLinesAt(lines, *params.m_pStaff);
    const int s = (lines.y[4] - lines.y[0] + 2) / 4;
    const int tw = 9 * params.m_nHeadWidthA / 8;
    if (tw <= kTryMinWidth || s <= kTryMinSpace)
        return 0;
    const int h = params.m_nStaffHeight;
    const int pageWidth = params.m_pPage->m_nWidth;
    const int pageHeight = params.m_pPage->m_nHeight;
    int topLimit = std::max(0, m_rcStem.top - (h + 4) / kTryReachDivisor);
    int bottomLimit = std::min(pageHeight - 1, m_rcStem.bottom + (h + 4) / kTryReachDivisor);
    const LRect beams = BeamArea(*this);
    const LRect* beamArea = beams.IsEmpty() ? nullptr : &beams;

    const int centre = (L + R) / 2;
    LinePlaces left;
    LinePlaces right;
    left.ledgers = FindLinePositions(page,
                                     LRect{centre - (5 * tw + 2) / 4 + 1, topLimit, centre + (tw + 2) / 4 - 1,
                                           bottomLimit + 1},
                                     lines.y, left.y.data(), left.count, left.topCode, left.extent,
                                     kTryLinePlaces, beamArea, params);
    right.ledgers = FindLinePositions(page,
                                      LRect{centre - (tw + 2) / 4, topLimit, centre + (5 * tw + 2) / 4 + 1,
                                            bottomLimit + 1},
                                      lines.y, right.y.data(), right.count, right.topCode, right.extent,
                                      kTryLinePlaces, beamArea, params);
    // On equal ledger counts the side whose lines keep the staff's spacing
    // best is the one that found the ledger lines: beside a chord on a scan
    // the rim of a head in the space next to a ledger line reads as that
    // line in its side's window (D sharp beside C, a line found 15 rows
    // under the staff for 20), and the trials laid from it missed the head
    // on the line.
    const int leftMisfit = SpacingMisfit(left, s);
    const int rightMisfit = SpacingMisfit(right, s);
    const LinePlaces& chosen =
        left.ledgers != right.ledgers ? (left.ledgers > right.ledgers ? left : right)
        : leftMisfit != rightMisfit   ? (leftMisfit < rightMisfit ? left : right)
                                      : (right.count >= left.count ? left : right);
    m_nLedger = chosen.ledgers;
    m_rcLedger = chosen.extent;
    if (chosen.count == 0)
        return 0;

    for (int end = kStemTopEnd; end <= kStemBottomEnd; ++end) {
        const CLocStemEnd& e = m_End[end];
        if (!e.HasStubs())
            continue;
        if (end == kStemTopEnd)
            topLimit = std::max(topLimit, InnerBeamLine(e, end) + e.m_nStep / 2);
        else
            bottomLimit = std::min(bottomLimit, InnerBeamLine(e, end) + e.m_nStep / 2);
    }

    try {
        for (int side = kStemLeftSide; side <= kStemRightSide; ++side) {
            const int x0 = side == kStemLeftSide ? std::max(0, L - tw) : R;
            const int x1 = side == kStemLeftSide ? L : std::min(R + tw, pageWidth);
            const auto lay = [&](int middle, int height, int code) {
                AddNoteTry(LRect{x0, middle - height / 2, x1, middle + height - height / 2}, code, side);
            };
            int j = (lines.y[4] - lines.y[0]) / 4;
            int e = s - 2;
            int code = chosen.topCode;
            int k = 0;
            while (k < chosen.count && chosen.y[k] < topLimit) {
                ++k;
                code -= 2;
            }
            if (k == chosen.count)
                continue;
            const int y = chosen.y[k];
            if (topLimit < y - j / kSpaceAboveDivisor) {
                if (k > 0) {
                    const int gap = y - chosen.y[k - 1];
                    lay(y - gap / 2, gap - 2, code + 1);
                } else {
                    lay(y - j / 2, e, code + 1);
                }
            }
            bool onLine = topLimit < y - j / 4;
            if (!onLine) {
                --code;
                if (k + 1 < chosen.count) {
                    j = chosen.y[k + 1] - y;
                    e = (7 * j + 4) / 8;
                }
            }
            int middle = onLine ? y : y + j / 2;
            while (middle < bottomLimit - e / 4 && middle + e - e / 2 < pageHeight) {
                lay(middle, e, code);
                --code;
                if (onLine) {
                    middle = chosen.y[k] + j / 2;
                    onLine = false;
                    continue;
                }
                if (++k >= chosen.count)
                    break;
                middle = chosen.y[k];
                onLine = true;
                if (k + 1 < chosen.count) {
                    j = chosen.y[k + 1] - chosen.y[k];
                    e = (7 * j + 4) / 8;
                }
            }
        }
    } catch (const CLocExc_NoEmptyNoteTry&) {
        // A full trial list ends the laying; the trials so far stand.
    }
    return m_nTries;
}
