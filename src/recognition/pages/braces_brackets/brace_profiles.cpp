// The shape of a brace in the cumulative profile of a window: the columns
// at each level fall off roughly linearly, or along a flat parabola.
//
// The limits are pixel counts of a page at 300 dpi. A profile of a finer
// page is first reduced to that scale (every s-th level, each divided by s,
// s = RecDpi / 300), so that a brace keeps its shape's numbers; at 300 dpi
// the profile is fitted as it is.

#include "recognition/pages/braces_brackets/braces_brackets.h"

#include "recognition/pages/runs/profile_fits.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// The bounds a brace's profile keeps.
struct BraceShape {
    double minSlope;     // the line's slope lies above this
    double maxLinear;    // the parabola's linear coefficient lies below this
    double maxConstant;  // and its constant below this
};

// At a staff, and in the space between two staves.
constexpr BraceShape kStaffBrace{-0.55, -0.2, 30.0};
constexpr BraceShape kGapBrace{-0.5, -0.12, 40.0};
// Bounds both shapes share: the line's slope lies below kMaxSlope; the
// parabola's quadratic coefficient between 0 and kMaxQuadratic, its linear
// one above kMinLinear, its constant above kMinConstant.
constexpr double kMaxSlope = -0.1;
constexpr double kMaxQuadratic = 0.05;
constexpr double kMinLinear = -1.2;
constexpr double kMinConstant = 10.0;
// The line fits when its intercept lies less than kNearIntercept from the
// profile's first level with a residual below kSmallResidual, or when the
// two add up to less than kNearFit.
constexpr double kNearIntercept = 4.0;
constexpr double kSmallResidual = 4.0;
constexpr double kNearFit = 8.0;
// The resolution the limits are set for.
constexpr int kBraceLimitsDpi = 300;

bool FitsBraceAtScale(const CRecognitionPage& page, const BraceShape& shape, int n,
                      std::span<const std::int16_t> profile)
{
    if (n < 2)
        return false;
    // More than a quarter of the levels must take part in a fit.
    const int enough = n / 4;
    double slope = 0;
    double intercept = 0;
    double lineResidual = std::numeric_limits<double>::infinity();
    const int lineStop = FitLine(page, profile.data(), n, slope, intercept, lineResidual);
    if (lineStop == 0) {
        lineResidual = std::numeric_limits<double>::infinity();
    } else if (lineStop - 1 > enough && slope > shape.minSlope && slope < kMaxSlope) {
        const double distance = std::fabs(intercept - profile[1]);
        if ((distance < kNearIntercept && lineResidual < kSmallResidual) || distance + lineResidual < kNearFit)
            return true;
    }
    double a = 0;
    double b = 0;
    double c = 0;
    double residual = 0;
    const int stop = FitParabola(page, profile.data(), n, a, b, c, residual);
    return stop - 1 > enough && residual < lineResidual && a > 0 && a < kMaxQuadratic &&
           b > kMinLinear && b < shape.maxLinear && c > kMinConstant && c < shape.maxConstant;
}

bool FitsBrace(const CRecognitionPage& page, const BraceShape& shape, const BarWindow& window,
               std::span<const std::int16_t> profile)
{
    const int n = std::min(window.Height(), static_cast<int>(profile.size()));
    const int scale = page.RecDpi() / kBraceLimitsDpi;
    if (scale <= 1)
        return FitsBraceAtScale(page, shape, n, profile);
    std::vector<std::int16_t> reduced(static_cast<std::size_t>(std::max(n / scale, 0)));
    for (std::size_t k = 0; k < reduced.size(); ++k)
        reduced[k] = static_cast<std::int16_t>(profile[k * scale] / scale);
    return FitsBraceAtScale(page, shape, static_cast<int>(reduced.size()), reduced);
}

} // namespace

bool IsBraceProfile(const CRecognitionPage& page, const BarWindow& window,
                    std::span<const std::int16_t> profile)
{
    return FitsBrace(page, kStaffBrace, window, profile);
}

bool IsBraceGapProfile(const CRecognitionPage& page, const BarWindow& window,
                       std::span<const std::int16_t> profile)
{
    return FitsBrace(page, kGapBrace, window, profile);
}
