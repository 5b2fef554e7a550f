#pragma once
// Beams as seen from one stem: the stubs where beam lines meet a stem end
// (CLocStemEnd) and a beam line traced from a stem (CLocBeam). Page pixels,
// y downwards.

#include <cstdint>

struct CLocStemEnd {
    std::int32_t m_nLeft = 0;  // beam stubs left of the stem (0 none)
    std::int32_t m_nRight = 0; // beam stubs right of the stem
    std::int32_t m_y = 0;      // where the outer beam line meets the stem
    std::int32_t m_yLeft = 0;  // inner edge of the last beam line counted on the left
    std::int32_t m_yRight = 0; // inner edge of the last beam line counted on the right
    // From one beam line to the next: positive at the top end, negative at the bottom.
    std::int32_t m_nStep = 0;
    double m_dSlope = 0.0; // dy/dx of the beam lines at this end

    bool HasStubs() const { return m_nLeft > 0 || m_nRight > 0; }
};

struct CLocBeam {
    std::int32_t m_bValid = 0; // 1 when the record holds a beam
    std::int32_t m_x0 = 0;     // start, at the stem
    std::int32_t m_y0 = 0;
    std::int32_t m_x1 = 0; // end
    std::int32_t m_y1 = 0;
    std::int32_t m_nStep = 0;  // signed thickness of one line; the sign is the side the stack grows to
    std::int32_t m_nCount = 0; // parallel lines
    double m_dSlope = 0.0;     // dy/dx of the beam edge
    double m_dOffset = 0.0;    // the fitted edge's y at page column 0

    void Reset() { *this = CLocBeam{}; }
    // The edge's y at `x`, rounded half up (add 0.5, truncate toward zero).
    int GetYAt(int x) const { return m_y0 + static_cast<int>((x - m_x0) * m_dSlope + 0.5); }
};
