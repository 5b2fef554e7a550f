#pragma once
// The end of an Edit Shape drag of a chord, a beam, a tuplet, a tie, a slur
// or an arpeggio: what hangs on the moved record is laid out again.

#include "platform/rect.h"

class CScore;
struct ToolViewExtras;

// The shape kinds whose drag ends here.
inline constexpr int kChordShape = 16400;
inline constexpr int kBeamShape = 16412;
inline constexpr int kTupletShape = 16499;
inline constexpr int kTieShape = 16414;
inline constexpr int kSlurShape = 16436;
inline constexpr int kArpeggioShape = 16556;

// Finishes the drag of the held record of `kind`: a chord settles into its
// place in the stream (with its partner across a two-stave arpeggio); a
// beam's or tuplet's members are laid out again (and, for a beam, the
// tuplets near it); a tie or slur runs its tool again over its new span,
// `rect` then the area its tool redraws; an arpeggio is paired again.
void FinishSpanDrag(CScore& score, int kind, LRect& rect, const ToolViewExtras& extras);
