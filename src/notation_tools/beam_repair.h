#pragma once
// The beams of cursor 0's stave after an edit: a stem whose beam record
// continues a group that no longer starts before it is unbeamed, and the
// chord of a stem left alone in its beam group is laid out again.

class CScore;

void RepairBeams(CScore& score);

// Lays out again the chord of every stem of cursor 0's stave whose beam
// comes from before a barline, after groups were joined across barlines.
void RefreshStaffStems(CScore& score);

// Cuts the beam groups of cursor 0's stave at its barlines and, where beams
// may cross barlines, joins them again with their continued chords laid out
// anew.
void RunStaffBeamPasses(CScore& score, bool beamsCrossBarlines);
// The same over every stave of the score; cursor 0 comes back to its place.
void RunScoreBeamPasses(CScore& score, bool beamsCrossBarlines);
