#pragma once
// Walks over the chords of one beam or tuplet group (BeamWalk) and over the
// stems and notes of a stave with their page points (StemWalk). StemWalk
// steps with the iteration of the ScoreCursor itself, like the stave scans;
// BeamWalk steps over the stream exactly as that iteration does and leaves
// the cursor's current object on the record it found. Fields are -1 when
// none.

#include "store/score_tree.h"

class IScoreHost;

struct BeamWalk {
    int m_nId = -1;        // the group's id
    int m_nChord = -1;     // offset of the current chord
    int m_nStem = -1;      // offset of the current stem
    int m_nRecord = -1;    // the group record last reached (start or part)
    int m_nFirstPos = -1;  // staff position of the stem's first note
    int m_nLastPos = -1;   // staff position of its last note
    IScoreHost* m_pScore = nullptr;
    int m_nCursor = 0;
    int m_bTuplet = 0; // 1: follows "tupl"/"tup~" records, 0: "beam"/"bea~"

    // With a tuplet record (0 or more) the walk follows that tuplet;
    // otherwise the first "beam" or "bea~" from the offset on.
    void Init(IScoreHost* score, int cursor, int offset, int tupletRecord);
    // From the stave's first chord of the tag ("vrte" or "grcn"): the stem
    // whose group start record has the id; its offset, -1 at the end.
    int Next(const char* chordTag);
    // The next member's stem after the current record; -1 after the last
    // member (all fields then -1 when the stream ended).
    int NextPart();
    // When a note of the current stem is drawn in the stave above (below):
    // the distance between the two staves' origins; 0 otherwise. ScoreCursor
    // 3 is used and left on that stave.
    int GetCrossStaffUp();
    int GetCrossStaffDown();
    // 1 when a note of the current stem is drawn in its own stave.
    int HasOwnStaffNote();

private:
    // The walk's stave looked up once for the records a step reads: its
    // stream, the bytes in use and the stave-end record's offset.
    struct Stave {
        const std::uint8_t* m_pStream = nullptr;
        int m_nUsed = 0;
        int m_nLast = 0;
        // The record at the offset when its first 8 bytes are in use.
        const std::uint8_t* At(int offset) const;
    };
    ScoreContext* context() const;
    Stave stave() const;
    const std::uint8_t* record(int offset) const;
    // The notes of the current stem after the group record: calls visit
    // with each note record.
    template <typename Visit> void forEachNote(const Stave& records, Visit&& visit) const;
    // Steps over the stave from the record at `from` exactly as the cursor's
    // iteration does (streams only walk forward, so finding a group's start
    // walks from the stave's first record: this does it over the bytes),
    // calling visit(offset, record) until it returns true. That record's
    // offset, -1 at the stave's end; the cursor's current object is left
    // on it (on the first record at the end).
    template <typename Visit>
    int scanFrom(const Stave& records, int from, Visit&& visit) const;
    void takeNotePositions(const Stave& records);
    int crossStaff(int bit, int step);
};

struct StemWalk {
    int m_nChord = -1;
    int m_nStem = -1;
    int m_nVoice = -1;
    int m_nNote = -1;
    int m_nNotePos = -1; // the note's staff position
    int m_nBar = -1;
    int m_nX = -1; // hot spot, page coordinates
    int m_nY = -1;
    IScoreHost* m_pScore = nullptr;
    int m_nCursor = 0;

    // All fields -1, then Next(offset).
    int Init(IScoreHost* score, int cursor, int offset);
    // All fields -1; the stem at the page point and the note there
    // (CStemCursor::HitTestNoteAt); from a note found, Next from it. 1 when a
    // note was found and reached, else 0.
    int InitAt(IScoreHost* score, int cursor, int x, int y);
    // From the stave's first chord: the first rest stem or note at or after
    // the offset, its hot spot (a rest's box centre, a note's anchor) in
    // page coordinates; 1, or 0 at the end.
    int Next(int offset);
    // The next rest or note after the current note (or stem); at the end
    // every field but the bar becomes -1 and 0 is returned.
    int Advance();
    // Every field but the bar, score and cursor becomes -1.
    void Reset();

private:
    int walk(int from, int limit);
};
