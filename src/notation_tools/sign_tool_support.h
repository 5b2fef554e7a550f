#pragma once
// What the sign tools of the dispatch share: their journal kinds, the held
// record of Edit Shape put back in its row, the part of cursor 0's stave,
// and the tempo that follows the score's first time signature to or from
// 2/4.

class CScore;

namespace sign_tools
{

// A journal entry of the whole score, and of cursor 0's system.
inline constexpr int kScoreEdit = 32;
inline constexpr int kSystemEdit = 128;

// Sorts the record Edit Shape holds into its row; false when none is held.
bool SortHeldIntoRow(CScore& score);
// The part number of cursor 0's stave; 0 when its staff table has none.
int PartOfCursor0(CScore& score);
// `before` and `after` are first-time-signature words (denominator << 8 |
// numerator): when exactly one of them is 2/4, the score's tempo doubles
// (2/4 left) or halves (2/4 came), set through the score's document.
void FollowTwoFourTempo(CScore& score, int before, int after);

} // namespace sign_tools
