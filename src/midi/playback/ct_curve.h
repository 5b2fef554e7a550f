#pragma once
// CGrCtCurve: the drawable form of a controller over one stave, a list of
// points ordered by x (stave units, 0 at the stave's left edge), each with an
// integer value and a flags byte. The tempo buffer fills one from its
// time-stamped points; a controller window edits one.
//
// Invariant: the points are sorted by x, ascending.

#include <cstdint>
#include <vector>

// Flags of a curve point and of a tempo point: bits 0-1 the kind, bit 2 a
// point the user has just moved or drawn.
inline constexpr std::uint8_t kPointKindMask = 0x03;
inline constexpr std::uint8_t kPointKindUser = 0;
inline constexpr std::uint8_t kPointKindRamp = 1;
inline constexpr std::uint8_t kPointKindMarking = 2;
inline constexpr std::uint8_t kPointEdited = 0x04;

struct GraphPoint {
    double x = 0.0;
    std::int32_t value = 0;
    std::uint8_t flags = 0;
    // Where the point was last drawn as a marker.
    std::int32_t screenX = 0;
    std::int32_t screenY = 0;
};

class CGrCtCurve
{
public:
    // Two x values closer than this are one point, unless the owner says
    // otherwise (the controller windows use 1.0).
    static constexpr double kDefaultTolerance = 1.0 / 256.0;

    void SetRanges(double xMin, double xMax, int valueMin, int valueMax);
    // x of point n; 0 when n is out of range.
    double XAt(int n) const;
    // A copy of point n; an all-zero point when out of range.
    GraphPoint GetPoint(int n) const;
    // The value of the last point at or left of x; `fallback` left of the
    // first point or with no points.
    int ValueAt(double x, int fallback) const;
    // Replaces the value and flags of a point within the tolerance of the
    // new x (without marking the curve modified), else inserts the point in
    // order (marking it modified); the point's index.
    int SetPointAt(const GraphPoint& point);
    int AddPoint(double x, int value, std::uint8_t flags);
    // Array insertion of `count` copies at `index` (clamped to the array).
    void InsertAt(int index, const GraphPoint& point, int count = 1);
    // Removes every point with x0 <= x <= x1; how many went.
    int RemoveRange(double x0, double x1);
    // Sets the points with x0 <= x <= x1 onto the line from value0 to
    // value1; adds and removes none. Returns 0.
    int SetValuesInRange(double x0, double x1, int value0, int value1);
    // Takes the other's value range, modified flag, tolerance and points,
    // rescaling the points from its x range into this one.
    CGrCtCurve& CopyFrom(const CGrCtCurve& other);
    void RemoveAll() { m_aPoints.clear(); }

    int Count() const { return static_cast<int>(m_aPoints.size()); }
    const std::vector<GraphPoint>& Points() const { return m_aPoints; }
    std::vector<GraphPoint>& Points() { return m_aPoints; }

    double m_dXMin = 0.0;
    double m_dXMax = 0.0;
    int m_nValueMin = 0;
    int m_nValueMax = 0;
    bool m_bModified = false;
    int m_nStartValue = 0;
    double m_dTolerance = kDefaultTolerance;

private:
    std::vector<GraphPoint> m_aPoints;
};
