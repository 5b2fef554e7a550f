#pragma once
// Edit > Special's commands on the selected stems of cursor 0's score part:
// Flip Stem and Beam Notes, and the pass that lays the marked chords of a
// stave out again. A stave counts when it or its system is selected; in a
// selected system every stem counts, elsewhere the marked ones. Cursor 0
// comes back to its stave.

class CScore;

// Turns every selected stem that has notes and a direction the other way,
// its heads and beam side with it; the chords and beam groups of the turned
// stems are laid out again, the slurs over them or over marked chords too,
// and each changed stave's MIDI refreshed. The
// number of stems turned, -1 when a layout failed.
int FlipSelectedStems(CScore& score);

// Takes the selected stems out of their beam groups and beams them anew:
// each run of beamable stems (eighths and shorter, with notes) is one group,
// cut by a stem of no beams and by a selected barline, whose stems before and
// after it are marked as beamed across it (0x0F and 0xF0 in byte 31). Grace
// chords' stems group apart from the others. The number of groups made, -1
// when the store failed.
int BeamSelectedNotes(CScore& score);

// Lays out again every marked chord of cursor 0's stave (every chord when
// `forced`) in the column layout `mode`, then the slurs over them (the
// stave's first kTrackedSlurs slurs, slur_list.h) on the side they bow to.
// The number of chords laid out, -1 when a layout failed.
int CheckVoiceDurations(CScore& score, bool forced, int mode);

// Turns the stem at `stem` of the cursor's stave up or down when it points
// the other way, places its heads for the new direction and lays its chord
// out again; a stem without a direction, or already pointing that way, is
// left alone. Always 1.
int SetStemDirection(CScore& score, int cursor, int stem, bool up);
