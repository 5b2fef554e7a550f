#pragma once
// Beams as seen from one stem: the stubs where beam lines meet a stem end
// (CLocStemEnd) and a beam line traced from a stem (CLocBeam). Page pixels,
// y downwards.

#include "platform/rect.h"

#include <array>
#include <cstdint>

class CBeamEdgeMemo;
class CLocStaveParams;
class CRecognitionPage;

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

// The line counts of the stacks of lines along a beam's edge, column by
// column (beam_trace.cpp): each stack's height gives a count of lines of
// the stave's beam thickness, or a miss; the third miss in a row cuts the
// profile after that column, and a white edge pixel fails the count.
class CBeamStackTally
{
public:
    // Most beam lines counted in one stack.
    static constexpr int kMaxLines = 4;

    explicit CBeamStackTally(const CLocStaveParams& params);
    // The stack of height h (-1: the edge pixel is white) at profile column
    // `column`; false once the tally is decided (failed or cut).
    bool Add(int column, int h);
    // A run under this many rows at the edge is a sliver, carried across a
    // gap of at most 2 rows.
    int ThinRun() const { return m_nThinRun; }
    bool Failed() const { return m_bFailed; }
    // The columns kept where the profile was cut; 0 when it was not.
    int Cut() const { return m_nCut; }
    int Misses() const { return m_nMisses; }
    // The columns that counted k lines (1..kMaxLines) and their heights.
    int Columns(int k) const { return m_aColumns[static_cast<std::size_t>(k)]; }
    int Heights(int k) const { return m_aHeights[static_cast<std::size_t>(k)]; }

private:
    int m_nThickness = 0;
    int m_nMinHeight = 0;
    int m_nThinRun = 0;
    // The least heights below t of one line, and from t on of two and of
    // three or more lines.
    int m_nOneLineBelowT = 0;
    int m_nTwoLines = 0;
    int m_nThreeLines = 0;
    std::array<int, kMaxLines + 1> m_aColumns{};
    std::array<int, kMaxLines + 1> m_aHeights{};
    int m_nMisses = 0;
    int m_nInARow = 0;
    int m_nCut = 0;
    bool m_bFailed = false;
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

    // Tracing one beam from a stem (beam_trace.cpp). Transfer buffer 4 of
    // `params` takes the edge profile: at least the page's width in values.

    // Traces the beam whose edge starts at (x0, y0): towards xLimit, with
    // the stack of lines below the edge when y0 < yLimit, above it
    // otherwise. 1 with the record filled; 0 and not valid when no beam of
    // a third of the staff height was found. `memo` holds the columns the
    // traces of this pass over the page's stave have read.
    int Trace(const CRecognitionPage& page, int x0, int y0, int xLimit, int yLimit,
              CLocStaveParams& params, CBeamEdgeMemo& memo);
    // The beam edge from (x, y) column by column in direction dx into
    // `profile`, one y a column, until the edge leaves the page or jumps,
    // the stack of lines below (downward) or above each edge after the
    // first going into `tally` as the walk reaches it; returns the columns
    // taken. The walk also ends where the tally is decided: at a white
    // edge pixel (the count fails) or where the tally cuts the profile.
    // Columns `memo` holds from the same row are taken from it, and the
    // columns read go into it.
    static int TraceEdge(const CRecognitionPage& page, int x, int y, int dx, bool downward,
                         const CLocStaveParams& params, std::int16_t* profile, CBeamStackTally& tally,
                         CBeamEdgeMemo& memo);
    // m_nCount and m_nStep from the tally of the n profile columns; the
    // columns kept (the profile may be cut), or 0 when no count holds.
    int CountBeams(const CBeamStackTally& tally, int n);
    // m_dSlope and m_dOffset from 5-column fits along the profile; the
    // columns kept after the end is trimmed (all of them when n <= 16).
    int FitSlope(const std::int16_t* profile, int n, int dx, const CLocStaveParams& params);

    // Joining beams (loc_beam.cpp).

    // This record from the traces left and right of a stem: a copy of the
    // one valid trace, or both joined when their slopes agree; returns
    // m_bValid.
    int Combine(const CLocBeam& left, const CLocBeam& right);
    // Slope and offset blended with `other`'s, each weighted by its width.
    void BlendWith(const CLocBeam& other);
    // Widens this beam by `other` when it continues it (within `reach`
    // columns, on its line, across ink where they do not overlap): 1, else
    // 0 with nothing changed.
    int Merge(const CRecognitionPage& page, const CLocBeam& other, int reach,
              const CLocStaveParams& params);
    // Moves the ends along the line to columns x0 and x1.
    void SetExtent(int x0, int x1);
    // The slope from the two end points, when they differ in x.
    void UpdateSlope();
    // The line count from the stack's height and the expected line
    // thickness, never below 1.
    void RefineCount(const CLocStaveParams& params);
    // Slopes closer than 0.9 belong to one beam.
    static bool SlopesAgree(double s1, double s2);
};

// The y at column x of the line through p with slope s, rounded half up.
int BeamYAt(int x, SPoint p, double s);
// How far q lies above or below the line through p with slope s.
int BeamGap(SPoint q, SPoint p, double s);
// True for a rectangle narrower or lower than 3 pixels; else when at least
// five eighths of it is ink (rows projected into `buffer`, which holds the
// rectangle's height in values).
bool IsRectFilled(const CRecognitionPage& page, const LRect& rect, std::int16_t* buffer);
