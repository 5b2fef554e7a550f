// Ties and slurs by their ink on a staff of 400 units (1:1): the curve
// between its stored ends, a slur thicker than a tie, the handles Edit Shape
// puts on their points; the curve over a rectangle that the tuplet bracket
// uses, bending up or down, and the handles at a line's ends.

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

TEST(SlurDrawing, WhileShapesAreEditedThePointsThatMoveCarryHandles)
{
    // A handle is a hollow square of six pixels centred on its point: its
    // side runs three pixels left of the point (two right of it), on the
    // side where neither the curve nor its control legs pass.
    struct Row {
        const char* name;
        int type;
        int state;
        bool controls, ends;
    };
    const Row rows[] = {
        {"a tie, shapes not edited", OT_TIEB, 0, false, false},
        {"a tie: its ends stay on its notes", OT_TIEB, 1, true, false},
        {"a slur, shapes not edited", OT_SLUR, 0, false, false},
        {"a slur: ends and controls", OT_SLUR, 1, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        CNotationDrawing notation{d.score, d.renderer};
        d.renderer.m_pSeams = &notation;
        d.score.Interaction().Shape().m_nState = row.state;
        d.NewImage();
        CurveRecord(d, row.type);
        d.DrawRow();
        const auto handleSide = [&](int x, int y, int side) {
            return d.DarkAt(kStaffLeft + x + side, kStaffTop + y);
        };
        EXPECT_EQ(handleSide(400, -150, -3), row.controls);
        EXPECT_EQ(handleSide(700, -150, 2), row.controls);
        EXPECT_EQ(handleSide(300, -50, -3), row.ends);
        EXPECT_EQ(handleSide(800, -50, 2), row.ends);
    }
}

TEST(SlurDrawing, ALineCarriesASquareAtEachEnd)
{
    StaffDrawing d;
    d.NewImage();
    const CPen pen{PS_SOLID, 0, RGB(0, 0, 0)};
    const CBrush brush{RGB(0, 0, 0)};
    const CSelectObject<CPen> selectedPen(*d.dc, &pen);
    const CSelectObject<CBrush> selectedBrush(*d.dc, &brush);
    DrawLineHandles(*d.dc, {300, 400, 900, 500});
    // Raised by three: one square from the left top, one ending a pixel
    // past the right at the bottom.
    const std::optional<QRect> left = d.Ink(IsDark, QRect(250, 350, 200, 100));
    ASSERT_TRUE(left);
    EXPECT_EQ(*left, QRect(300, 397, 6, 6));
    const std::optional<QRect> right = d.Ink(IsDark, QRect(850, 450, 100, 100));
    ASSERT_TRUE(right);
    EXPECT_EQ(*right, QRect(895, 497, 6, 6));
}
