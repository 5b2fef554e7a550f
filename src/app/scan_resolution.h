#pragma once
// The resolution advice of a scan: music prints with a staff space of about
// 23 pixels at the resolution the recognition is tuned for; a page scanned
// far from it is better scanned again.

// The staff-space height, in pixels, the recognition reads best.
inline constexpr int kIdealStaffSpace = 23;
// How far a measured staff space may lie from the ideal without advice.
inline constexpr int kStaffSpaceTolerance = 4;
// The resolutions, in dots per inch, that the advice keeps to.
inline constexpr int kLowestAdvisedDpi = 150;
inline constexpr int kHighestAdvisedDpi = 600;

// The resolution to scan the page at so that its staff space comes out
// ideal: dpi x 23 / staffSpace, kept within 150..600. 0 when no advice is
// due: no staff space was measured (0), or it lies within 4 pixels of 23.
int RecommendedScanResolution(int dpi, int staffSpace);
