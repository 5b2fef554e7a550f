#pragma once
// CLocStem: one stem with its chord while a page is recognised: the stem
// line, the beam stubs and traced beam lines at its two ends (index 0 the
// top end, 1 the bottom end), trial head positions, up to 16 heads, marks
// and flags. Page pixels, y downwards; right and bottom exclusive.
//
// Invariant: the heads are stored left heads first, then right heads, each
// group top to bottom. m_pOrder points into this record's own m_Note and is
// valid only after OrderNoteHeads; a copy points into the copy.

#include "recognition/symbols/loc_beam.h"
#include "recognition/symbols/loc_note.h"
#include "platform/rect.h"

#include <array>
#include <cstdint>

class CBeamEdgeMemo;
class CLocPageMask;
class CLocStaveParams;
class CRecognitionPage;
struct ScoreContext;
struct SRect;

inline constexpr int kStemNoteSlots = 16;
inline constexpr int kStemNoteTries = 56;
inline constexpr int kStemMarkBits = 12;
// The two ends of a stem, and the two sides of a stem end.
inline constexpr int kStemTopEnd = 0;
inline constexpr int kStemBottomEnd = 1;
inline constexpr int kStemLeftSide = 0;
inline constexpr int kStemRightSide = 1;

// The fields of a stem record, copied member by member; a new one is reset.
struct CLocStemFields {
    std::int32_t m_bValid = 0;
    std::int32_t m_bCopied = 0; // copied to the neighbouring stave; source and copy both carry it
    LRect m_rcStem{};
    LRect m_rcBounds{};
    std::int32_t m_bDown = 0; // 1: heads at the top end
    std::array<CLocStemEnd, 2> m_End{};
    std::array<CLocBeam, 2> m_Beam{};
    std::array<CLocNoteTry, kStemNoteTries> m_Try{};
    std::int32_t m_nTries = 0;
    std::array<CLocNote, kStemNoteSlots> m_Note{};
    std::array<CLocNote*, kStemNoteSlots> m_pOrder{}; // heads by decreasing m_nPos; rest null
    std::int32_t m_nNotes = 0;
    LRect m_rcHeads{};
    LRect m_rcHeadsAcc{};
    std::int32_t m_bFilled = 1;
    std::int32_t m_bHeadOnly = 0;
    std::int32_t m_nLeft = 0;  // heads left of the stem
    std::int32_t m_nRight = 0; // heads right of it
    std::int32_t m_nLedger = 0;
    LRect m_rcLedger{};
    std::int32_t m_nDots = 0; // 0..3
    std::int32_t m_xDotsRight = 0;
    std::array<LRect, kStemMarkBits> m_rcMark{}; // one per mark bit, 0x1 first
    std::uint32_t m_dwMarks = 0;
    std::int32_t m_bFlagStyle = 1;
    std::int32_t m_nFlags = 0;
    LRect m_rcFlag{};
    std::int32_t m_bStored = 0;
};

class CLocStem : public CLocStemFields
{
public:
    CLocStem() = default;
    CLocStem(const CLocStem& other) : CLocStemFields(other) { RebaseOrder(other); }
    CLocStem& operator=(const CLocStem& other)
    {
        CLocStemFields::operator=(other);
        RebaseOrder(other);
        return *this;
    }

    // Every field 0, every rectangle empty, except m_bFilled = 1,
    // m_bFlagStyle = 1 and no accidental on any head; tries and heads reset,
    // no order.
    void Reset();

    // Head slot i (0..15), whatever m_nNotes; else throws CLocExc_BadNumNote(i).
    CLocNote& GetNote(int i);
    const CLocNote& GetNote(int i) const;
    // Beam record i when it holds a beam; else throws CLocExc_NotRecognizedBeam.
    CLocBeam& GetBeam(int i);
    // 0 when end `end` has no stubs on `side` (0 left, 1 right); else 1 with
    // x = the stem's left (side 0) or right edge (side 1) and yA <= yB the
    // end's m_y and m_yLeft (side 0) or m_yRight (side 1).
    int GetBeamEnd(int end, int side, int& x, int& yA, int& yB) const;
    // Both stub counts of `end` to 0.
    void ClearBeamEnd(int end);
    bool HasBeamAtEnd(int end) const { return m_End[end].HasStubs(); }
    bool HasAnyBeam() const { return HasBeamAtEnd(kStemTopEnd) || HasBeamAtEnd(kStemBottomEnd); }
    // Appends a trial; throws CLocExc_NoEmptyNoteTry when all 56 are in use.
    void AddNoteTry(const LRect& rect, int pos, int side);
    // The y of staff position `pos` between the top and bottom line, rounded
    // half up.
    static int YOfPosition(int pos, int yTop, int yBottom);

