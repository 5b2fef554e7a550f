/*
 * Sums powers of each black pixel's offset from the rectangle's middle in one pass, then works out
 * everything else from those sums. Dividing by the pixel count gives the raw moments, the raw
 * moments give the central ones, and the invariants are combined from the central ones on request.
 * Compute has to run before the invariants or further moments are asked for, since both rely on
 * the state it leaves.
 */
#include "recognition/symbols/shape_moments.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

// A moment needs at least this many columns and rows.
constexpr int kMomentMinSide = 2;

// Calls visit(j, i) for every black pixel of the rectangle, column by column
// from the left, each column from the top, reading the column runs.
template <class Visit>
void ForEachBlackPixel(const CRecognitionPage& page, int left, int top, int right, int bottom, Visit visit,
                       StrokesFromAbove above = StrokesFromAbove::Measured)
{
    for (int x = left; x < right; ++x) {
        int y = top;
        while (y < bottom) {
            std::int16_t start = static_cast<std::int16_t>(y);
            std::int16_t end = 0;
            const int white = GetRunAt(page, x, start, end);
            // An empty run would leave y where it is and loop forever, so the column ends here.
            if (end <= y)
                break;
            // A run can start above the rectangle or end below it, hence the clipping: with top
            // 10, a run of rows 7 to 13 visits i = 0 to 3, or nothing under LeftOut.
            if (white == 0 && !(above == StrokesFromAbove::LeftOut && start < top))
                for (int row = std::max<int>(start, top); row < std::min<int>(end, bottom); ++row)
                    visit(x - left, row - top);
            y = end;
        }
    }
}

} // namespace

void ShapeMoments::Clear()
{
    *this = ShapeMoments{};
}

bool ShapeMoments::Measurable() const
{
    return m_nArea > 0 && m_nRight - m_nLeft >= kMomentMinSide && m_nBottom - m_nTop >= kMomentMinSide;
}

void ShapeMoments::Compute(const CRecognitionPage& page, int left, int top, int right, int bottom,
                           StrokesFromAbove above)
{
    Clear();
    m_nLeft = left;
    m_nTop = top;
    m_nRight = right;
    m_nBottom = bottom;
    const int w = right - left;
    const int h = bottom - top;
    // Half the diagonal, so offsets stay within -1 and 1: a 6 by 8 rectangle gives 5. An empty
    // rectangle may give 0, but then no pixel is visited to divide by it.
    m_dRadius = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h) / 2.0;
    double s10 = 0, s01 = 0, s11 = 0, s20 = 0, s02 = 0, s30 = 0, s03 = 0, s21 = 0, s12 = 0;
    int area = 0;
    const double r = m_dRadius;
    ForEachBlackPixel(page, left, top, right, bottom, [&](int j, int i) {
        ++area;
        const double x = (j - w / 2) / r;
        const double y = (i - h / 2) / r;
        s10 += x;
        s01 += y;
        s11 += x * y;
        s20 += x * x;
        s02 += y * y;
        s30 += x * x * x;
        s03 += y * y * y;
        s21 += x * x * y;
        s12 += x * y * y;
    }, above);
    m_nArea = area;
    // The moments stay 0 from Clear, while the rectangle, radius and area are kept.
    if (!Measurable())
        return;
    const double n = area;
    const double cx = s10 / n;
    const double cy = s01 / n;
    m_dCentroidX = cx;
    m_dCentroidY = cy;
    m_dM11 = s11 / n;
    m_dM20 = s20 / n;
    m_dM02 = s02 / n;
    m_dM30 = s30 / n;
    m_dM03 = s03 / n;
    m_dM21 = s21 / n;
    m_dM12 = s12 / n;
    // Expanded means of powers about the centroid, which spare a second pass. For x values 0 and
    // 1, cx is 0.5 and this gives 0.5 - 0.25 = 0.25.
    m_dMu20 = m_dM20 - cx * cx;
    m_dMu02 = m_dM02 - cy * cy;
    m_dMu11 = m_dM11 - cy * cx;
    m_dMu30 = m_dM30 - 3 * m_dM20 * cx + 2 * cx * cx * cx;
    m_dMu03 = m_dM03 - 3 * m_dM02 * cy + 2 * cy * cy * cy;
    m_dMu21 = m_dM21 - m_dM20 * cy - 2 * cx * m_dM11 + 2 * cx * cx * cy;
    m_dMu12 = m_dM12 - cx * m_dM02 - 2 * m_dM11 * cy + 2 * cx * cy * cy;
}

double ShapeMoments::I(int k) const
{
    const double a = m_dMu30 - 3 * m_dMu12;
    const double b = 3 * m_dMu21 - m_dMu03;
    const double c = m_dMu30 + m_dMu12;
    const double d = m_dMu21 + m_dMu03;
    const double e = m_dMu20 - m_dMu02;
    switch (k) {
    case 1:
        return m_dMu20 + m_dMu02;
    case 2:
        return std::sqrt(e * e + 4 * m_dMu11 * m_dMu11);
    case 3:
        return std::sqrt(a * a + b * b);
    case 4:
        return std::sqrt(c * c + d * d);
    case 5:
        // The sum can be negative, so fabs keeps the root real; the sign is lost.
        return std::sqrt(std::fabs(a * c * (c * c - 3 * d * d) + b * d * (3 * c * c - d * d)));
    case 6:
        return std::sqrt(std::fabs(e * (c * c - d * d) + 4 * m_dMu11 * c * d));
    default:
        return 0.0;
    }
}

double ShapeMoments::M(const CRecognitionPage& page, int p, int q) const
{
    if (!Measurable())
        return 0.0;
    const int w = m_nRight - m_nLeft;
    const int h = m_nBottom - m_nTop;
    double sum = 0.0;
    ForEachBlackPixel(page, m_nLeft, m_nTop, m_nRight, m_nBottom, [&](int j, int i) {
        // The halves and radius must match Compute's. pow(0, 0) is 1, so middle-column pixels
        // still count when p is 0.
        sum += std::pow((j - w / 2) / m_dRadius, p) * std::pow((i - h / 2) / m_dRadius, q);
    });
    return sum / m_nArea;
}
