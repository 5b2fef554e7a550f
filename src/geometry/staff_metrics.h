#pragma once
// CStaffMetrics: the geometry of one staff row, unscaled (document units) and
// scaled by the view's zoom ratio, against which every drawing, hit test and
// placement of notation works.
//
// Staff position codes count half spaces: 136 is the top line, 135 the space
// below it, 134 the second line, and so on down; a five-line staff's bottom
// line is 128. The thickness unit is 1/32 of the staff height.
//
// The record holds a pointer to the ratio in use, so it is 80 bytes on 64
// bits where the 32-bit original was 76.

#include "platform/device_context.h"
#include "platform/rect.h"

#include <optional>

class CScaleRatio;

// What the score says of one staff row: the stave's rectangle in document
// units (empty when the cursor selects no stave), its line count and the
// staff type's fixed space (0 = derive the space from the height), whether
// the row is cursor 0's, and the first byte of its staff-table entry when
// there is one. The store reads it (store/staff_row.h).
struct StaffRow {
    LRect m_rcStave;
    int m_nLines = 5;
    int m_nFixedSpace = 0;
    bool m_bActive = false;
    std::optional<bool> m_bEntryFlag;
};

class CStaffMetrics
{
public:
    // Unscaled origin and size of the row (the stave's rectangle), document
    // units, and their scaled twins.
    int m_nOrgX = 0;
    int m_nOrgY = 0;
    int m_nZoomOrgX = 0;
    int m_nZoomOrgY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nZoomWidth = 0;
    // m_nSpaces * m_nZoomSpace, not the scaled height.
    int m_nZoomHeight = 0;
    // Distance between two lines: (height + spaces / 2) / spaces.
    int m_nSpace = 0;
    int m_nZoomSpace = 0;
    // Thickness unit: (height + 16) / 32, or (fixed space * spaces + 16) / 32.
    int m_nUnit = 0;
    // Scaled unit, at least 1 when a ratio scales.
    int m_nZoomUnit = 0;
    // The ratio in use; null means unscaled.
    const CScaleRatio* m_pRatio = nullptr;
    // The row's cursor and cursor 0 select the same stave.
    int m_bActive = 0;
    // The first byte of the row's staff-table entry is not zero.
    int m_bEntryFlag = 0;
    int m_nLines = 0;
    // max(m_nLines - 1, 1).
    int m_nSpaces = 0;
    // The staff type's fixed space when it has one, else m_nSpace.
    int m_nTypeSpace = 0;
    int m_nZoomTypeSpace = 0;

    // Every field zero.
    void Clear();
    // Fills the record from the row's facts and the ratio (which may be
    // null). m_bEntryFlag is left as it is when the row has no entry.
    void Init(const StaffRow& row, const CScaleRatio* ratio);
    // A ratio is set and it changes coordinates.
    bool HasZoom() const;

    // The y of a staff position code below the row's top:
    // ((136 - code) * H + spaces) / (2 * spaces), H the scaled height when
    // `scaled`, else the height.
    int PositionY(int code, bool scaled) const;
    // A vertical distance in the row's own ratio zoom height / height; a row
    // of no height leaves it as it is.
    int ScaleY(int v) const;
    // A scaled page y back to document units, four scaled spaces to the staff
    // height; m_nOrgY when the row has no scaled space.
    int UnscaleY(int y) const;
    // (x through the ratio, ScaleY(y)); no origin is added. Without a ratio
    // x is left as it is.
    SPoint ScalePoint(int x, int y) const;
    // The same for x in the low and y in the high signed 16 bits.
    SPoint ScalePackedPoint(int packed) const;
    // When zoomed, every coordinate on its own: left and right through the
    // ratio, top and bottom through ScaleY; otherwise unchanged.
    void ScaleRect(LRect& rect) const;

    // ---- Drawing, row-relative scaled coordinates moved by the zoomed origin ---
    // A line from (x1, y1) to (x2, y2) in the selected pen.
    void DrawLine(CDC& dc, int x1, int y1, int x2, int y2) const;
    // A line from the current position to (x, y).
    void LineTo(CDC& dc, int x, int y) const;
    // The rectangle [left, right) x [top, bottom) filled in the colour (what
    // a rectangle in a solid brush and pen of that colour covers); the DC's
    // pen and brush are not touched.
    void FillRect(CDC& dc, const LRect& rect, COLORREF colour) const;
};