    // Heads (loc_stem_heads.cpp). Every removal leaves m_pOrder stale.

    // Recounts the sides from the heads' m_bLeft and fills m_pOrder top to
    // bottom, a right head before a left head on the same position.
    void OrderNoteHeads();
    // Removes head i of 0..m_nNotes-1 (else throws CLocExc_BadNumNote(i)),
    // counting it off its side; the freed last slot is reset.
    void RemoveNote(int i);
    // Removes every hollow head (`hollow` nonzero) or every filled one; the
    // bounds are rebuilt when any went.
    void RemoveHeadsByFill(int hollow);
    // Removes every head of `side` (0 left, 1 right), the rest moving to the
    // front in array order; m_pOrder lists them, the bounds are rebuilt.
    void RemoveSide(int side);
    // m_rcHeads and m_rcHeadsAcc from the heads and their accidentals;
    // m_rcBounds grows to take them in.
    void RecalcHeadRects();
    // m_rcBounds = stem, heads with accidentals, dots, the first mark and
    // the flag; the head rectangles first when `recalc` and there are heads.
    void UpdateBounds(int recalc);
    // Appends a head found without a stem (a right head) and makes the
    // record a valid head-only chord whose stem is its bounds. Throws
    // CLocExc_NoEmptyNote, changing nothing, when all 16 slots are taken.
    void AddHeadOnly(int pos, const LRect& rect);
    // m_bDown from the beam stubs and where the heads sit on the stem.
    void DecideDirection();
    // Whether this "stem" with its hollow heads, no beam at either end, is
    // an accidental's upright beside a whole note or the rims of whole notes
    // stacked a third apart (stem_localize.cpp): it runs on past the heads
    // where a stem leaves them and stops short at its free end.
    bool IsAccidentalUpright(const CLocStaveParams& params) const;
    // Whether the stem line runs along an arpeggio's wavy stroke.
    bool IsAlongWavyStroke(const CRecognitionPage& page, const CLocStaveParams& params) const;
    // This stem keeps a chord that was also found in the neighbouring stave
    // as `other` (stem_assign.cpp): no longer copied, and its heads on that
    // stave (all but the farthest head, walked from the top when `fromTop`,
    // the stave above, else from the bottom) become cross-staff heads (-1
    // above, +1 below) with that stave's position codes. Throws
    // CLocExc_BadStaveParamsCut when `otherParams` has no staff ends.
    void AssignToStave(const CLocStem& other, const CLocStaveParams& otherParams, int fromTop);

    // Revision of stems by the localizer's passes. Each operation reports
    // whether a stem lost all its heads (or must go); `which` then names
    // it: 1 this stem, 0 the other. The caller removes that stem.

    // Two voices on one stem (stem_split.cpp): 1 when the stem has 2 or
    // more heads and beam stubs at both ends, or heads on both sides with
    // at least 3H/8 of stem beyond them at both ends.
    int NeedsSplit(const CLocStaveParams& params) const;
    // Moves the lower voice into `newStem` (reset here), which goes down
    // while this stem goes up; with filled and hollow heads, SplitByFill.
    // The split row is a position two heads share, else a break in the
    // stem between the heads, else the widest-closest pair of heads.
    // Throws CLocExc_NoEmptyNote when more than 15 heads would move.
    void Split(const CRecognitionPage& page, CLocStem& newStem);
    // Moves the heads of one fill into `newStem`, the stem cut between the
    // two groups; nothing when either fill has no heads.
    void SplitByFill(CLocStem& newStem);

    // Two stems over the same heads (stem_share.cpp, stray_heads.cpp,
    // shared_heads.cpp).

