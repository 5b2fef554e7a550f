// The features the quarter and the flagged rests share: the aspect, the
// share of columns and of rows (away from the staff lines) that are all
// ink, and the jumpiness of the column profile.

#include "recognition/symbols/rest_recognizer.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The aspect is (width / sp) x 25/28, rated as min(a, 1/a).
constexpr double kAspectScale = 25.0 / 28.0;
// A full row this near a staff line is the line (spacings).
constexpr double kFullRowLineReach = 0.3;
// Neighbouring columns may differ by at most one spacing, or by 3/4 of
// one from a spacing of 20 pixels on (spacings, pixels).
constexpr double kJumpLimit = 1.0;
constexpr double kJumpLimitLarge = 0.75;
constexpr int kJumpLargeSpacing = 20;
// A rise of more than this counts; more than one such rise (each after a
// fall as large) makes the profile jumpy (spacings).
constexpr double kJumpRise = 0.3;

} // namespace

double CRestRecognizer::Aspect(const LRect& rect) const
{
    const double a = static_cast<double>(rect.Width()) / m_nSpacing * kAspectScale;
    return a <= 0.0 ? 0.0 : std::min(a, 1.0 / a);
}

double CRestRecognizer::FullColumnFeature(const LRect& rect)
{
    if (!ProjectColumns(rect))
        return 0.0;
    const int full = static_cast<int>(
        std::count_if(m_work.begin(), m_work.begin() + rect.Width(), [&](int n) { return n >= rect.Height(); }));
    return 1.0 - static_cast<double>(full) / rect.Width();
}

double CRestRecognizer::FullRowFeature(const LRect& rect)
{
    if (!ProjectRows(rect))
        return 0.0;
    const StaffBreakpoint lines = LinesAt((rect.left + rect.right) / 2);
    const double reach = kFullRowLineReach * m_nSpacing;
    int full = 0;
    for (int i = 0; i < rect.Height(); ++i) {
        if (m_work[static_cast<std::size_t>(i)] < rect.Width())
            continue;
        const int y = rect.top + i;
        if (std::all_of(std::begin(lines.y), std::end(lines.y), [&](int line) { return std::abs(y - line) >= reach; }))
            ++full;
    }
    return 1.0 - static_cast<double>(full) / rect.Height();
}

bool CRestRecognizer::IsProfileJumpy(const LRect& rect)
{
    if (!ProjectColumns(rect))
        return true;
    const double limit = (m_nSpacing >= kJumpLargeSpacing ? kJumpLimitLarge : kJumpLimit) * m_nSpacing;
    const int rise = static_cast<int>(kJumpRise * m_nSpacing);
    int rises = 0;
    bool armed = true;
    for (int i = 0; i + 1 < rect.Width(); ++i) {
        const int step = m_work[static_cast<std::size_t>(i + 1)] - m_work[static_cast<std::size_t>(i)];
        if (std::abs(step) > limit)
            return true;
        if (step > rise && armed) {
            ++rises;
            armed = false;
        } else if (-step > rise) {
            armed = true;
        }
    }
    return rises > 1;
}
