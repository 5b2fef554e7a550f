#pragma once
// The glissando links of a row's stems as a whole: broken links cleared,
// one stem's link taken away, and how far the row's links reach.

class IScoreHost;

// Clears every broken link of the stave of `cursor`: a start whose next stem
// of its voice does not end one, an end whose previous stem does not start
// one (CStemCursor::RepairGlissando); matched pairs stay. The number of
// stems whose link was cleared.
int UnlinkGlissandos(IScoreHost& score, int cursor);

// Takes the link of the stem at or before `offset` away, at both of its
// stems, without a MIDI refresh: the partner's reach (256 same stave, 128
// next system, 64 next page), 0 without a partner or without a link.
int RelayoutGlissando(IScoreHost& score, int cursor, int offset);

// The smallest reach of a partner among the linked single-note stems of the
// stave of `cursor` (256 same stave, 128 next system, 64 next page); 0 when
// no stem's link finds its partner.
int MinGlissandoScope(IScoreHost& score, int cursor);
