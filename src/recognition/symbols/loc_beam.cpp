// Joining beam records: the two traces of a stem combined, the records of
// neighbouring stems merged, and the small operations on one record.

#include "recognition/symbols/loc_beam.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Slopes (dy/dx) closer than this belong to one beam.
constexpr double kSlopeAgreement = 0.9;
// A filled rectangle is at least 5 / 8 ink.
constexpr int kFilledEighths = 5;
// Rectangles narrower or lower than this (pixels) count as filled.
constexpr int kFilledMinSide = 3;
// An end point of one beam lies on the other's line within 3/4 of a step
// and a pixel.
constexpr int kLineToleranceQuarters = 3;
// A gap narrower than this (columns) is widened before its ink is measured.
constexpr int kGapMinWidth = 4;
// ... to about this width (columns).
constexpr int kGapWidenedWidth = 5;

SPoint Start(const CLocBeam& beam)
{
    return {beam.m_x0, beam.m_y0};
}

SPoint End(const CLocBeam& beam)
{
    return {beam.m_x1, beam.m_y1};
}

// Both end points of `beam` lie within `tolerance` of the line of `line`.
bool EndsOnLine(const CLocBeam& beam, const CLocBeam& line, int tolerance)
{
    return BeamGap(Start(beam), Start(line), line.m_dSlope) <= tolerance &&
           BeamGap(End(beam), Start(line), line.m_dSlope) <= tolerance;
}

// `lower` lies wholly below `upper` with upper's stack of lines.
bool WhollyBelow(const CLocBeam& lower, const CLocBeam& upper)
{
    return std::min(lower.m_y0, lower.m_y1) > std::max(upper.m_y0, upper.m_y1) + upper.m_nStep;
}

// The ink between the facing ends of `left` and `right` (left wholly left of
// right): one column at each end, a step high, joined.
bool GapFilled(const CRecognitionPage& page, const CLocBeam& left, const CLocBeam& right,
               const CLocStaveParams& params)
{
    LRect gap{std::min(left.m_x1, right.m_x0),
              std::min(left.m_y1, right.m_y0),
              std::max(left.m_x1, right.m_x0) + 1,
              std::max(left.m_y1 + left.m_nStep, right.m_y0 + right.m_nStep)};
    if (gap.Width() < kGapMinWidth) {
        const int grow = (kGapWidenedWidth - gap.Width()) / 2;
        gap.left -= grow;
        gap.right += grow;
    }
    // A gap reaching past the page's left edge is not measured.
    if (gap.left < 0)
        return true;
    return IsRectFilled(page, gap, params.GetTrBuf(4));
}

} // namespace

int BeamYAt(int x, SPoint p, double s)
{
    return p.y + RoundHalfUp((x - p.x) * s);
}

int BeamGap(SPoint q, SPoint p, double s)
{
    return std::abs(BeamYAt(q.x, p, s) - q.y);
}

bool IsRectFilled(const CRecognitionPage& page, const LRect& rect, std::int16_t* buffer)
{
    if (rect.Width() < kFilledMinSide || rect.Height() < kFilledMinSide)
        return true;
    const SRect rows{static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
                     static_cast<std::int16_t>(rect.right), static_cast<std::int16_t>(rect.bottom)};
    int min = 0;
    int max = 0;
    int mean = 0;
    std::fill(buffer, buffer + rect.Height(), std::int16_t{0});
    ProjectRectRows(page, rows, min, max, mean, buffer, PageRowRuns(page));
    int black = 0;
    for (int k = 0; k < rect.Height(); ++k)
        black += buffer[k];
    const int area = rect.Width() * rect.Height();
    return black >= (area * kFilledEighths + 4) / 8;
}

bool CLocBeam::SlopesAgree(double s1, double s2)
{
    return std::fabs(s1 - s2) < kSlopeAgreement;
}

