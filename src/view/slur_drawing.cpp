/*
 * Draws slurs and ties as thick Bezier curves, and the handles for editing them. A curve comes
 * about in one of two ways: DrawSlurOrTie scales four stored control points to device coordinates,
 * while DrawCurveOverRect has the inner two derived from a rectangle's corners. Both pass the
 * curve to DrawThickCurve. When the score's shape state is not zero, DrawSlurOrTie adds control
 * lines and handles on top.
 */
#include "geometry/bezier_curve.h"
#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "store/cursor_stream.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "view/curve_drawing.h"
#include "view/notation_drawing.h"
#include "view/record_frame.h"
#include "view/score_renderer.h"
#include "view/shape_handles.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

constexpr int kLineHandle = 6;

} // namespace

// Returns the curve's y at the middle of the rectangle, or 0 when no curve could be made or drawn.
int DrawCurveOverRect(CDC& dc, const LRect& rect, bool flipped, int thickness)
{
    thickness = std::max(thickness, 1);
    BezierCurve curve;
    curve.p0 = flipped ? SPoint{rect.right, rect.bottom} : SPoint{rect.left, rect.top};
    curve.p3 = flipped ? SPoint{rect.left, rect.top} : SPoint{rect.right, rect.bottom};
    if (CurveControlPoints(curve, false) == 0 || DrawThickCurve(dc, curve, thickness, true) == 0)
        return 0;
    return CurveYAtX((curve.p0.x + curve.p3.x) / 2, curve, thickness);
}

void DrawLineHandles(CDC& dc, const LRect& rect)
{
    // The squares are centred in height on the rectangle's top left and bottom right corners: for
    // a right edge of 100 and a bottom of 80 the second spans 95 to 101 and 77 to 83.
    LRect moved = rect;
    moved.Offset(0, -3);
    dc.Rectangle({moved.left, moved.top, moved.left + kLineHandle, moved.top + kLineHandle});
    dc.Rectangle({moved.right - 5, moved.bottom, moved.right + 1, moved.bottom + kLineHandle});
}

void CNotationDrawing::DrawSlurOrTie(int cursor, CDC& dc, int offset, const CStaffMetrics& m)
{
    const std::uint8_t* record = CursorStreamOf(m_Score.GetContext(), cursor).At(offset);
    if (record == nullptr)
        return;
    // The four points are read below without another check, so a shorter record stops here.
    if (RecordSizeOf(record) < 38)
        return;
    CStaffMetrics metrics = m;
    const COLORREF colour = m_Renderer.GetObjectColor(cursor, offset, &metrics);
    if (LRect rect{}; !OpenRecordFrame(dc, *reinterpret_cast<const VovObject*>(record), m, rect))
        return;
    // The four control points, two to a rectangle.
    const CurvePoint* points = CurveView(record).m_aPoints;
    LRect first{points[0].x, points[0].y, points[1].x, points[1].y};
    LRect second{points[2].x, points[2].y, points[3].x, points[3].y};
    m.ScaleRect(first);
    m.ScaleRect(second);
    first.Offset(m.m_nZoomOrgX, m.m_nZoomOrgY);
    second.Offset(m.m_nZoomOrgX, m.m_nZoomOrgY);
    BezierCurve curve;
    curve.p0 = {first.left, first.top};
    curve.p1 = {first.right, first.bottom};
    curve.p2 = {second.left, second.top};
    curve.p3 = {second.right, second.bottom};

    const bool slur = HasTag(record, "slur") || HasTag(record, "slu-");
    const int u = m.m_nZoomUnit;
    // A slur is thicker than a tie: a unit of 8 gives (8 + 2) * 5 / 4 = 12 against (8 - 2) * 5 / 4
    // = 7.
    const int thickness = std::max(slur ? (u + u / 4) * 5 / 4 : (u - u / 4) * 5 / 4, 1);
    const bool editing = m_Score.Interaction().Shape().m_nState != 0;
    const CPen pen{PS_SOLID, 0, colour};
    const CBrush brush{colour};
    const CSelectObject<CPen> selectedPen(dc, &pen);
    const CSelectObject<CBrush> selectedBrush(dc, &brush);
    DrawThickCurve(dc, curve, thickness, !editing);
    if (!editing)
        return;
    dc.MoveTo(curve.p0.x, curve.p0.y);
    dc.LineTo(curve.p1.x, curve.p1.y);
    dc.MoveTo(curve.p2.x, curve.p2.y);
    dc.LineTo(curve.p3.x, curve.p3.y);
    DrawShapeHandle(dc, curve.p1.x, curve.p1.y, colour);
    DrawShapeHandle(dc, curve.p2.x, curve.p2.y, colour);
    // A tie's ends get no handle; only its inner points do.
    if (slur) {
        DrawShapeHandle(dc, curve.p0.x, curve.p0.y, colour);
        DrawShapeHandle(dc, curve.p3.x, curve.p3.y, colour);
    }
}
