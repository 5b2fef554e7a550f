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

private:
    // Points the order table at this record's heads, as `other`'s points at its own.
    void RebaseOrder(const CLocStem& other);
};
