#pragma once
// The layout of a note column: a chord ("vrte", or "grcn" for a grace chord)
// with its stems, heads, accidentals, dots and articulations, laid out
// again after any change. Every host reaches it through
// IScoreHost::LayoutNoteColumn once the placement is installed.
//
// What it writes: the stems' boxes (through the store's stem layout and, for
// chords of several stems, the stems' arrangement), the chord's box (the
// union of every stem's room: its box, the dots right of the heads,
// articulations one space sideways and four up and down, a fermata two
// spaces outside the staff, and the accidental columns) with anchor 0, each
// head's accidental offset (bytes 16-17 of its "not~": stem x less the
// accidental's left edge), and, unless in recognition, the beam group and
// tuplet of each stem. The chord's arpeggio is kept, relinked or removed as
// the column now needs.

class IScoreHost;

// Layout modes of the callers.
inline constexpr int kColumnRelayout = 1;   // 0 and 1: an ordinary relayout
inline constexpr int kColumnDragged = 4;    // after the chord was dragged
inline constexpr int kColumnRecognised = 5; // no stem arrangement, beams or tuplets

// Lays out the chord at `chord` of the stave that `cursor` selects; mode and
// `flagPosition` go to the stem layout and the stems' arrangement. Returns
// `chord`, or -1 (nothing changed) when it is negative, names no chord, or
// the chord has no stem.
int LayoutNoteColumn(IScoreHost& score, int chord, int mode, int cursor, int flagPosition);
