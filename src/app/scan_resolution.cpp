#include "app/scan_resolution.h"

#include <algorithm>
#include <cstdlib>

int RecommendedScanResolution(int dpi, int staffSpace)
{
    if (staffSpace <= 0 || std::abs(staffSpace - kIdealStaffSpace) <= kStaffSpaceTolerance)
        return 0;
    // In 64 bits: a page header may carry any resolution.
    const long long advised = static_cast<long long>(dpi) * kIdealStaffSpace / staffSpace;
    return static_cast<int>(std::clamp<long long>(advised, kLowestAdvisedDpi, kHighestAdvisedDpi));
}
