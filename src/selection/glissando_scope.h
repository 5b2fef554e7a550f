#pragma once
// How far the glissandos of a system reach: a barline dragged in a system
// whose glissandos run into another system or page changes more than the
// system, and its undo snapshot must hold the whole score.

class IScoreHost;

// The smallest non-zero reach of a glissando linked from a stem of any stave
// of the row's system: 256 within its stave, 128 into a neighbouring system,
// 64 into a neighbouring page; 0 when no stem links one. The row's cursor is
// put back.
int SystemGlissandoScope(IScoreHost& score, int row);
