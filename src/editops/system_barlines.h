#pragma once
// Barlines are system-wide: one is inserted, changed or deleted at one x in
// every stave of cursor 0's system at once, each with its barline event in
// the bound MIDI document, and the score part's measures are numbered again
// after every change. The clean-up merges barlines closer than two
// resolution units and aligns (or reshapes) a system's barlines.
//
// Results are offsets in cursor 0's stave or -1; a refusal changes nothing,
// and a system never holds a barline in only some of its staves.

#include "store/score_tree.h"
#include "store/srect.h"

// The kinds the barline tools deliver; 130, 133..135, 138, 139 and 142..146
// are valid kinds too.
inline constexpr int kBarlineSingle = 129;
inline constexpr int kBarlineDouble = 131;
inline constexpr int kBarlineEnding = 132;
inline constexpr int kBarlineLeftRepeat = 136;
inline constexpr int kBarlineRightRepeat = 137;
inline constexpr int kBarlineDoubleRepeat = 140;

// Whether a kind starts, or ends, a repeated passage for playback.
bool IsRepeatStartKind(int kind);
bool IsRepeatEndKind(int kind);

// Staff entry group bits: a barline stops at the top of a staff with
// kNotJoinedAbove and at the bottom of one with kNotJoinedBelow.
inline constexpr std::uint16_t kNotJoinedAbove = 0x2;
inline constexpr std::uint16_t kNotJoinedBelow = 0x4;

// The gap above the first stave that a barline at the system's start reaches
// into: the space between the system's top and its first stave's top (page
// coordinates), 0 when the stave starts at or above it.
int GapAboveFirstStave(ScoreContext* context);

// Inserts a barline of the kind at the page point (inside the system's
// rectangle) in every stave; each stave must have an object at or right of
// the point's x and room for the record. The new barline's offset in cursor
// 0's stave.
int InsertBarlineAt(ScoreContext* context, SPoint page, int kind);
// Changes the kind of the barline under the point in every stave (every
// stave must have one there); cursor 0's barline's offset.
int ChangeBarlineAt(ScoreContext* context, SPoint page, int kind);
// Deletes the barline under the point from every stave (every stave must
// have one there); the offset of cursor 0's current object afterwards.
int DeleteBarlineAt(ScoreContext* context, SPoint page);

// On cursor 0's system (its first stave is selected when only the system
// is): removes each barline closer than two resolution units to the one
// before it on the first stave, then goes through the system's barlines
// pass by pass (one barline of every stave each pass, the first stave's
// giving x, kind and repeat bytes). With `relayout` each barline gets the
// vertical extent the staff table asks; otherwise each pass's barlines are
// replaced by one system barline at the first stave's x. 0, or -1 when no
// system is selected.
int MergeCloseBarlines(ScoreContext* context, bool relayout);
// The same over every system of a scope (level 16 every score part, 32 or 64
// the current score part, 128 the current system), then the measures of the
// score parts covered are numbered again; cursor 0 is put back. The
// per-system results combined with AND.
int MergeCloseBarlinesIn(ScoreContext* context, int level, bool relayout);
// MergeCloseBarlines for a caller that goes through many systems: cursor 0
// is put back, but the measures are not numbered again nor the MIDI bar map
// rebuilt. `changed` is set when a barline went or came; the caller then
// numbers the score part's measures once (RenumberMeasures) and rebuilds
// the bar map, so that the work grows with the systems and not with their
// square.
int MergeCloseBarlinesUnnumbered(ScoreContext* context, bool relayout, bool& changed);
