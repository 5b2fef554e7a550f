#pragma once
// A tie as a pair of records with one id: "tieb" after the note it starts
// from and "tie-" after the note it ends on, the two in one stave or, across
// a system or page break, in the staves of the same part on either side.

#include "store/score_tree.h"

#include <set>
#include <vector>

// Removes the tie records with the id (16-bit word at byte 16) from cursor
// 0's stave and clears the tie marks of the notes they followed (the high
// nibble of byte 11 for a start, the low for an end), refreshing those
// notes' measures. When only the start was there the end is removed from the
// same part's stave of the next system (the first of the next page after a
// page's last); when only the end, the start from the previous system. Cursor
// 0 is put back on its stave with its chord, stem and note on the same
// records. 1 when that succeeded, 0 otherwise (no stave, no staff table).
int RemoveTiePair(ScoreContext* context, int id);

// Inserts a 42-byte tie record after the note at `noteOffset` of cursor 0's
// stave of the score version `context`, and after the ties
// already following it: an end ("tie-") when `tieByte` is below 16, else a
// start ("tieb"). Its offset in the low 16 bits; 0xFFFF there on failure.
int InsertTieAfter(ScoreContext* context, int noteOffset, int tieByte);

// The ids of the tie records after the heads of the stem at `stem` of
// cursor 0's stave whose byte 11 marks a tie (only the head at `onlyHead`
// when that is not -1).
std::vector<int> TieIdsOfHeads(ScoreContext* context, int stem, int onlyHead);

// Removes the tie pairs with the ids (RemoveTiePair) with cursor 0's slot on
// the chord, stem and note given, which are updated to where those records
// stand afterwards.
void RemoveTiePairs(ScoreContext* context, const std::vector<int>& ids, int& chord, int& stem,
                    int& note);

// The ids the tie records of cursor 0's stave carry.
std::set<int> TieIdsOfStave(ScoreContext* context);

// The id a new tie takes: `seed`'s low 16 bits (the sum of its first note's
// point), or the next one after it that no id of `used` is (0 is no id), so
// that removing one tie never takes another with it.
int FreeTieId(int seed, const std::set<int>& used);
