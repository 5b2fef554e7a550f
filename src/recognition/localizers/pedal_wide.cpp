// The wide pedal mark: its size, distance, place and ink rules.
#include "recognition/localizers/pedal_signs.h"

int CLocPedalWide::Localize(const LRect& rect, int staff, const ShapeFeatures& features) const
{
    (void)rect;
    (void)staff;
    (void)features;
    return -1;
}
