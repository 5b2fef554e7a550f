// The ink tests of f and ff: how the black pixels fill the mark's rows and
// columns.
#include "recognition/localizers/dynamics_checks.h"
#include "recognition/localizers/dynamics_ink.h"

#include <algorithm>

using namespace dynamics_ink;

namespace
{

// f: the fullest row holds at least this many line spacings of ink.
constexpr double kForteFullRowSpacings = 0.5;
// f: rows under this ink (line spacings) are thin; at most s of them.
constexpr double kForteThinRowSpacings = 0.2;
// ff: no column holds more than the height less this (pixels).
constexpr int kFortissimoColumnMargin = 2;
// ff: at least this share of the box is black.
constexpr double kFortissimoMinFill = 0.2;

} // namespace

bool DynamicsForteInk(const CRecognitionPage& page, const LRect& t, double s)
{
    const int h = t.Height();
    for (int c : Columns(page, t))
        if (c >= h)
            return false;
    const std::vector<int> rows = Rows(page, t);
    if (rows.empty() || *std::min_element(rows.begin(), rows.end()) == 0)
        return false;
    if (*std::max_element(rows.begin(), rows.end()) < kForteFullRowSpacings * s)
        return false;
    int thin = 0;
    for (int r : rows)
        if (r < kForteThinRowSpacings * s && ++thin > s)
            return false;
    return true;
}

bool DynamicsFortissimoInk(const CRecognitionPage& page, const LRect& t, int area)
{
    const int w = t.Width();
    const int h = t.Height();
    if (w <= 0 || h <= 0)
        return false;
    const std::vector<int> columns = Columns(page, t);
    const std::vector<int> rows = Rows(page, t);
    if (*std::min_element(rows.begin(), rows.end()) <= 0 || *std::min_element(columns.begin(), columns.end()) <= 0)
        return false;
    for (int c : columns)
        if (c >= h - kFortissimoColumnMargin)
            return false;
    return static_cast<double>(area) / (static_cast<double>(w) * h) >= kFortissimoMinFill;
}
