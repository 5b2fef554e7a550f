#pragma once
// Joining stems to beam groups and taking them out again, as the beam tools
// do it on the stem at a record offset of the cursor's stave:
//
//   stem byte 18  bit 0 plain (flagged), bit 1 beamed, bits 2-3 direction
//   stem byte 20  beam levels: high nibble joined to the left, low nibble to
//                 the right
//   stem byte 31  the beam crosses a system break (0xF0 from, 0x0F into)
//
// A group starts with a "beam" (24 bytes) after its first stem, its box the
// stem's own widened 50 to the right and cut to the quarter at the beam's
// end, byte 18 its member count and byte 19's low nibble its lines plus one;
// every later member has a "bea~" (12 bytes) after its stem.
//
// Only stems of a value with beams (StemBeamCount above 0) are touched; for
// anything else each operation does nothing and answers 0. Otherwise each
// answers the size of the record it inserted, rebuilt or removed.

#include <cstdint>

class IScoreHost;

// Beams of a stem's value (byte 16): 1 for an eighth (5) up to 6 for a
// 1/256 (10); 0 for longer values and anything else.
int StemBeamCount(const std::uint8_t* stem);

// The first stem of a new group: refused (0) when the stem is already joined
// on a side the levels ask for; otherwise beamed with `levels` in byte 20,
// turned to `direction` (direction bits 0x04 down or 0x08 up) and given its
// "beam".
int BeamStemFirst(IScoreHost& score, int cursor, int offset, int levels, int direction);
// A further stem: beamed with its own beam count on each side `levels`
// asks for, turned to `direction`, and given a "bea~" when it joins to the
// left, else a "beam".
int BeamStemNext(IScoreHost& score, int cursor, int offset, int levels, int direction);
// A stem already in a group whose record after it is the "bea~" (joining to
// the left) or "beam" (otherwise) the levels call for: its byte 20 written
// again, turned to `direction`, a "beam" re-fitted to the stem's box.
int BeamStemRebuild(IScoreHost& score, int cursor, int offset, int levels, int direction);
// A beamed stem goes back to a plain one, its levels and break marks
// cleared and its group record removed.
int UnbeamStem(IScoreHost& score, int cursor, int offset);
