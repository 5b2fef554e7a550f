#pragma once
// Making the clefs and time signatures of a score part consistent, and
// filling empty measures with whole rests: what the Unify Signatures command,
// the clef tool and the builders of new scores (recognition, MIDI import)
// run. Each works through cursor 0 of the version from a system to the end
// of its score part; callers switch the automatic MIDI refresh off around
// them and rebuild the MIDI after.
//
// The unify tables are indexed by a staff's part byte; a staff whose part
// byte lies beyond the 36 parts (a damaged file) is passed over.

#include "store/score_tree.h"
#include "store/srect.h"

#include <array>
#include <functional>

// Clef code by part; 0 = none yet.
using PartClefTable = std::array<int, kMaxParts>;

// fromStart nonzero: every system of cursor 0's score part, each opening
// with the clef in force at the end of the system before (clef changes
// stay); zero: from cursor 0's system on, each opening with the starting
// system's clefs and every clef change removed. A stave without a clef at
// its start gets one (treble when its part has none). 0, or -1 when cursor 0
// has no score part (or, from its system, no system). Cursor 0 is put back.
int UnifyClefs(ScoreContext* context, int fromStart);
// Fills the table from the start clefs of cursor 0's system.
void CollectSystemClefs(ScoreContext* context, PartClefTable& clefs);
// Gives every stave of cursor 0's system its start clef from the table and
// treats the later clefs as UnifyClefs says.
void UnifySystemClefs(ScoreContext* context, PartClefTable& clefs, bool fromStart);

// Key signature by part; kind 0 = none yet (16 sharps, 1 flats).
struct PartKey {
    int m_nKind = 0;
    int m_nCount = 0;
    int m_nWidth = 0;
    int m_nX = 0;
};
using PartKeyTable = std::array<PartKey, kMaxParts>;

// firstSystemMode nonzero: each part keeps the key its staves show in the
// first system (a part without one takes the first it shows in a later
// system); zero: every part takes the key of the topmost staff of each
// system. Every system opens with the table's keys, and a key change inside
// a system is put into every stave at the leftmost changed key's x. 0, or -1
// when cursor 0 has no score part or the first system cannot be selected.
// Cursor 0 is put back. A system holding a staff whose part byte lies past
// the table gets no keys inserted.
int UnifyKeySignatures(ScoreContext* context, int firstSystemMode);
// Fills the entries of parts still without a kind from the signature zones
// of cursor 0's system; true when no stave of it has a key signature there.
bool CollectSystemKeys(ScoreContext* context, PartKeyTable& keys);
void UnifySystemKeySignatures(ScoreContext* context, PartKeyTable& keys, bool firstSystemMode);

// The time signature in force across systems.
struct UnifiedTime {
    int m_nNumerator = 0; // 0 with 4: common time
    int m_nDenominator = 4;
    bool m_bPending = true; // the next system opens with it
};

// Every system from the first opens with the time in force, taken from the
// first system's start (common time without one); time changes inside a
// system are put in every stave at the first stave's x, and a courtesy time
// signature at a system's end goes, its time opening the next system. 0, or
// -1 when cursor 0 has no score part or the first system cannot be
// selected. Cursor 0 is put back.
int UnifyTimeSignatures(ScoreContext* context, int mode);
// The time signature of the first stave's signature zone in cursor 0's
// system; false without one.
bool FindStartTimeSignature(ScoreContext* context, UnifiedTime& time);
void UnifySystemTimeSignatures(ScoreContext* context, UnifiedTime& time);

// How InsertEmptyRests puts a whole rest (note value 2, no head, no flags,
// no beam) at a page point of cursor 0's stave and lays its chord out: note
// entry's InsertNoteAt in the program. The chord's offset, -1 when refused,
// -2 when the chord there already holds four stems.
using WholeRestInserter = std::function<int(ScoreContext* context, SPoint page)>;

// Puts a whole rest into every measure of every stave that holds nothing and
// is wider than the stave is high (heads a neighbouring stave's chords draw
// on it are something it holds): nonzero from the first system of cursor
// 0's score part, zero from cursor 0's system. 0, or -1 when cursor 0 is not
// deep enough. Cursor 0 ends on the last stave visited.
int InsertEmptyRests(ScoreContext* context, int wholeScorePart, const WholeRestInserter& insert);
