#pragma once
// The settling of the marks that stems recorded in their twelve slots
// (slot c in use when bit 1 << c of the stem's mark word is set; slots 0,
// 1, 2, 4, 6, 8 and 10 lie above the stem's chord, the odd ones from 3 on
// below it). Releasing a slot clears its bit; its rectangle stays.

#include "platform/rect.h"

class CLocStave;
class CLocStem;

bool UsesMarkSlot(const CLocStem& stem, int slot);
void ReleaseMarkSlot(CLocStem& stem, int slot);
// Whether slot `slot` is a mark above the chord.
bool IsMarkAbove(int slot);
// Stem `a` of `stave` and the following stems whose bounds overlap it
// across: where two hold intersecting marks in `slot`, the one whose mark
// lies farther from its stem gives it up (on equal distances the later,
// left-hand stem).
void ResolveSharedMark(CLocStave& stave, int a, int slot);
// Whether a stem of `below` within a head width of `rect` holds a mark in
// `slot` touching it and lies at least as near its mark as `upper` does to
// `rect` (then `upper` loses its mark); a nearer `upper` takes the mark
// from that stem.
bool MarkClaimedBelow(const LRect& rect, int slot, CLocStave& below, const CLocStem& upper);
