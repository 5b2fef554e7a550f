#pragma once
// Record locators and small record edits: the chord, stem and note before a
// position, the tie of a note, the partner of a tie across a system break,
// the text or chord part under a point; the side a curve bends to, the
// measures that marked records cover, the lyric lines a row needs, the stem
// direction of a new note; the accidental of a trill or ornament, the value
// both parts of a marking share, and the style of the selected texts.
//
// Each works on the stave selected in a cursor (the row), with records named
// by their offset in its stream. Cursors a walk moves are put back on every
// path.

#include "platform/rect.h"

#include <cstdint>

class CObjCursor;
class CStaffMetrics;
class IScoreHost;
struct StemWalk;

// Walks the row's records from the first: a chord sets `chord` and clears
// stem and note, a stem sets `stem` and clears the note, a note sets
// `note`; stops after the first record at or beyond the offset. The offset
// where the walk stopped, negative at the end of the stream.
int LocateChordParts(IScoreHost& score, int row, int offset, int& chord, int& stem, int& note);
// The same, also making them the row's current chord, stem and note.
int SetChordCursorAt(IScoreHost& score, int row, int offset);
// The first note of the chord at the offset and its stem; 0 (stem and note
// 0) when the chord ends first, -1 when no chord is there.
int FindFirstNoteOfChord(IScoreHost& score, int row, int chord, int& stem, int& note);
// The "text" record whose box holds the page point, in the cursor's stave;
// -1 when none.
int FindTextAt(CObjCursor& cursor, SPoint page);
// The chord part under the page point (the editing operations' pick, with
// the flags byte), cursors 0 and 3 kept on their rows; negative when none.
int PickChordPart(IScoreHost& score, SPoint page, int flags);
// With a tied note in `note` (cursor 0): finds its partner at the start of
// the next system's (or next page's first system's) stave of the same part,
// at most 32 notes in and no more than a bar past the note's. A note of the
// note's voice is the partner at once; else the first of another voice at
// its position, unless that voice is already counted in `voiceCounts` (four
// entries). 1 with `candidate` and cursor 0 on the partner; 0 with cursor 0
// put back.
int FindTiePartnerInNextSystem(IScoreHost& score, StemWalk& note, StemWalk& candidate,
                               int* voiceCounts, bool sameVoice);
// The tie start ("tieb", `start`) or end ("tie-") of the note at the offset:
// the first one after it, counted only within 60 bytes. -1 when none.
int FindTieOfNote(IScoreHost& score, int row, int note, bool start);
// 0 above, 1 below: the side a slur's or tie's control points lie on against
// the line through its ends. -1 for another kind.
int SlurSide(IScoreHost& score, int row, int offset);
// Whether a new note's stem at stave y points down (1) or up (0), with the
// right button held (`rightButton`) and the editor's flip bit (`modeWord`
// bit 0x1).
int IsStemDownAt(const CStaffMetrics& metrics, int y, bool rightButton, std::uint32_t modeWord);
// Stores the value at bytes 20-21 of both parts of the marking of the type
// whose start is at the offset (cursor 0). 1, 0 when not found.
int SetMarkingValue(IScoreHost& score, int start, int type, int value);
// last << 16 | first bar covered by marked records of the row's page (each
// marked system's last bar lowered by one); 0 when nothing is marked.
int GetSelectedMeasureRange(IScoreHost& score, int row);
// The same for the row's stave alone, barlines only counting.
int GetStaffMeasureRange(IScoreHost& score, int row);
// The most lyric lines any chord of the row carries; at least 1.
int GetMaxLyricLines(IScoreHost& score, int row);
// Gives every "text" of the score that is marked, or lies under a marked
// score part, page, system or stave, the text style (one the score has);
// with `testOnly` only says whether there is one. 1 when a text qualified.
int ApplyStyleToSelectedTexts(IScoreHost& score, int style, bool testOnly);
// The trill under the page point takes the accidental (or none in Delete by
// Group, mode 64) on both its records; end << 16 | start, -1 when the trill
// or its end is missing (nothing changed).
int SetTrillAccidental(IScoreHost& score, int mode, int accidental, SPoint page);
// The ornament of the chord's stem nearest the page point's y takes the
// accidental (or none in mode 64); the stem's offset, -1 when there is no
// chord there or its nearest stem has no ornament.
int SetOrnamentAccidental(IScoreHost& score, int mode, int accidental, SPoint page);
