#pragma once
// Stave scans and lookups: which chord, stem, note and bar a record belongs
// to, which clef, key or time signature is in force, where a bar number
// lies, and how many staves and pages a score holds.
//
// Unlike the object cursors these step with the iteration of the
// ScoreCursor itself, so they move that cursor's current object. The lookups
// over a whole score part save the cursor and put it back.
//
// Results: a key signature is the signed number of accidentals (negative
// for flats), a clef its clef code (1 = treble), a time signature the word
// denominator x 256 + numerator. Offsets are -1 when missing.

#include "store/score_tree.h"

#include <cstdint>

class IScoreHost;

inline constexpr int kNoClef = 1;       // treble, when no clef is found
inline constexpr int kCommonTime = 0x400; // denominator 4, numerator 0 (a symbol)

// A walk over the stave selected in the cursor that remembers the last
// chord, stem, note and bar number passed. Tags are four characters; null
// (or an empty tag) matches any record.
struct ObjScan {
    IScoreHost* m_pScore = nullptr;
    int m_nCursor = 0;
    int m_nChord = -1; // offset of the last "vrte" or "grcn" passed
    int m_nStem = -1;  // offset of the last "stem" passed
    int m_nNote = -1;  // offset of the last "not~" passed
    int m_nBar = -1;   // bar number of the last "barl" passed

    ObjScan() = default;
    ObjScan(IScoreHost* score, int cursor) { Init(score, cursor); }
    void Init(IScoreHost* score, int cursor);

    // The next record with the tag after the offset; -1 at the end. Offset 0
    // restarts from the stave's first record.
    int FindNext(int offset, const char* tag);
    // The same comparing only the first three letters ("tupl" also finds
    // "tup~").
    int FindNext3(int offset, const char* tag);
    int FindLastBefore(int offset, const char* tag);
    // The last "vrte" at or before the offset.
    int FindChordBefore(int offset);
    // The "barl" whose column key (16-bit value at byte 18) is `key`.
    int FindBar(int key);
    // The "barl" whose measure number has the absolute value `bar`.
    int FindBarByNumber(int bar);
    // After the offset, the first "tupl" or "tup~" of the group id.
    int FindTupletPart(int offset, int id);
    // The first "stem" after the stave's first record whose box holds the
    // page point made stave-relative, edges included.
    int FindStemAt(int pageX, int pageY);
    int GetStaveClef();  // of the first "clef"; 1 when none
    int GetStaveKeySig(); // of the first "kysg"; 0 when none
    // Of the last "kysg" before the offset; 0 when none.
    int GetKeySigBefore(int offset);

private:
    ScoreContext* context() const;
    // Takes in the record at `offset` of the stave's stream.
    void note(const std::uint8_t* stream, int offset);
    int scan(int offset, const char* tag, int letters);
};

// ---- Lookups over the cursor's score part ----------------------------------------
// For every page and system of the score part in order, the stave that shows
// `part` (a negative part counting as part 0); systems without one are
// skipped.

// The key in force at bar b: that of the last "kysg" met before the first
// "barl" whose bar number exceeds max(b, 1); 0 when none.
int GetKeySigAtBar(IScoreHost* score, int cursor, int bar, int part);
// The same for clefs; 1 when none.
int GetClefAtBar(IScoreHost* score, int cursor, int bar, int part);
int GetFirstKeySig(IScoreHost* score, int cursor, int part);
int GetFirstClef(IScoreHost* score, int cursor, int part);
// In the first stave of the first system of the first page of the score
// part: the first "tmsg" before the first "stem" or the first "barl" whose
// measure number is not exactly 1; common time (0x400) when none.
int GetFirstTimeSig(IScoreHost* score, int cursor);

// ---- Counts (the cursor is put back) ---------------------------------------------
// Staves of score part n (the cursor's score part when n < 0); -1 when n
// cannot be selected.
int CountPartStaves(ScoreContext* context, int cursor, int scorePart);
int CountScoreStaves(ScoreContext* context, int cursor);
int CountScorePages(ScoreContext* context);
// For page p counted over the whole score from 0: score part << 16 | page
// within it; -1 when p lies beyond the last page.
int GetScorePartOfPage(ScoreContext* context, int page);

// ---- A position by score part, page and system with its bar numbers -----------------
struct BarPos {
    int m_nScorePart = 0;
    int m_nPage = 0;
    int m_nSystem = 0;
    int m_nBar = -1;
    IScoreHost* m_pScore = nullptr;
    int m_nCursor = 0;

    // Takes the cursor's path and reads its first bar number.
    BarPos(IScoreHost* score, int cursor);

    // Raises negative indexes to 0 and selects score part, page, system and
    // stave 0 in the cursor (not put back); the bar number field.
    int Select();
    // The bar number of the first (last) "barl" of stave 0 of the system, -1
    // when none; stored in the bar field. -1 keeps a field as it is.
    int GetFirstBar(int scorePart, int page, int system);
    int GetLastBar(int scorePart, int page, int system);
    // GetLastBar of the page's last system.
    int GetPageLastBar(int scorePart, int page);
    // The last bar number of the score part (a negative part is part 0).
    int SetScorePart(int scorePart);
    // From the system onward (the rest of its page, then every later page of
    // the score part), the first "barl" of stave 0 with a positive measure
    // number of at least n; page and system follow the search. That number,
    // -1 when the score part ends first.
    int FindBar(int bar, int scorePart, int page, int system);

private:
    ScoreContext* context() const;
    // The first or last barline's number of stave 0 of the system.
    int barOf(int scorePart, int page, int system, bool last);
};
