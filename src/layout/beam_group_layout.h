#pragma once
// The layout of a beam group: the beam line from the outer notes of its end
// stems, limited to a slope of one half, the stem lengths from each stem's
// beam lines, and for groups whose stems point both ways a line that clears
// the notes on both sides (tilting it, or turning one stem).
//
// Sizes from the staff height h, each (percent * h + 50) / 100:
//
//   value                    ordinary  grace
//   stem length C            90 %      45 %
//   beam thickness D         13 %      7 %
//   gap between lines E      8 %       4 %
//   note head for stem x     glyph 13  glyph 88
//
// A stem with b beam lines is C long when b <= 2, C + (b - 2)(D + E)
// otherwise; it reaches its innermost line at C + E - b(D + E) when b <= 2,
// C - 2D - E otherwise. The group's own f and t take b = its line count,
// which is the low nibble of the beam's byte 19 less one.
//
// The beam keeps the box of its final line: the line (after tilting and
// centring) moved out by f - t on the far side from the notes and grown by
// D + E toward them, so that GetBeamGeometry recovers from the box the outer
// line the stems end on.

class IScoreHost;

// Layout modes.
inline constexpr int kBeamLayoutUnbounded = 0; // as plain, the flattening not bounded
inline constexpr int kBeamLayoutPlain = 1;
inline constexpr int kBeamLayoutFlipUp = 2;   // may turn an up stem down
inline constexpr int kBeamLayoutFlipDown = 3; // may turn a down stem up
inline constexpr int kBeamLayoutKeepLine = 4; // keep the heights set by hand

// Lays out the group of the stem at `stem` in the stave of cursor `row`. The
// stem's offset; -1 for a negative offset, a group without a chord, or a
// group of no lines (nothing changed).
int LayoutBeamGroup(IScoreHost& score, int stem, int mode, int row);
// The same for a stem of the chord at `chord`, which the caller has read:
// the chord is not looked for again by a walk from the stave's start.
int LayoutBeamGroupOfChord(IScoreHost& score, int chord, int stem, int mode, int row);
