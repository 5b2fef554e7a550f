#pragma once
// Whether the walk of a transposition stands inside the job's measure range:
// from the barline that opens the first measure to the one after the last.
// Measure 1 has no opening barline, so a range from measure 1 (or the whole
// score part, first -1) is entered at the first system of each page.

#include <cstdlib>

class CMeasureRange
{
public:
    CMeasureRange(int first, int last) : m_nFirst(first), m_nLast(last) {}

    // At the first system of a page.
    void StartPage() { m_bIn = m_nFirst < 2; }
    // At a barline of the measure number (negative: not a counted start).
    void AtBarline(int measure)
    {
        const int m = std::abs(measure);
        m_bIn = m_nFirst < 0 || (m_nFirst <= m && m <= m_nLast);
    }
    bool In() const { return m_bIn; }
    void Set(bool in) { m_bIn = in; }
    int First() const { return m_nFirst; }
    bool WholePart() const { return m_nFirst < 0; }

private:
    int m_nFirst;
    int m_nLast;
    bool m_bIn = true;
};
