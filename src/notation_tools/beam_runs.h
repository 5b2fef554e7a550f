#pragma once
// Beam groups made as Beam Notes makes them, from runs of stems of cursor
// 0's stave: each run becomes one group, a "beam" after its first stem with
// a new group id of the score and the member count, a "bea~" after each
// further stem with that id and its place, every stem joined with the beam
// lines of its own value on the side or sides its place asks for; then the
// group is renumbered and laid out.

#include <vector>

class IScoreHost;

// One stem of a run: its offset in cursor 0's stave before any run is
// beamed, and whether the run came to it over a selected barline.
struct BeamRunMember {
    int nOffset = 0;
    bool bAfterSelectedBarline = false;
};

struct BeamRun {
    std::vector<BeamRunMember> stems; // left to right, none of them beamed
    // The group goes on over the selected barline after its last stem.
    bool bEndsAtSelectedBarline = false;
    // Every stem keeps the direction it has; otherwise all of them take the
    // direction of the first, as Beam Notes turns them.
    bool bKeepDirections = false;
    // The stems end where they are (a beam read from a page): the group's
    // outer line runs from the first stem's end to the last one's, these
    // heights in stave units, instead of being laid out from the notes.
    bool bKeepLine = false;
    int nLeftHeight = 0;
    int nRightHeight = 0;
};

// Beams the runs, given in stave order, first to last (each record a beam
// operation inserts moves the stems after it). A run of one stem is left
// alone unless it ends at a selected barline. The number of groups made;
// `failed` is set when a store step or a layout failed.
int BeamEachRun(IScoreHost& score, const std::vector<BeamRun>& runs, bool& failed);
