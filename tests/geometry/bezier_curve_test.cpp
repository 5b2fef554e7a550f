// The curve of ties and slurs: its control points, and its hit test and
// height at an x against a Bézier computed here independently, in double
// precision with x solved by bisection.

#include "geometry/bezier_curve.h"
#include "geometry/curve_walk.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace
{

struct Point {
    double x;
    double y;
};

// Weighs the four points by the cubic Bernstein polynomials, which add up to 1. At s = 0 only p0
// counts, at s = 1 only p3, and at s = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
Point bezierAt(const BezierCurve& c, double s)
{
    const double r = 1.0 - s;
    const double a = r * r * r;
    const double b = 3 * r * r * s;
    const double d = 3 * r * s * s;
    const double e = s * s * s;
    return {a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x,
            a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y};
}

// The y at x of a curve whose x only rises, or only falls, along it.
double referenceY(const BezierCurve& c, double x)
{
    const bool rising = c.p3.x > c.p0.x;
    double lo = 0.0;
    double hi = 1.0;
    // Each round keeps the half that contains x. On a rising curve a midpoint left of x moves lo
    // up; on a falling one the comparison is reversed, so there it moves hi down. Sixty halvings
    // go beyond the precision of a double.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        ((bezierAt(c, mid).x < x) == rising ? lo : hi) = mid;
    }
    return bezierAt(c, (lo + hi) / 2).y;
}

// Leaves p1 and p2 to be filled in by CurveControlPoints.
BezierCurve endsOnly(SPoint p0, SPoint p3)
{
    BezierCurve c;
    c.p0 = p0;
    c.p3 = p3;
    return c;
}

} // namespace

