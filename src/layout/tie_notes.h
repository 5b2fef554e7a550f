#pragma once
// Ties made and removed by note: the partner a tied note is joined to, the
// tie itself (in one system, or across a system or page break as two
// halves), and the removal of the tie at a note.
//
// Note byte 11: high nibble a tie starts here (0x80, 0xC0 curving the other
// way, 0x90 / 0xA0 going on into the next system), low nibble a tie ends
// here (0x08, 0x0C, 0x09 / 0x0A coming from the previous system). A tie's
// records ("tieb" after its first note, "tie-" after its second) share an
// id that no other tie record of their staves carries, so that removing
// one tie never takes another's records with it.

class IScoreHost;
struct StemWalk;

// How far the partner search walks, in notes.
inline constexpr int kTiePartnerReach = 32;

// The note after `first` (cursor 0's stave) with its staff position: the
// first of its voice in a later chord, else the first of another voice whose
// counter (per voice, in `counters`) and the first note's are both clear; a
// note of another voice when those are set raises its voice's counter. With
// `sameVoice` only the note's own voice counts. Never more than a bar past
// the first note's, nor more than kTiePartnerReach notes on. 1 with
// `partner` on the note, else 0.
int FindTiePartner(IScoreHost& score, const StemWalk& first, StemWalk& partner, int counters[16],
                   bool sameVoice);

// Ties the note of `first` to the note of `second`, or, when `second` holds
// no note, to the partner found in the same stave or at the start of the
// next system. `direction` 0 or above curves it below the notes, below 0
// above them; with `byPosition` a note under the middle line curves below
// and one on or over it above, a negative direction reversing that. 1 when tied, also
// when the first note already starts a tie (nothing changed then); 0 when
// nothing was made, every record and mark put back. `out`, when given,
// receives the offsets of the start and end records and, for a tie across a
// break, the end's staff index in the next system (each -1 when not made).
// Cursor 0 is left where it was.
int TieNotes(IScoreHost& score, StemWalk& first, StemWalk& second, int direction, short* out,
             bool byPosition);

// Removes the tie that starts or ends at the note (cursor 0's stave): the
// removal's result, 0 when the note has no tie.
int RemoveTieAt(IScoreHost& score, int noteOffset);
