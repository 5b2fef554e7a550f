#pragma once
// The glissando links of a row's stems as a whole: broken links cleared (in
// one stave or every stave below a node), one stem's link taken away, and
// how far the row's links reach.

class IScoreHost;

// Clears every broken link of the stave of `cursor`: a start whose next stem
// of its voice does not end one, an end whose previous stem does not start
// one (CStemCursor::RepairGlissando); matched pairs stay. The number of
// stems whose link was cleared.
int UnlinkGlissandos(IScoreHost& score, int cursor);

// Level codes of ApplyToScoreLevel: the node below which every stave is
// repaired.
inline constexpr int kGlissandoLevelScore = 32;     // every score part
inline constexpr int kGlissandoLevelScorePart = 64; // cursor 0's score part
inline constexpr int kGlissandoLevelPage = 128;     // cursor 0's page
inline constexpr int kGlissandoLevelSystem = 256;   // cursor 0's system

// UnlinkGlissandos for every stave below cursor 0's node of the level code;
// any other code repairs nothing. Cursor 0 is put back: the result of
// putting it back (RestoreCursor).
int ApplyToScoreLevel(IScoreHost& score, int level);

// Takes the link of the stem at or before `offset` away, at both of its
// stems, without a MIDI refresh: the partner's reach (256 same stave, 128
// next system, 64 next page), 0 without a partner or without a link.
int RelayoutGlissando(IScoreHost& score, int cursor, int offset);

// The smallest reach of a partner among the linked single-note stems of the
// stave of `cursor` (256 same stave, 128 next system, 64 next page); 0 when
// no stem's link finds its partner.
int MinGlissandoScope(IScoreHost& score, int cursor);
