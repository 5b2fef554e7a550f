#pragma once
// Beam lines, tuplet brackets and ending lookup: where the outer line of a
// beam and the line of a tuplet bracket lie, the stems of a beam group fitted
// to a line dragged by hand, the nesting levels of overlapping tuplets, and
// the barline whose volta number was clicked. Every reader of a beam's or
// bracket's line goes through here, so drawing, shape dragging, the beam
// group layout and the tuplet layout agree.
//
//   "beam" byte 19: low nibble the group's beam lines plus one (a new eighth
//                   group holds 2), 0x10 the left end lies higher than the
//                   right, 0x20 lower; 20-21 and 22-23 the outer line's left
//                   and right height set by hand (both 0: none; a height of 0
//                   is stored as -1)
//   "tupl" byte 19: 0x10 / 0x20 slope as for a beam; 20-23 bracket heights
//                   likewise; byte 29 bit 7 bracket below the notes, low seven
//                   bits the nesting level

#include "platform/rect.h"

class CStaffMetrics;
class IScoreHost;
struct BeamWalk;
struct VovObject;

// The parameters and answers of GetBeamGeometry, cleared by the caller.
struct BeamGeometry {
    const CStaffMetrics* m_pMetrics = nullptr; // in: the staff row
    int m_bScaled = 0;                         // in: 1 the line in scaled units
    int m_nCursor = 0;                         // in: cursor of the stave
    int m_nBeam = -1;                          // in: offset of the "beam"
    LRect* m_pLine = nullptr;                  // out: (left x, left y, right x, right y)
    int m_nFirstChord = -1;                    // out: the chord before the beam
    int m_nFirstStem = -1;                     // out: the stem before the beam
    int m_nResult = -1;                        // out: that stem's direction bits
    int m_nThickness = 0;                      // out: T, one beam level's thickness
    int m_nGap = 0;                            // out: G, the gap between levels
    int m_nLevels = 0;                         // out: byte 19's low nibble as stored
    int m_nFlags = 0;                          // in: kStoreBeamHeights; out: kGraceBeam
};
inline constexpr int kStoreBeamHeights = 0x1;
inline constexpr int kGraceBeam = 0x100;

// The outer line of the beam from its stored heights, or from its box less the
// stack of levels on the notes' side (level when it rises less than 1/1024).
// Returns the first stem's direction bits (byte 18 & 0x0C), or -1 when the
// record is no "beam" or has no chord and stem before it (the line then
// untouched).
int GetBeamGeometry(IScoreHost& score, BeamGeometry& geometry);
// The same from plain arguments; `store` stores the heights it computed.
int GetBeamLine(IScoreHost& score, int cursor, int beam, LRect* line,
                const CStaffMetrics* metrics, bool scaled, bool store);
// The bracket line of a "tupl" in the document's bracket style ("Round": one
// space toward the notes; "Flat": level, nothing stored); 0, -1 when the
// record is no tuplet.
int GetTupletBracketLine(IScoreHost& score, int cursor, int tuplet, LRect* line,
                         const CStaffMetrics* metrics);
// For the stem the walk stands on: the line of its beam (document units)
// and the beam's byte 19 & 0xF0; -1 when the stem is not beamed or its beam
// does not start there.
int GetTupletBeamLine(IScoreHost& score, BeamWalk& walk, LRect* line,
                      const CStaffMetrics* metrics);
// Moves the beam-side ends of all stems of the group of the stem (cursor 0)
// onto the line, their chords' edges with them. The stem offset, -1 when
// there is no group.
int FitStemsToBeam(IScoreHost& score, int stem, const LRect& line);

// The count of other tuplets of the stave that partly cover this one on its
// side of the staff, stored as its nesting level; -1 (level untouched) when
// no other tuplet meets it.
int CountTupletOverlaps(IScoreHost& score, int cursor, int tuplet);
// Numbers the overlapping tuplets of the stave by level, higher levels for
// more partly covering neighbours: (count << 16 | offset) entries in `list`
// (at most `capacity`), sorted by count. The number of entries.
int NumberTupletLevels(IScoreHost& score, int cursor, int* list, int capacity);
// Numbers the levels and lays out again the bracket of every tuplet listed
// (at most 64); the number laid out.
int RelayoutTuplets(IScoreHost& score, int cursor);

// The barline under a volta number's square at the page point, searched
// over every system of cursor 0's page (a later system wins): its system
// index << 16 | its offset in that system's first stave; 0 when none.
// Cursor 0 is put back.
int FindEndingBarlineAt(IScoreHost& score, SPoint page);

// Bit 0x20 of byte 19: the line's left end lies lower than its right; 0 for a
// record without a box.
int RisesToRight(const VovObject& record);
