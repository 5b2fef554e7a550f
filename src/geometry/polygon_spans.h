#pragma once
// A polygon of device points filled together with its outline as rows of
// pixels: each row's covered runs go to the device as solid rectangles. On
// a raster device this inks the pixels a polygon fill and its one-pixel
// outline would, within a pixel, at a fraction of the rasteriser's cost for
// the small many-sided polygons of ties and slurs.

#include "platform/device_context.h"

#include <span>

// Fills the polygon (even-odd rule) and its edges, every pixel an edge
// passes through included, in `colour`. Fewer than two points fill nothing.
void FillPolygonSpans(CDC& dc, std::span<const SPoint> polygon, COLORREF colour);
