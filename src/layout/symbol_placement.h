#pragma once
// Symbol placement: after a record has been inserted into or changed in a
// stave's object stream, its box (stave-relative: x from the stave's left
// edge, y down from its top line) and its anchor offset are set from the
// music font's glyph sizes and the staff's metrics, so that drawing, hit
// tests and the next edits find it where it is drawn.
//
// Each works on the stave selected in a cursor (cursor 0 unless a row names
// another) of the score object `score`, and returns the record's offset, or
// -1 for a negative offset, a record that is missing or of another kind.

#include "platform/rect.h"

#include <cstdint>

class IScoreHost;

// ---- Signs ------------------------------------------------------------------------

// A clef: glyph and height from its code; its box at the stave x, anchor one
// unit; then room is made after it when it reaches what follows.
int PlaceObjectGlyph(IScoreHost& score, int offset, int x, int row);
// A key signature at the stave x: the cancelling naturals, then the key's
// accidentals, each on its position for the clef in force; an empty key is
// one space wide over the staff.
int PlaceKeySignature(IScoreHost& score, int offset, int x, int row);
// A time signature at the stave x over the whole staff height, anchor 0.
int PlaceTimeSignature(IScoreHost& score, int offset, int x, int row);

// ---- Barlines and endings (cursor 0's system) ----------------------------------------
//
// The barlines of one system column share a key, the word at offset 18 of
// the record (`BarlineRecord::m_nX`, the column's x as the measure numbering
// wrote it, which may be negative); these operations take that key as the
// "bar" and find the column's barline in every stave by it. The measure
// number (offset 20) is not a key.

// The barline at the offset of cursor 0's stave and the barlines of the same
// column in every stave of its system: width and anchor by type, joined
// from stave to stave (the first reaching half a staff above its stave).
int PlaceBarline(IScoreHost& score, int offset);
// Gives the barlines of the column `bar` in every stave of cursor 0's system
// the ending byte (and the count byte when `count` > 0), and tells the MIDI
// binding their repeat data. Returns the ending byte.
int SetBarlineEnding(IScoreHost& score, int bar, int ending, int count);
// The barline type for repeat flags (129, 137 or 132; 0 for flags 0, which
// changes nothing) given to the barlines of the column `bar` in cursor 0's
// system, with their repeat data to the MIDI binding.
int SetRepeatBarline(IScoreHost& score, int bar, int flags);
// Numbers the endings of the whole score again, system by system on each
// system's first stave; the last running ending number. Cursor 0 is kept.
int RenumberEndings(IScoreHost& score);

// ---- One-glyph symbols (cursor 0) --------------------------------------------------------

// The box keeps its left and top and takes the glyph's size; a mark's anchor
// is half its width; a sforzato or sforzando is moved clear of the stem it
// meets. A mark of a kind without a glyph gives -1 and is left as it was.
int PlaceRepeatSign(IScoreHost& score, int offset);
int PlaceTempoWord(IScoreHost& score, int offset);
int PlaceDynamicsMark(IScoreHost& score, int offset);
int PlaceMarkSymbol(IScoreHost& score, std::uint32_t tag, int offset);

// ---- Markings over several records (cursor 0; start + end x 65536) ------------------------

// A trill above the staff and above every stem it meets; the end record takes
// the same box.
int PlaceTrill(IScoreHost& score, int startAndEnd);
// A hairpin keeps its boxes; the start offset.
int PlaceHairpin(IScoreHost& score, int startAndEnd);
// A hairpin typed from the keyboard: 1.5 spaces high when flat, above the
// staff and the stems it meets, the box into both records.
int PlaceKeyboardHairpin(IScoreHost& score, int startAndEnd);

// ---- Boxes above the staff ---------------------------------------------------------------

// A chord diagram 7 spaces wide from -8 to -1 spaces; unless `keepX`, x moves
// 3 spaces left; with `pageX`, x is a page x made stave-relative.
int PlaceChordDiagram(IScoreHost& score, int row, int offset, int x, bool keepX, bool pageX);
// A metronome mark (x, -4s, x + 8s, -s); unless `keepX`, x is a page x made
// stave-relative and moved 4 spaces left.
int PlaceMetronomeMark(IScoreHost& score, int row, int offset, int x, bool keepX);
// A line symbol keeps its horizontal extent and lies 7..9 spaces (below the
// staff) when the drag went upward, else -5..-3 spaces (above it). -1 for a
// record that is no line symbol.
int PlaceLineSymbol(IScoreHost& score, int offset, const LRect& drag);

// ---- Curves and brackets (cursor 0) ------------------------------------------------------------

// The curve of a tie from page x1 to x2 at page y, below or above the notes:
// the record written is the start (or, when `start` <= 0, the end); with both
// offsets the start is copied to the end as its "tie-".
int LayoutTie(IScoreHost& score, int start, int end, int x1, int y, int x2, bool below);
// The bracket of the tuplet at the offset from its chords (or its beam), its
// nesting level and heights set by hand. -1 without a chord.
int LayoutTuplet(IScoreHost& score, int offset, int row = 0);

// ---- Hiding ----------------------------------------------------------------------------------

// Mode 1 sets, 0 clears, 2 toggles the hidden bit on every record of the
// symbol at the offset: a line symbol, pedal line or start-end pair with its
// other part, a chord with its stems and notes, a beam or tuplet with its
// whole group, a stem with its notes (a beamed stem: every stem of its beam,
// all to the opposite of this stem's state when toggling). A note alone is
// left unchanged (-1). The record's bit before, -1 without a record.
int SetObjectHidden(IScoreHost& score, int row, int offset, int mode);

// ---- Building a score ---------------------------------------------------------------------------

// A common-time signature into every stave of the first system of the first
// page, 4 spaces from the stave's left. 1.
int InsertInitialTimeSignature(IScoreHost& score);
// The clefs and key signatures of template `number` at the start of every
// system of the current score part. 1.
int InsertTemplateClefs(IScoreHost& score, int number);
// Edge barlines on the first stave of every system of the score. 1.
int InsertAllEdgeBarlines(IScoreHost& score);
