// Ties and slurs by their ink on a staff of 400 units (1:1): the curve
// between its stored ends, a slur thicker than a tie; and the curve over a
// rectangle that the tuplet bracket uses, bending up or down.

#include "staff_drawing_fixture.h"

#include "view/curve_drawing.h"
#include "view/notation_drawing.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

// A curve record of the type from (300, -50) over (400, -150) and (700,
// -150) to (800, -50), stave units.
int CurveRecord(StaffDrawing& d, int type)
{
    StaveWriter writer = d.Writer();
    const int at = writer.Record(type, StaveBox(300, -150, 800, -50));
    const std::int16_t points[8] = {300, -50, 400, -150, 700, -150, 800, -50};
    std::memcpy(writer.At(at) + 22, points, sizeof points);
    return at;
}

// The dark rows down the page column x.
int DarkRowsAt(const StaffDrawing& d, int x)
{
    int rows = 0;
    for (int y = kStaffTop - 300; y < kStaffTop + 100; ++y)
        rows += d.DarkAt(x, y) ? 1 : 0;
    return rows;
}

} // namespace

TEST(SlurDrawing, ASlurIsThickerThanATieOverTheSameEnds)
{
    int thickness[2] = {};
    for (int type : {OT_TIEB, OT_SLUR}) {
        SCOPED_TRACE(type == OT_SLUR ? "slur" : "tie");
        StaffDrawing d;
        CNotationDrawing notation{d.score, d.renderer};
        d.renderer.m_pSeams = &notation;
        d.NewImage();
        CurveRecord(d, type);
        d.DrawRow();
        const std::optional<QRect> ink = d.Ink();
        ASSERT_TRUE(ink);
        EXPECT_NEAR(ink->left(), kStaffLeft + 300, 3);
        EXPECT_NEAR(ink->right(), kStaffLeft + 800, 3);
        EXPECT_LT(ink->top(), kStaffTop - 100) << "bending up towards its control points";
        thickness[type == OT_SLUR ? 1 : 0] = DarkRowsAt(d, kStaffLeft + 550);
    }
    // A unit of 13: a tie (13 - 3) * 5 / 4 = 12 thick, a slur (13 + 3) * 5 / 4 = 20.
    EXPECT_NEAR(thickness[0], 12, 2);
    EXPECT_NEAR(thickness[1], 20, 2);
}

TEST(SlurDrawing, ACurveOverARectangleBendsAwayFromItsNotes)
{
    StaffDrawing d;
    d.NewImage();
    const LRect rect{300, 400, 900, 400};
    const int up = DrawCurveOverRect(*d.dc, rect, false, 6);
    const int down = DrawCurveOverRect(*d.dc, rect, true, 6);
    EXPECT_LT(up, 400) << "from left to right it rises";
    EXPECT_GT(down, 400) << "drawn the other way it hangs";
    EXPECT_EQ(DrawCurveOverRect(*d.dc, {300, 400, 300, 400}, false, 6), 0) << "no curve of a point";
}
