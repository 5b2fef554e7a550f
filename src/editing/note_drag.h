#pragma once
// CNoteDrag: the Change-mode drag of the score view. A press on one rest or
// one note head shows it following the pointer (the tool applied at the
// release makes the change); a press on a marked stem drags every marked
// note and rest of the system together, inside one undoable edit of the
// system, and moves the notes for good at the release.
//
// The record is a fixed buffer: a drag allocates nothing, however many
// notes it moves. Per staff at most kMaxDragRests rests and kMaxDragNotes
// notes are listed, and kMaxDragTies ties; later ones are left where they
// are.

#include "geometry/staff_metrics.h"
#include "platform/rect.h"
#include "store/gesture_edit.h"

#include <array>
#include <cstdint>

class CScore;

// A system has at most 36 staves.
inline constexpr int kDragStaves = 36;
// The lists hold one more slot than they fill: the counts stop at 127, 511
// and 127.
inline constexpr int kMaxDragRests = 127;
inline constexpr int kMaxDragNotes = 511;
inline constexpr int kMaxDragTies = 127;

// A tie that starts at a listed note.
struct DragTie {
    std::uint16_t m_wId = 0;    // the id of the tie's "tieb" and "tie-"
    std::int32_t m_nX = 0;      // the start note's anchor, stave-relative
    std::int32_t m_nY = 0;
    std::int16_t m_nCode = 0;   // the start note's staff position at the press
    std::int16_t m_nStaff = 0;  // staff index in the system
    std::int32_t m_bBothEnds = 0; // the "tie-" also follows a listed note
};

struct DragNote {
    std::uint16_t m_wStem = 0;
    std::uint16_t m_wNote = 0;
};

class CNoteDrag
{
public:
    // Clears the record and its staff metrics.
    void Reset();
    // At a press at the page point with the left button down or not: 1
    // when a drag began, else 0.
    int Begin(CScore& score, SPoint point, bool leftButton);
    // 1 when something was drawn at a new place (RepaintRect), else 0.
    int Move(SPoint point);
    // -1 not active; 0 the marked drag was committed; 1 a single rest or
    // note drag ended (the caller applies its tool from the press to here).
    int End();

    bool IsActive() const { return m_bActive; }
    bool IsMarked() const { return m_nMarked != 0; }
    SPoint PressPoint() const { return m_ptPress; }
    // Page rectangle of everything drawn at another place since the press.
    const LRect& RepaintRect() const { return m_rcRepaint; }
    // The whole staff-position step applied to the listed notes so far.
    int AppliedDelta() const { return m_nAppliedDelta; }
    int RestCount(int staff) const { return m_aRestCounts[staff].m_nCount; }
    int NoteCount(int staff) const { return m_anNoteCounts[staff]; }
    int TieCount() const { return m_nTieCount; }
    const DragTie& Tie(int n) const { return m_aTies[n]; }

private:
    struct RestTally {
        std::int16_t m_nCount = 0;
        std::int16_t m_nStep = 0; // vertical step applied so far
    };

    bool collectMarked();
    void moveMarked(SPoint point);
    void commitMarked();
    void commitStaffNotes(int staff);
    void retie();
    // The head's rectangle at its staff position (stave-relative), widened
    // for an accidental and dots and by a space all round when `grown`.
    LRect noteRect(const std::uint8_t* stem, const std::uint8_t* note,
                   const CStaffMetrics& metrics, bool grown) const;
    void unite(const LRect& rect);
    void clear();

    CScore* m_pScore = nullptr;
    CStaffMetrics m_Metrics;
    int m_nStem = 0;
    int m_nNote = 0;
    int m_nStart = 0;
    SPoint m_ptPress{0, 0};
    LRect m_rcRepaint{};
    int m_nGlyph = 0;
    int m_nMarked = 0;
    std::array<std::array<std::uint16_t, kMaxDragRests + 1>, kDragStaves> m_aRests{};
    std::array<RestTally, kDragStaves> m_aRestCounts{};
    std::array<std::array<DragNote, kMaxDragNotes + 1>, kDragStaves> m_aNotes{};
    std::array<std::int16_t, kDragStaves> m_anNoteCounts{};
    int m_nPressStaff = 0;
    int m_nAppliedDelta = 0;
    std::array<DragTie, kMaxDragTies + 1> m_aTies{};
    int m_nTieCount = 0;
    std::array<CStaffMetrics, kDragStaves> m_aStaffMetrics{};
    SPoint m_ptLast{0, 0};
    bool m_bActive = false;
    // The system's edit of a marked drag, open from the press to the release.
    CGestureEdit m_Edit;
};
