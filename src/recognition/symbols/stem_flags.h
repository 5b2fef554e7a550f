#pragma once
// How many flags hang on a stem: by a profile of the runs right of the
// stem, each peak traced along its flag, or (for hymnal fonts) by a strip
// projection beside the stem. Page pixels; right and bottom exclusive.

#include "platform/rect.h"

class CLocStaveParams;
class CRecognitionPage;

// Flags hang from the stem's top end (stem up) or from its bottom end.
inline constexpr int kFlagsFromTop = 1;
inline constexpr int kFlagsFromBottom = 0;
// At most this many flags are counted.
inline constexpr int kMostFlags = 6;

// The number of flags right of `stem` (0..6) and the union of their
// rectangles in `flags` (left as it was when none). Transfer buffer 4 of
// `params` holds the profile and must hold the stem's height in values.
int CountFlagsProfile(const CRecognitionPage& page, const LRect& stem, int direction, LRect& flags,
                      const CLocStaveParams& params);
// The same by the row projection of a strip t1 wide right of the stem.
int CountFlagsStrip(const CRecognitionPage& page, const LRect& stem, int direction, LRect& flags,
                    const CLocStaveParams& params);
