#pragma once
// Device-independent bitmaps as Qt images: what the device context draws a
// page image from, what the clipboard takes and what drawing on a page paints
// into.

#include "platform/device_context.h"

#include <QImage>

// A copy of `rowCount` rows of the bitmap from `firstRow` on (counted from the
// top row), in the bitmap's own terms: 1-bit rows as QImage::Format_Mono and
// 4- and 8-bit rows as QImage::Format_Indexed8, both with the bitmap's
// palette as colour table, 24-bit rows as QImage::Format_BGR888. A null image
// for another bit count, rows outside the bitmap, or no memory.
QImage DibToQImage(const DibPixels& bitmap, int firstRow, int rowCount);
