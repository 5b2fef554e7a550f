#pragma once
// The skew of a scanned music page and the spacing of its staff lines.
//
// Staves are found as groups of five equally spaced dark lines in narrow
// vertical strips across the middle of the page; the staves of neighbouring
// strips are chained, and a straight line fitted through the longest chain
// gives the angle. A histogram of the spacings between lines gives the staff
// spacing, which callers compare with kIdealStaffSpacing to recommend a
// scanning resolution. Only a band of at most 1024 rows and the middle half
// of the page's width are read, and every working array is fixed and small.

#include "images/image_handle.h"

// The staff-line spacing in pixels the recognition reads best.
inline constexpr int kIdealStaffSpacing = 23;

// The angle in degrees by which ImgRotate (positive clockwise) straightens
// the 1-bit page behind `handle` (in handle sense, `dpi` dots per inch), or
// 0 when no staves were found in at least five strips of a band. With
// `smoothSpacing` the spacing written into `staffSpacing` is the most
// common line spacing of the page, smoothed over its neighbours; without
// it, the last spacing measured. 0 for an invalid handle or a page that is
// not 1-bit.
double ImgEstimateSkew(HIMAGE handle, bool smoothSpacing, int* staffSpacing, int dpi);

// The page's horizontal and vertical dots per inch, each rounded from its
// pixels per metre. A value above 7000 is taken as hundredths of a dot per
// inch (as some scanners store it), divided by 100 and stored back into the
// image. (0, 0) and kImgFailure for an invalid handle.
int ImgGetDpi(HIMAGE handle, int* xDpi, int* yDpi);
