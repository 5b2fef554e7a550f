#pragma once
// The wavy-line test: whether a tall, thin candidate holds a vertical wavy
// line (an arpeggio sign), whose two edges swing left and right in step.

#include "store/srect.h"

#include <cstdint>

class CRecognitionPage;

// Each edge needs this many peaks and as many troughs.
inline constexpr int kWavyMinExtremes = 3;
// The shared profile buffer of IsWavyStrokeRect, in 16-bit values.
inline constexpr int kWavyBufferValues = 2048;

// 1 when `rect` (left, top, right, bottom; right and bottom exclusive)
// holds a vertical wavy line, the rect then narrowed to the stroke's band
// over its rows; else 0, the rect as it was. `buffer` holds `capacity`
// values: a rect whose inner part (half its width shorter at both ends)
// does not fit it is no wavy line. Peak and trough spacings above 1.5
// `periodLimit` reject.
int IsWavyStroke(const CRecognitionPage& page, SRect& rect, std::int16_t* buffer, int capacity, int periodLimit);
// IsWavyStroke over the shared profile buffer, with a period limit of a
// fifth of the rect's height; `rect` is left as it was. Nonzero in the low
// byte for a wavy line.
int IsWavyStrokeRect(const CRecognitionPage& page, const SRect& rect);
// IsWavyStrokeRect asking every stroke, however tall, for the printed
// zigzag of an arpeggio (a swing below one and a half of its row runs, its
// thick strokes and thin turns), which a stem through ledger lines,
// swinging by whole lines, does not show.
bool IsZigzagStroke(const CRecognitionPage& page, const SRect& rect);
