#pragma once
// What the classes of the store that draw ask of the view. The renderer
// implements these over its staff metrics and device context; the store only
// computes where to draw.

#include "store/srect.h"

// The geometry of the staff row being drawn.
class IStaffMetrics
{
public:
    virtual ~IStaffMetrics() = default;
    // Whether a zoom ratio is attached whose numerator differs from its
    // denominator.
    virtual bool HasZoom() const = 0;
    // A stave point zoomed: x through the ratio, y through the zoomed staff
    // height.
    virtual SPoint ScalePoint(int x, int y) const = 0;
    // A page x through the ratio.
    virtual int ScaleX(int x) const = 0;
    // The stave's origin in view coordinates.
    virtual SPoint ZoomedOrigin() const = 0;
    // The zoomed 1/32 unit of the staff, at least 1.
    virtual int ZoomedUnit32() const = 0;
};

// The device context drawn into.
class IDrawContext
{
public:
    virtual ~IDrawContext() = default;
    // One straight solid line of the width in the current text colour; the
    // previous pen is restored afterwards.
    virtual void DrawSolidLine(SPoint from, SPoint to, int width) = 0;
};
