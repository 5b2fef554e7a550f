#pragma once
// The marking step of Join Voices: neighbouring single-stem chords that two
// voices offset by a little left apart are marked (chords, stems, stave and
// the holds-selection marks of system and page) for the join that follows.

#include "score_passes/score_pass.h"

struct CursorStream;

// Flag bit 0: only stems of different directions, rests or whole notes
// pair, and only when their boxes do not overlap too far. Every caller sets
// it.
inline constexpr int kJoinVoicesRule = 1;

class CJoinVoicesPass : public CScorePass
{
public:
    // `distance`: how far the second stem may stand from the first (stave
    // units); `staffSpace`: the recognition's staff space, 0 for scores not
    // made by recognition.
    CJoinVoicesPass(CScore& score, int distance, int flags, int staffSpace);

protected:
    int Process() override;

private:
    bool pairs(const std::uint8_t* prevStem, const std::uint8_t* stem, int space) const;
    int distanceBetween(const std::uint8_t* prevStem, const std::uint8_t* stem) const;
    void markPair(const CursorStream& records, int chord, int stem);

    int m_nDistance;
    int m_nFlags;
    int m_nStaffSpace;
};
