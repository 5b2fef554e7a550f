#pragma once
// The opening step every drawing of a record shares: the record's device
// rectangle, the visibility test against the device context, and the frame
// a selected or edited record shows.

#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "platform/device_context.h"
#include "store/lrect.h"
#include "store/vov_object.h"

// Beyond any device coordinate: the open ends of a band or column tested
// for visibility.
inline constexpr int kBeyondAnyDevice = 1 << 28;

// Puts the record's device rectangle in `rect` and draws its frame; false,
// drawing nothing, when no part of the rectangle is visible in `dc`.
inline bool OpenRecordFrame(CDC& dc, const VovObject& object, const CStaffMetrics& metrics,
                            LRect& rect)
{
    const int anchor = object.GetDrawRect(rect, &metrics);
    if (!dc.RectVisible(rect))
        return false;
    DrawObjectFrame(dc, rect, anchor);
    return true;
}
