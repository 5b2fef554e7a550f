#pragma once
// The chords of cursor 0's stave as the curve attachment reads them: each
// chord's stems with their page x and voice, each stem's notes with their
// position codes and tie bits.

#include "store/score_tree.h"
#include "store/srect.h"

#include <vector>

struct StaveNote {
    int offset = -1;
    int code = 0;
    int ties = 0; // note byte 11: high nibble a tie starts, low nibble one ends
};

struct StaveStem {
    int offset = -1;
    int x = 0;     // page x of the box's middle
    int right = 0; // page x of the box's right edge
    int left = 0;  // page x of the box's left edge
    int voice = 0;
    std::vector<StaveNote> notes;
};

struct StaveChord {
    int offset = -1;
    SRect box{}; // stave coordinates
    std::vector<StaveStem> stems;
};

// The "vrte" chords of cursor 0's stave in stream order; cursor 0's current
// object is put back.
std::vector<StaveChord> ReadStaveChords(ScoreContext* context);