void CLocBeam::BlendWith(const CLocBeam& other)
{
    const int a = std::abs(m_x1 - m_x0);
    const int r = std::abs(other.m_x1 - other.m_x0);
    const double w = a == 0 ? 0.0 : r == 0 ? 1.0 : static_cast<double>(a) / (a + r);
    m_dSlope = (1.0 - w) * other.m_dSlope + w * m_dSlope;
    m_dOffset = (1.0 - w) * other.m_dOffset + w * m_dOffset;
}

int CLocBeam::Combine(const CLocBeam& left, const CLocBeam& right)
{
    Reset();
    if (left.m_bValid == 0 || right.m_bValid == 0) {
        if (left.m_bValid != 0)
            *this = left;
        else if (right.m_bValid != 0)
            *this = right;
        return m_bValid;
    }
    if (!SlopesAgree(left.m_dSlope, right.m_dSlope))
        return 0;
    CLocBeam blended = left;
    blended.BlendWith(right);
    m_dSlope = blended.m_dSlope;
    m_dOffset = blended.m_dOffset;
    const bool outwards = left.m_x0 > left.m_x1 && right.m_x0 < right.m_x1;
    const bool sameSide = (left.m_nStep < 0) == (right.m_nStep < 0);
    if (!outwards || !sameSide)
        return 0;
    m_x0 = left.m_x1;
    m_y0 = left.m_y1;
    m_x1 = right.m_x1;
    m_y1 = right.m_y1;
    m_nStep = (left.m_nStep + right.m_nStep + 1) / 2;
    m_nCount = std::max(left.m_nCount, right.m_nCount);
    m_bValid = 1;
    return 1;
}

int CLocBeam::Merge(const CRecognitionPage& page, const CLocBeam& other, int reach,
                    const CLocStaveParams& params)
{
    if (other.m_x1 < m_x0 - reach || m_x1 < other.m_x0 - reach)
        return 0;
    if (WhollyBelow(other, *this) || WhollyBelow(*this, other))
        return 0;
    if (m_nStep < other.m_nStep / 2 || other.m_nStep < m_nStep / 2)
        return 0;
    if (!SlopesAgree(m_dSlope, other.m_dSlope))
        return 0;
    const int tolerance = kLineToleranceQuarters * m_nStep / 4 + 1;
    if (!EndsOnLine(other, *this, tolerance) || !EndsOnLine(*this, other, tolerance))
        return 0;
    if (other.m_x1 < m_x0 && !GapFilled(page, other, *this, params))
        return 0;
    if (m_x1 < other.m_x0 && !GapFilled(page, *this, other, params))
        return 0;
    BlendWith(other);
    if (other.m_x0 < m_x0) {
        m_x0 = other.m_x0;
        m_y0 = other.m_y0;
    }
    if (other.m_x1 > m_x1) {
        m_x1 = other.m_x1;
        m_y1 = other.m_y1;
    }
    m_nStep = (m_nStep + other.m_nStep + 1) / 2;
    return 1;
}

void CLocBeam::SetExtent(int x0, int x1)
{
    const SPoint start = Start(*this);
    if (x1 != m_x1)
        m_y1 = BeamYAt(x1, start, m_dSlope);
    m_y0 = BeamYAt(x0, start, m_dSlope);
    m_x0 = x0;
    m_x1 = x1;
}

void CLocBeam::UpdateSlope()
{
    if (m_x1 != m_x0)
        m_dSlope = static_cast<double>(m_y1 - m_y0) / (m_x1 - m_x0);
}

void CLocBeam::RefineCount(const CLocStaveParams& params)
{
    const int t = params.m_nBeamThickness;
    const int total = m_nCount * std::abs(m_nStep);
    int count = m_nCount;
    if (total + t / 2 < count * t)
        --count;
    else if (count * t < total - t / 2)
        ++count;
    // A beam keeps at least its one line, and the step is divided by the count.
    if (count == m_nCount || count < 1)
        return;
    m_nCount = count;
    m_nStep = (total + count / 2) / count;
}