TEST(BezierCurve, ControlFractionByLengthAndKind)
{
    struct Row {
        const char* name;
        double length;
        bool tie;
        double fraction;
    };
    // The slur rows fit 130 / length capped at 0.5: 130 / 260 is just 0.5, 130 / 280 is 0.4643.
    // The tie rows fit 140 / length capped at 0.6, and below the cap the part above 0.1 is scaled
    // by 4/9: 140 / 280 = 0.5 becomes 0.4 x 4/9 + 0.1 = 0.2778.
    const Row rows[] = {
        {"short tie capped", 100, true, 0.6},
        {"tie of 140 capped", 140, true, 0.6},
        {"tie of 260 pulled flat", 260, true, (140.0 / 260 - 0.1) * 0.4444444444444445 + 0.1},
        {"tie of 280 pulled flat", 280, true, 0.2778},
        {"short slur capped", 100, false, 0.5},
        {"slur of 260 capped", 260, false, 0.5},
        {"slur of 280 keeps its fraction", 280, false, 0.4643},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(CurveControlFraction(row.length, row.tie), row.fraction, 5e-5) << row.name;
}

TEST(BezierCurve, ControlPointsLeanTowardTheApexOnTheLeft)
{
    // From left to right the apex lies 0.4 x 280 = 112 above the middle.
    BezierCurve tie = endsOnly({0, 200}, {280, 200});
    ASSERT_EQ(CurveControlPoints(tie, true), 1);
    // Each control point lies this fraction of the way from its end to the apex at (140, 88). With
    // t = 0.2778 that gives p1 = (38, 169) and p2 = (242, 169). The offset is truncated before it
    // is added: 200 - 31 = 169, whereas truncating the sum 168.9 would give 168.
    const double t = CurveControlFraction(280, true);
    EXPECT_EQ(tie.p1.x, static_cast<int>(t * 140));
    EXPECT_EQ(tie.p1.y, 200 + static_cast<int>(t * -112));
    EXPECT_EQ(tie.p2.x, 280 + static_cast<int>(t * -140));
    EXPECT_EQ(tie.p2.y, tie.p1.y);
    EXPECT_LT(tie.p1.y, 200) << "a curve drawn to the right bends up";

    // The same ends in the opposite order. Since y grows downward, a control point with y above
    // 200 lies below the line between the ends.
    BezierCurve back = endsOnly({280, 200}, {0, 200});
    ASSERT_EQ(CurveControlPoints(back, false), 1);
    EXPECT_GT(back.p1.y, 200) << "drawn to the left it bends down";

    // A slope moves the apex sideways by 0.4 of the rise.
    BezierCurve slope = endsOnly({0, 0}, {200, 100});
    ASSERT_EQ(CurveControlPoints(slope, false), 1);
    // The middle is (100, 50). The apex moves right by 0.4 x 100 = 40 and up by 0.4 x 200 = 80, to
    // (140, -30). The length of about 224 keeps the slur at the capped fraction 0.5, so p1 is (70,
    // -15).
    EXPECT_EQ(slope.p1.x, static_cast<int>(0.5 * (100 + 40)));
    EXPECT_EQ(slope.p1.y, static_cast<int>(0.5 * (50 - 80)));
}

TEST(BezierCurve, CoincidingEndsAreRefusedEverywhere)
{
    BezierCurve dot = endsOnly({50, 60}, {50, 60});
    // A marker value: it has to survive the refused call.
    dot.p1 = {7, 7};
    EXPECT_EQ(CurveControlPoints(dot, true), 0);
    EXPECT_EQ(dot.p1.x, 7) << "left unchanged";
    EXPECT_EQ(CurveHitTest({50, 60}, dot, 3), 0);
    // With no curve to walk, the height is the y of the ends themselves.
    EXPECT_EQ(CurveYAtX(50, dot, 2), 60);
    SPoint a{1, 1};
    SPoint b{2, 2};
    EXPECT_FALSE(ComputeCurveControlPoints(5, 5, 5, 5, true, a, b, true));
    EXPECT_EQ(a.x, 1);

    BezierCurve line = endsOnly({0, 0}, {100, 0});
    ASSERT_EQ(CurveControlPoints(line, true), 1);
    EXPECT_EQ(CurveHitTest({50, 0}, line, 0), 0) << "a tolerance below 1";
    EXPECT_EQ(CurveYAtX(500, line, 2), 0) << "an x the curve never reaches gives y0";
}

TEST(BezierCurve, StepCountGrowsFromThicknessSix)
{
    // The values fit 20 steps for each unit of thickness with a minimum of 100: thickness 5 just
    // reaches it, and 6 gives 120.
    EXPECT_EQ(curve_walk::StepCount(1), 100);
    EXPECT_EQ(curve_walk::StepCount(5), 100);
    EXPECT_EQ(curve_walk::StepCount(6), 120);
    EXPECT_EQ(curve_walk::Round(2.5), 3);
    EXPECT_EQ(curve_walk::Round(2.49), 2);
    EXPECT_EQ(curve_walk::Round(-2.7), -2) << "negative values are truncated";
}

TEST(BezierCurve, HitTestAndHeightAgreeWithAnIndependentBezier)
{
    // The fixed seed repeats the same sequence of curves, so the number in a failure message leads
    // back to the same curve.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> length(40, 600);
    std::uniform_int_distribution<int> start(-300, 300);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_real_distribution<double> along(0.02, 0.98);
    for (int i = 0; i < 3000; ++i) {
        const int dx = length(random);
        // A gentle slope keeps x rising along the curve, so that y at x is
        // one value.
        const int dy = std::uniform_int_distribution<int>(-dx / 3, dx / 3)(random);
        const SPoint p0{start(random), start(random)};
        BezierCurve c = endsOnly(p0, {p0.x + dx, p0.y + dy});
        const bool tie = coin(random) == 1;
        ASSERT_EQ(CurveControlPoints(c, tie), 1);
        // Half of the curves run from right to left. Ends and control points are swapped together,
        // so the shape stays the same and only the direction of the walk changes.
        if (coin(random) == 1)
            std::swap(c.p0, c.p3), std::swap(c.p1, c.p2);

        const double x = std::min(c.p0.x, c.p3.x) + along(random) * dx;
        // The tested functions take whole x values, so the reference is computed at the rounded ix
        // too, not at x. As x lies between the two whole-numbered ends, rounding down never leaves
        // the curve's span.
        const int ix = static_cast<int>(std::floor(x));
        const double y = referenceY(c, ix);
        // The height is truncated, like the reference here.
        EXPECT_LE(std::abs(CurveYAtX(ix, c, 2) - static_cast<int>(y)), 1) << "curve " << i;
        const int iy = static_cast<int>(std::lround(y));
        // A point on the curve must hit with a tolerance of 1, and one 4 units above or below must
        // miss with a tolerance of 2. The gap between them leaves room for the rounding of the
        // walk.
        EXPECT_EQ(CurveHitTest({ix, iy}, c, 1), 1) << "curve " << i;
        EXPECT_EQ(CurveHitTest({ix, iy + 4}, c, 2), 0) << "curve " << i << " below";
        EXPECT_EQ(CurveHitTest({ix, iy - 4}, c, 2), 0) << "curve " << i << " above";
        // The walk's sums drift; both ends still count as reached.
        EXPECT_LE(std::abs(CurveYAtX(c.p3.x, c, 3) - c.p3.y), 1) << "curve " << i;
        EXPECT_EQ(CurveHitTest(c.p3, c, 1), 1) << "curve " << i;
    }
}

TEST(BezierCurve, OldFileCurvesBendIntoTheirBox)
{
    struct Row {
        const char* name;
        SPoint a;
        SPoint b;
        bool endsOnTop;
    };
    const Row rows[] = {
        {"ends below, left first", {10, 50}, {210, 50}, false},
        {"ends below, right first", {210, 50}, {10, 50}, false},
        {"ends on top, left first", {10, 50}, {210, 52}, true},
        {"ends on top, right first", {210, 50}, {10, 48}, true},
    };
    for (const Row& row : rows) {
        SPoint first{};
        SPoint second{};
        ASSERT_TRUE(ComputeCurveControlPoints(row.a.x, row.a.y, row.b.x, row.b.y, row.endsOnTop,
                                              first, second, false))
            << row.name;
        BezierCurve c{row.a, first, second, row.b};
        // For the first row the control points lie 0.5 x 80 = 40 above the ends, at y = 10, so the
        // middle is at 50 / 4 + 10 x 3 / 4 = 20. That clears the required 10 units with 20 to
        // spare.
        const double middle = bezierAt(c, 0.5).y;
        if (row.endsOnTop)
            EXPECT_GT(middle, std::max(row.a.y, row.b.y) + 10) << row.name;
        else
            EXPECT_LT(middle, std::min(row.a.y, row.b.y) - 10) << row.name;
        // The same points as the curve made from the end that bends it so.
        BezierCurve made = endsOnly(row.a, row.b);
        // A curve made from left to right bends up and one made from right to left bends down, so
        // the order of the ends is chosen by the bend wanted. In the third row a is on the left
        // with the ends on top: the curve must bend down, so it is made from b to a.
        const bool forward = (row.b.x > row.a.x) != row.endsOnTop;
        if (!forward)
            made = endsOnly(row.b, row.a);
        CurveControlPoints(made, false);
        // A curve made from b to a has its p1 next to b, so the control point next to a is then
        // p2.
        const SPoint nearA = forward ? made.p1 : made.p2;
        EXPECT_EQ(first.x, nearA.x) << row.name;
        EXPECT_EQ(first.y, nearA.y) << row.name;
    }
}
