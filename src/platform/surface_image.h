#pragma once
// Images of several megabytes (a window-sized drawing surface, a page
// picture for printing) in memory that the system may back with huge pages.
// Touching fresh memory a small page at a time is what made the first paint
// through a new full-page surface cost hundreds of milliseconds on virtual
// machines, where each small page's first touch is a fault to the host; a
// huge page takes that fault once for 2 MB. The pixels read the same either
// way, and where the system gives no huge pages the advice changes nothing.

#include <QImage>

namespace platform
{

// A `width` x `height` image of `format`, its pixels not yet set; a null
// image when it cannot be had. Images of at least half a huge page's bytes
// get a mapping of their own in whole huge pages, advised for huge pages
// and unmapped with the image's last copy: one huge page's fault costs
// less than the hundreds of small pages' faults it replaces.
QImage NewSurfaceImage(int width, int height, QImage::Format format);

} // namespace platform