    // 0, 1 or 2: a point for a long stem, a point for a stem whose shape
    // fits its heads (or an up stem crossing `other`'s flag).
    int ShareScore(const CLocStaveParams& params, const CLocStem& other) const;
    // Moves the stem's top down to `top` and its bottom up to `bottom`
    // where that shortens it, dropping the heads it no longer reaches by a
    // sixth of their height. 1 when heads were dropped.
    int ShortenTo(int top, int bottom);
    // Marks the heads of both stems meeting `area`: 1 shared (same
    // position, overlapping), 2 in conflict (overlapping, another
    // position), 0 neither, by array index. An accidental only one of two
    // shared heads has is given to the other. `lowPos` and `highPos` span
    // the shared codes. 1 when any heads overlap.
    int MatchSharedHeads(CLocStem& other, const LRect& area, std::array<int, kStemNoteSlots>& mine,
                         std::array<int, kStemNoteSlots>& theirs, int& shared, int& conflicts, int& lowPos,
                         int& highPos);
    // Drops heads on the wrong side of the stem and heads that break the
    // alternation of adjacent heads, walking from the head farthest from
    // the free end; heads marked 0 in `protect` (when given) stay. 1 when
    // heads were dropped (then the bounds and direction are redone).
    int RemoveStrayHeads(const std::array<int, kStemNoteSlots>* protect);
    // Settles the heads two stems both claim. The stems' breaks are read
    // from the page.
    int ResolveSharedHeads(const CRecognitionPage& page, CLocStem& other, int& which, const CLocStaveParams& params);

    // A stem against a neighbour's signs (stem_conflicts.cpp).

    // Cuts the left stem's line where it runs through an accidental of
    // the right stem; 1 when the cut stem is shorter than 3H/4 or has no
    // heads left. Stems whose lines overlap across are left alone.
    int TrimAtAccidentals(CLocStem& other, int& which, const CLocStaveParams& params);
    // A flag read as hollow heads of a neighbour: those heads go. 1 when a
    // stem must be removed.
    int DropHeadsUnderFlag(CLocStem& other, int& which, const CLocStaveParams& params);
    // Drops this stem's accidentals that overlap one of `other`'s; 1 when any went.
    int DropSharedAccidentals(const CLocStem& other, const CLocStaveParams& params);
    // Drops the accidentals meeting `rect`; when one lies closer to its
    // head than the head's width, `close` = 1 and 1 at once. 1 when any
    // was dropped.
    int DropAccidentalsIn(const LRect& rect, int& close);

    // Dots (stem_dots.cpp).

    // m_nDots = the dot count most heads have (ties to the smaller), and
    // m_xDotsRight with the bounds' right edge.
    void DecideDots();
    // Takes off the dots that `rect` (another symbol) covers; 1 when any changed.
    int TrimDots(const LRect& rect);

    // The final check of a stem before it is handed over (stem_check.cpp):
    // stray heads, mixed fills, too short a stem or a head at its free end
    // reject it (1); otherwise dots, heads under the flag, the stem cut at
    // its heads and the marks (bowings only with `bowings`). 0 keeps it.
    int CheckAndTrim(const CRecognitionPage& page, const CLocStaveParams& params, bool bowings);

    // Beams traced from the stem's ends (stem_beams.cpp). The page is read
    // through its run sets; transfer buffer 4 of `params` holds the
    // profiles and must hold at least the page's width in values.

    // Traces beam lines from both ends into m_Beam, retrying past a break
    // in the stem; 1 when either end has a beam. `memo` holds the columns
    // the traces of this pass over the stave have read.
    int TraceBeams(const CRecognitionPage& page, CLocStaveParams& params, CBeamEdgeMemo& memo);
    // A break in the stem between yFrom and yTo (both excluded), walking
    // from yFrom: 1 with its first and last row in walking order; else 0 and
    // both -1. `onePass` 0 adds a second, looser pass. Rows 1 apart or
    // closer: 0, outputs untouched.
    int FindStemBreak(const CRecognitionPage& page, int onePass, int yFrom, int yTo, int& first,
                      int& last) const;
    // CLocBeam::RefineCount on m_Beam[i] when it holds a beam of 2 or more lines.
    void RefreshBeam(const CLocStaveParams& params, int i);

    // Beam stubs at the stem's ends (beam_stubs.cpp).

    // Records a beam linked to end `end` (its edge at y, reaching from xLeft
    // to xRight, `thickness` thick): 1 with the stem's end moved to the
    // beam when it reaches (3 thickness + 1) / 2 beyond a side; else 0 with
    // no stubs at that end and the stem rectangle as it was.
    int SetBeamEnd(int y, int xLeft, int xRight, int thickness, double slope, int end);
    // Counts the further beam lines at end `end` beside the stem, in one
    // stack (a line wider white apart is another voice's beam).
    void FindBeamStubs(const CRecognitionPage& page, int end, const CLocStaveParams& params);
    // Adds the beam lines found beyond the outer line of end `end`, up to 4.
    void ExtendBeamStubs(const CRecognitionPage& page, int end, const CLocStaveParams& params);

    // Localization of the chord (stem_localize.cpp, note_tries.cpp,
    // head_search.cpp, stem_accidentals.cpp, dot_search.cpp). Transfer buffers 4 and 5 of
    // `params` hold the profiles and must hold the page's width and height.

