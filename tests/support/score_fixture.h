#pragma once
// A score built for a test: score parts x pages x systems x staves, each stave
// a fresh stream. The score is current while the fixture lives and closed with
// it. Cursor 0 is left at level 16.

#include "store/score_tree.h"

#include <functional>

struct ScoreShape {
    int scoreParts = 1;
    int pages = 1;
    int systems = 1;
    int staves = 1;
    bool pageFormat = true; // the score carries TestPageFormat()
};

// A defined A4-like page format at 300 dpi: 2480 x 3508 pixels, margins 150.
PageFormat TestPageFormat();

class TestScore
{
public:
    explicit TestScore(ScoreShape shape = {});
    ~TestScore();
    TestScore(const TestScore&) = delete;
    TestScore& operator=(const TestScore&) = delete;

    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;

    // Selects score part, page, system and stave in the cursor; true when all
    // four selections succeed.
    bool SelectStave(int cursor, int scorePart, int page, int system, int stave);
};

// Appends a child after the last one at the depth (0 score part .. 3 stave)
// under cursor 0's selection; returns the insertion's result.
int AppendNode(ScoreHeader* header, ScoreContext* context, int depth);

// A named case over a score of a shape: the check runs on a fresh score.
struct ScoreCase {
    const char* name;
    ScoreShape shape;
    std::function<void(TestScore&)> check;
};
