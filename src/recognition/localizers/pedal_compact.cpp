// The compact pedal mark: its size, distance, fill and ink rules.
#include "recognition/localizers/pedal_signs.h"

int CLocPedalCompact::Localize(const LRect& rect, int staff, const ShapeFeatures& features) const
{
    (void)rect;
    (void)staff;
    (void)features;
    return -1;
}
