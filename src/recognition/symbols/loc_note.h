#pragma once
// The head records of a stem being recognised: a found head (CLocNote) and a
// trial head position beside the stem (CLocNoteTry). Page pixels; a
// rectangle's right and bottom are exclusive.

#include "platform/rect.h"

#include <cstdint>

// No accidental on a head.
inline constexpr std::int32_t kNoAccidental = -1;

struct CLocNote {
    std::int32_t m_bKeep = 0; // 1 keep, 0 drop, while heads are chosen or two stems compared
    LRect m_rcHead;
    std::int32_t m_bLeft = 0;   // 1: left of the stem
    std::int32_t m_bFilled = 0; // 1: filled head; 0: hollow
    double m_dScore = 0.0;      // membership score 0..1 of the shape test that took it
    // Staff position code: 128 on the bottom line, one more per step upwards.
    std::int32_t m_nPos = 0;
    LRect m_rcAcc;
    // -1 none, 8 natural, 32 flat, 48 double flat, 128 sharp, 192 double sharp.
    std::int32_t m_nAcc = kNoAccidental;
    std::int32_t m_bAccLate = 0; // found by a later pass (nonzero) or while localizing (0)
    std::int32_t m_nDots = 0;    // 0..3
    LRect m_rcDots;
    std::int32_t m_nCross = 0; // -1 or +1 once given to the stave above or below

    // Every field 0, rectangles empty, no accidental.
    void Reset() { *this = CLocNote{}; }
    // As Reset, with the head's position and rectangle, kept.
    void InitFromRect(int pos, const LRect& rect)
    {
        Reset();
        m_bKeep = 1;
        m_nPos = pos;
        m_rcHead = rect;
    }
};

struct CLocNoteTry {
    LRect m_rc;
    std::int32_t m_nSide = 0; // 0 left of the stem, 1 right
    std::int32_t m_nPos = 0;  // staff position code

    void Reset() { *this = CLocNoteTry{}; }
};
