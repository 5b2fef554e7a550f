// The controller curve: values by x, points within the tolerance, values
// along a line, and a curve copied into another x range.

#include "midi/playback/ct_curve.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// Exercises CGrCtCurve, a list of points ordered by x whose value holds until the next point. The
// rows cover lookup, adding, changing values along a line, copying and removing, each on curves of
// its own. Where m_bModified matters, it is cleared after the setup, so that a later true can come
// only from the call under test.
std::vector<double> xs(const CGrCtCurve& curve)
{
    std::vector<double> out;
    for (const GraphPoint& point : curve.Points())
        out.push_back(point.x);
    return out;
}

// The name is put into the trace when the row runs, since a failure inside the check would
// otherwise not say which case it belongs to.
struct CurveCase {
    const char* name;
    std::function<void()> check;
};

} // namespace

TEST(ControllerCurve, EdgeCases)
{
    const CurveCase cases[] = {
        {"the value at a point's x is its own; left of the first, the default",
         [] {
             CGrCtCurve curve;
             curve.AddPoint(10, 80, 0);
             curve.AddPoint(20, 90, 0);
             EXPECT_EQ(curve.ValueAt(10, 120), 80);
             // No interpolation: just short of 20 the value is still 80.
             EXPECT_EQ(curve.ValueAt(19.9, 120), 80);
             EXPECT_EQ(curve.ValueAt(20, 120), 90);
             EXPECT_EQ(curve.ValueAt(9.99, 120), 120);
             EXPECT_EQ(CGrCtCurve{}.ValueAt(5, 77), 77);
         }},
        {"a point 0.5 away with tolerance 1.0 replaces value and flags only",
         [] {
             CGrCtCurve curve;
             curve.m_dTolerance = 1.0;
             curve.AddPoint(10, 80, 0);
             curve.AddPoint(30, 90, 0);
             curve.m_bModified = false;
             // 10.5 lies within 1.0 of the point at 10, so no third point appears, and m_bModified
             // stays false although value and flags change.
             EXPECT_EQ(curve.AddPoint(10.5, 100, kPointEdited), 0);
             EXPECT_EQ(curve.Count(), 2);
             EXPECT_FALSE(curve.m_bModified);
             EXPECT_EQ(curve.GetPoint(0).value, 100);
             EXPECT_EQ(curve.GetPoint(0).flags, kPointEdited);
             EXPECT_EQ(curve.GetPoint(0).x, 10.0) << "the point keeps its x";
             // 20 is 10 away from both neighbours, well beyond the tolerance, so a point is added
             // between them.
             EXPECT_EQ(curve.AddPoint(20, 70, 0), 1) << "an insertion in order";
             EXPECT_TRUE(curve.m_bModified);
         }},
        {"values along a line set the points inside only",
         [] {
             CGrCtCurve curve;
             curve.AddPoint(5, 1, 0);
             curve.AddPoint(15, 1, 0);
             curve.AddPoint(21, 1, 0);
             curve.m_bModified = false;
             EXPECT_EQ(curve.SetValuesInRange(10, 20, 40, 60), 0);
             EXPECT_EQ(curve.GetPoint(0).value, 1);
             // The line runs from 40 at x = 10 to 60 at x = 20, so at 15 it gives 40 + 20 * 5 / 10
             // = 50. The points at 5 and 21 lie outside and keep their 1.
             EXPECT_EQ(curve.GetPoint(1).value, 50);
             EXPECT_EQ(curve.GetPoint(2).value, 1);
             EXPECT_EQ(curve.Count(), 3);
             EXPECT_TRUE(curve.m_bModified);
         }},
        {"a curve of 0..100 copied into 0..200 is stretched",
         [] {
             CGrCtCurve source;
             source.SetRanges(0, 100, 30, 200);
             source.AddPoint(0, 60, 0);
             source.AddPoint(50, 70, 0);
             source.AddPoint(100, 80, 0);
             CGrCtCurve target;
             target.SetRanges(0, 200, 0, 0);
             target.m_nStartValue = 99;
             target.CopyFrom(source);
             // The target range is twice as wide, so x doubles: 50 becomes 100 and 100 becomes
             // 200.
             EXPECT_EQ(xs(target), (std::vector<double>{0, 100, 200}));
             EXPECT_EQ(target.m_nValueMax, 200) << "the value range comes along";
             EXPECT_EQ(target.m_dXMax, 200.0) << "the x range stays";
             // The start value belongs to the target and is not overwritten by the copy.
             EXPECT_EQ(target.m_nStartValue, 99);
         }},
        {"a range removed takes both ends and stops after it",
         [] {
             CGrCtCurve curve;
             for (double x : {1.0, 2.0, 3.0, 4.0})
                 curve.AddPoint(x, 1, 0);
             curve.m_bModified = false;
             // Both bounds are inclusive, and the result is the number of points removed.
             EXPECT_EQ(curve.RemoveRange(2, 3), 2);
             EXPECT_EQ(xs(curve), (std::vector<double>{1, 4}));
             EXPECT_TRUE(curve.m_bModified);
             // An index past the two remaining points gives 0.0.
             EXPECT_EQ(curve.XAt(7), 0.0);
         }},
    };
    for (const CurveCase& row : cases) {
        SCOPED_TRACE(row.name);
        row.check();
    }
}
