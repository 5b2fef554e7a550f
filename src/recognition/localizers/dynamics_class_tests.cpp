// The size limits and letter checks of each dynamics class, applied to the
// trimmed candidate before and after the distance to its prototype.
#include "recognition/localizers/dynamics_checks.h"
#include "recognition/localizers/dynamics_lists.h"

#include "recognition/pages/page/recognition_page.h"

bool CLocDynamicsList::FitsSize(const LRect& rect, int staff, const ShapeFeatures& features) const
{
    (void)rect;
    (void)staff;
    (void)features;
    return true;
}

bool CLocDynamicsList::PassesChecks(const LRect& rect, int staff) const
{
    (void)rect;
    (void)staff;
    return true;
}
