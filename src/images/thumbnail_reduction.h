#pragma once
// The reduced picture of a page that the thumbnail control shows, and the
// rectangle of a page's content that the Scan dialog proposes as its crop
// frame. Both work on 1-bit page records; the control (thumbnail_ctrl.h)
// puts them on the screen.

#include "images/image_record.h"
#include "platform/rect.h"

#include <cstdint>
#include <vector>

// How a page of `source` pixels is reduced to fit a client: every
// thumbnail pixel stands for a square of `factor` page pixels along each
// axis, and a remainder of fewer than `factor` pixels at the right and the
// top of the page is dropped.
struct ThumbnailReduction {
    int m_nFactor = 1;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// The smallest factor (at least 1) at which the page fits the client; an
// empty page or client gives an empty thumbnail.
ThumbnailReduction ComputeThumbnailReduction(int sourceWidth, int sourceHeight, int clientWidth,
                                             int clientHeight);

// The greys (0 black .. 255 white) of the thumbnail of a 1-bit record, row
// by row from the top: each block's share of black pixels, stretched so that
// the darkest block is black and darkening light blocks along
// 1 - (1 - share)². `setBitsBlack` tells the record's polarity (true for a
// record in library sense, false for one in handle sense). A page without
// black is white. The blocks are counted from the bottom row up.
std::vector<std::uint8_t> ThumbnailGreys(const ImageRecord& record, const ThumbnailReduction& reduction,
                                         bool setBitsBlack);

// The rectangle of the content of a 1-bit record in thumbnail pixels: the
// columns of 8 pixels and the runs of at least seven rows whose share of set
// pixels lies strictly between 0.005 and 0.995, searched twice, widened by
// 1/32 of the page's shorter side and divided by the factor. The whole
// picture when nothing is found; empty for a record that is not 1-bit.
LRect ThumbnailContentRect(const ImageRecord& record, int factor);

// One pass of that search over `region` (pixels, right and bottom
// exclusive of the densities' last strip and row): true when it narrowed the
// region; a region it finds nothing in is left alone.
bool FindContentRect(const ImageRecord& record, LRect& region);
