#pragma once
// The recognition units of a page from its image's resolution.

#include <cstdint>

class CRecognitionPage;

// Dots per inch from pixels per metre: x 0.0254023, truncated; 0 (no
// resolution) gives 300. -1 when the result does not fit the 16-bit value
// the units are kept in.
int RecognitionDpi(std::int64_t pixelsPerMetre);

// Sets RecDpi, RecUnit (RecDpi >> 6) and RecSixth (RecDpi / 6) of `page`
// for a page of that resolution; false, with a message naming the
// resolution and the page's units as they were, when it does not fit.
bool SetRecognitionUnits(CRecognitionPage& page, std::int64_t pixelsPerMetre);