    // Whether the stem is a chord's: beam stubs, heads, accidentals, dots,
    // direction and (with filled heads and no beam) flags, counted by strips
    // when `hymnalFonts`. 1 with m_bValid = 1 when a head stays; else 0.
    // Throws CLocExc_BadRect when the stem rectangle is empty.
    int Localize(const CRecognitionPage& page, CLocStaveParams& params, bool hymnalFonts);
    // Lays the trial heads beside the stem at the staff and ledger lines
    // and the spaces between; the number laid.
    int MakeNoteTries(const CRecognitionPage& page, const CLocStaveParams& params);
    // Tests each trial with CLocNote::Classify and keeps the best heads;
    // the number kept. Long stems teach the stave its head widths.
    int FindHeads(const CRecognitionPage& page, CLocStaveParams& params);
    // Keeps one head a position and side, best scored first.
    void SelectHeads(const CLocStaveParams& params);
    // Up to three dots right of each head.
    void FindDots(const CRecognitionPage& page, const CLocStaveParams& params);
    // The accidentals left of the heads (in m_pOrder order; a head right of
    // the stem searched from the stem's left edge): each head found gets
    // m_nAcc, m_rcAcc and m_bAccLate = `late` (0 while localizing, 1 from a
    // later pass); the bounds grow left, up and down to take them in. The
    // number of accidentals found.
    int FindAccidentals(const CRecognitionPage& page, const CLocStaveParams& params, int late);

    // Marks above and below the chord (note_marks.cpp): fermatas, bowings
    // (only with `bowings`, the recognition option), accents of both kinds,
    // tenutos and, without a fermata, staccatos, into m_dwMarks with their
    // rectangles in m_rcMark. 1 when any was found. Transfer buffers 4 and
    // 5 of `params` hold the profiles.
    int FindNoteMarks(const CRecognitionPage& page, const CLocStaveParams& params, bool bowings);
    // Withdraws the tenuto marks (bits 0x100, 0x200) whose rectangles meet
    // `rect` grown by (H + 5) / 10 above and below: a ledger line or a
    // neighbour's line found there later. 1 when one was withdrawn; the
    // withdrawn marks' rectangles stay.
    int MatchPendingMarks(const LRect& rect, const CLocStaveParams& params);

    // The hand-over to the score (chord_handover.cpp, chord_mask.cpp).

    // Writes the chord into cursor `cursor`'s stave through the note
    // insertion at its first head (the top head of a stem going down, the
    // bottom one of a stem going up), the other heads added away from it;
    // then the box, marks, accidentals and cross-staff bits. `cross`
    // nonzero replaces every head's m_nCross; `group` is the beam group
    // (null for none) whose record gets `beamId`; the beam's split bit is
    // set when `refEnd` differs from `end`, the end whose stubs count.
    // m_bStored = 1 even when the insertion is refused. The last store
    // result (negative for a refusal); 0 without a stave or heads.
    int StoreChordToVov(ScoreContext* context, int cursor, const CLocStaveParams& params, int cross, int beamId,
                        int refEnd, int end, const CLocBeam* group);
    // The note value code the hand-over writes with the stubs of end `end`
    // counting: 2 a head without a stem, 4 plus that end's beam lines when
    // it has any (at a hollow head too: one shared with another voice's
    // half note), else 3 a hollow head, else 4 plus the flags (a larger
    // code is a shorter note).
    int WrittenValue(int end) const;
    // The current "stem" and "vrte" of the cursor take `box`; the stem its
    // anchor offset, split bit, mark bits and the note properties'
    // performance amounts. Nothing unless both records are there.
    void WriteStemRecord(ScoreContext* context, int cursor, const SRect& box, int stemOffset, bool splitBit) const;
    // The "not~" of `head`'s position under the current stem: cross-staff
    // bit, position, accidental and its distance left of the stem's x
    // (kept in 0..255).
    void WriteNoteRecord(ScoreContext* context, int cursor, int cross, int stemX, const CLocNote& head) const;
    // The "beam" after the current chord's stem: id, direction bits and box.
    void WriteBeamRecord(ScoreContext* context, int cursor, int beamId, const CLocBeam& group,
                         const CLocStaveParams& params, int t) const;
    // Blanks the chord in `mask` (with `lateOnly` only the accidentals found
    // late); the number of heads visited.
    int MarkOnMask(CLocPageMask& mask, int lateOnly, const CLocStaveParams& params) const;

private:
    // Points the order table at this record's heads, as `other`'s points at its own.
    void RebaseOrder(const CLocStem& other);
};
