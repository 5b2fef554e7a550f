/*
 * Keeps one stave's measurements and refines them as more are taken. Set seeds each mean with a
 * nominal size as its first sample; the Add methods extend a sum and a count and recompute the
 * mean from those totals, so rounding never accumulates. GetTrBuf serves a table that Set does not
 * supply.
 */
#include "recognition/symbols/loc_stave_params.h"

#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>

namespace
{

constexpr int kBottomLine = kStaffLineCount - 1;

// Running mean rounded half up.
int RunningMean(int sum, int count)
{
    // The callers raise the count first, so it is not zero here; 45 over 2 gives (45 + 1) / 2 =
    // 23.
    return (sum + count / 2) / count;
}

} // namespace

void CLocStaveParams::Set(const StaffRecord* staff, const PageDescriptor* page, int size1, int size2,
                          bool heavyBeams)
{
    m_pStaff = staff;
    m_pPage = page;
    m_bSet = 1;
    m_nT1 = size1;
    m_nT2 = size2;
    if (staff->BreakCount > 0) {
        const StaffBreakpoint& middle = staff->Breaks[staff->BreakCount / 2];
        m_nStaffHeight = middle.y[kBottomLine] - middle.y[0];
    } else {
        m_nStaffHeight = 4 * size1;
    }
    const int h = m_nStaffHeight;
    const int c = std::max(staff->strokeBase, (h + 5) / 10);
    // Averages three fifths of c with an eighth of the staff height, each rounded. With h = 80 and
    // strokeBase = 6, c is 8, the parts are 5 and 10, and the result is 17 / 2 = 8; heavy beams
    // make it 10.
    m_nBeamThickness = ((3 * c + 2) / 5 + (h + 4) / 8 + 2) / 2;
    if (heavyBeams)
        m_nBeamThickness = m_nBeamThickness * kHeavyBeamNumerator / kHeavyBeamDenominator;
    m_dSlope = 0.0;
    m_nHeadWidthA = m_nHeadSumA = size1;
    m_nHeadCountA = 1;
    m_nHeadWidthB = m_nHeadSumB = size2;
    m_nHeadCountB = 1;
    m_nBeamWeight = 1;
    m_nBeamSum = m_nBeamThickness;
    // These throw with fewer than 2 breakpoints, so they come last: a caller that catches the
    // exception still has every other field set and a slope of 0.
    const SPoint start = GetStartPoint();
    const SPoint end = GetEndPoint();
    if (start.x < end.x)
        m_dSlope = static_cast<double>(end.y - start.y) / static_cast<double>(end.x - start.x);
}

SPoint CLocStaveParams::GetStartPoint() const
{
    if (m_pStaff == nullptr || m_pStaff->BreakCount < 2)
        throw CLocExc_BadStaveParamsCut();
    return {m_pStaff->XStart, m_pStaff->Breaks[0].y[0]};
}

SPoint CLocStaveParams::GetEndPoint() const
{
    if (m_pStaff == nullptr || m_pStaff->BreakCount < 2)
        throw CLocExc_BadStaveParamsCut();
    return {m_pStaff->XEnd, m_pStaff->Breaks[m_pStaff->BreakCount - 1].y[0]};
}

std::int16_t* CLocStaveParams::GetTrBuf(int i) const
{
    if (m_pTrBuf == nullptr)
        throw CLocExc_BadStaveParamsTrBuf();
    if (i < 0 || i >= kTransferBufferCount)
        throw CLocExc_BadStaveParamsTrBufNum(i);
    return (*m_pTrBuf)[i];
}

void CLocStaveParams::ClampToPage(LRect& rect) const
{
    const int lastX = m_pPage->m_nWidth - 1;
    const int lastY = m_pPage->m_nHeight - 1;
    // The exclusive edges are held to the last pixel too, so a right edge equal to the width
    // becomes width - 1. The page must be at least one pixel each way.
    rect.left = std::clamp(rect.left, 0, lastX);
    rect.right = std::clamp(rect.right, 0, lastX);
    rect.top = std::clamp(rect.top, 0, lastY);
    rect.bottom = std::clamp(rect.bottom, 0, lastY);
}

SRect CLocStaveParams::ToStaveCoordinates(const SRect& rect, const SPoint* origin, int y) const
{
    // All zeros stands for no rectangle; moving it would make it look like a real one.
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0)
        return rect;
    const SPoint from = origin != nullptr ? *origin : GetStartPoint();
    SRect moved = rect;
    OffsetSRect(moved, -from.x, y - from.y);
    return moved;
}

void CLocStaveParams::AddHeadWidthA(int width)
{
    m_nHeadSumA += width;
    ++m_nHeadCountA;
    m_nHeadWidthA = RunningMean(m_nHeadSumA, m_nHeadCountA);
}

void CLocStaveParams::AddHeadWidthB(int width)
{
    m_nHeadSumB += width;
    ++m_nHeadCountB;
    m_nHeadWidthB = RunningMean(m_nHeadSumB, m_nHeadCountB);
}

void CLocStaveParams::ResetBeamThickness(int thickness)
{
    m_nBeamThickness = thickness;
    m_nBeamWeight = 1;
    m_nBeamSum = thickness;
}

void CLocStaveParams::AddBeamThickness(int thickness, int level)
{
    // Levels 0 to 3 weigh 4 to 1. After a reset to 8, a line of 11 at level 0 gives a sum of 52
    // over weight 5, so the mean becomes 10.
    const int weight = kBeamWeightLevels - level;
    if (weight <= 0)
        return;
    m_nBeamSum += weight * thickness;
    m_nBeamWeight += weight;
    m_nBeamThickness = RunningMean(m_nBeamSum, m_nBeamWeight);
}
