// The graph control alone: the mapping between pixels and values, one drag
// after another as the mouse makes them, and the bars and steps it draws.

#include "midi/playback/ct_graph.h"
#include "platform/painter_dc.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ct_graph_test
{
namespace
{

// A graph that counts its commits.
struct CountingGraph : CGrCtGraph {
    int commits = 0;
    void Commit() override
    {
        // The base still runs, so counting leaves the graph's own commit in place.
        ++commits;
        CGrCtGraph::Commit();
    }
};

// Tempo: x 0..1000 over 100 pixels (10 per pixel), 30..200 over 170 pixels
// (value = 200 - y); a step line edited by x with the value lock.
void makeTempo(CGrCtGraph& graph, int startValue = 120)
{
    graph.SetXEditMode(true);
    graph.SetValueLock(true);
    graph.Curve().SetRanges(0, 1000, 30, 200);
    graph.Curve().m_nStartValue = startValue;
    graph.SetValueScale(1, 100, 200);
    graph.SetXScale(1, 100, 0);
    graph.Resize(100, 170);
}

// Velocity: x 0..1000 over 100 pixels, 0..127 over 127 pixels (value =
// 127 - y); bars whose values a drag sets.
void makeVelocity(CGrCtGraph& graph)
{
    graph.SetBarMode(true);
    graph.SetAutoSize(true);
    graph.Curve().SetRanges(0, 1000, 0, 127);
    graph.SetValueScale(1, 100, 127);
    graph.SetXScale(1, 100, 0);
    graph.Resize(100, 127);
}

// One mouse event in plot pixels; y grows downwards, so a smaller y means a higher value.
struct Step {
    enum Kind { Down, Move, Up } kind;
    int x;
    int y;
    bool shift = false;
};

void run(CGrCtGraph& graph, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Down:
            // A real pointer reaches a place before it presses there, so each press is preceded by
            // a move to the same pixel.
            graph.MouseMove(step.x, step.y, step.shift);
            graph.ButtonDown(step.x, step.y, step.shift);
            break;
        case Step::Move:
            graph.MouseMove(step.x, step.y, step.shift);
            break;
        case Step::Up:
            // No move comes first: the release brings its own position, which may lie far from the
            // last move, as in the rows that go straight from the press to a point outside the
            // plot.
            graph.ButtonUp(step.x, step.y, step.shift);
            break;
        }
    }
}

std::vector<std::pair<double, int>> pointsOf(const CGrCtGraph& graph)
{
    std::vector<std::pair<double, int>> out;
    for (const GraphPoint& p : graph.Curve().Points())
        out.emplace_back(p.x, p.value);
    return out;
}

} // namespace

TEST(GraphEditing, DragsChangeTheCurveAsTheMouseAndShiftSay)
{
    using Points = std::vector<std::pair<double, int>>;
    // The curve before the drag, the mouse steps, and the curve and number of commits expected
    // after them; tempo picks which of the two setups the graph gets.
    struct Row {
        const char* name;
        bool tempo;
        Points before;
        std::vector<Step> steps;
        Points after;
        int commits;
    };
    // These bars stand at pixel columns 20, 40, 60 and 80, and their value 50 is at y = 127 - 50 =
    // 77.
    const Points bars{{200, 50}, {400, 50}, {600, 50}, {800, 50}};
    // For tempo, pixel (50, 100) is x 500 and value 200 - 100 = 100, while y 80 is the start value
    // 120. Without Shift the line keeps the pressed value: 100 holds from 200 to 800 although the
    // mouse ends at y 30. With Shift the line slopes: from (200, 100) to (400, 105) it reaches
    // 100.75 at 230, which gives 101, while 100.5 at 220 adds no point. Velocity bars take Shift
    // the other way round. Without it they follow the path from 100 to 40, passing 80 at 400 and
    // 60 at 600.
    const Row rows[] = {
        {"tempo: a click where the value differs sets one point", true, {},
         {{Step::Down, 50, 100}, {Step::Up, 50, 100}}, {{500, 100}}, 1},
        {"tempo: a click at the value the curve has changes nothing", true, {},
         {{Step::Down, 50, 80}, {Step::Up, 50, 80}}, {}, 0},
        {"tempo: Shift up draws a level line, the points under it go", true,
         {{300, 150}, {500, 60}, {700, 90}, {950, 70}},
         {{Step::Down, 20, 100}, {Step::Move, 80, 30}, {Step::Up, 80, 30}},
         {{200, 100}, {950, 70}}, 1},
        {"tempo: Shift down leaves one point per column whose value changes", true, {},
         {{Step::Down, 20, 100, true}, {Step::Move, 40, 95, true}, {Step::Up, 40, 95, true}},
         {{200, 100}, {230, 101}, {270, 102}, {310, 103}, {350, 104}, {390, 105}}, 1},
        {"tempo: a release outside the plot ends at its edge", true, {},
         {{Step::Down, 95, 100, true}, {Step::Up, 500, -50, true}},
         {{950, 100}, {960, 120}, {970, 140}, {980, 160}, {990, 180}, {1000, 200}}, 1},
        {"velocity: Shift up sets the bars along the mouse's path", false, bars,
         {{Step::Down, 20, 27}, {Step::Move, 80, 87}, {Step::Up, 80, 87}},
         {{200, 100}, {400, 80}, {600, 60}, {800, 40}}, 1},
        {"velocity: Shift down holds the height the drag started at", false, bars,
         {{Step::Down, 20, 27, true}, {Step::Move, 80, 87, true}, {Step::Up, 80, 87, true}},
         {{200, 100}, {400, 100}, {600, 100}, {800, 100}}, 1},
        {"velocity: a click on a bar at its own height changes nothing", false, bars,
         {{Step::Down, 20, 77}, {Step::Up, 20, 77}}, bars, 0},
        {"velocity: a release outside the plot clamps to its bottom", false, bars,
         {{Step::Down, 60, 27}, {Step::Up, 80, 400}},
         {{200, 50}, {400, 50}, {600, 100}, {800, 0}}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CountingGraph graph;
        row.tempo ? makeTempo(graph) : makeVelocity(graph);
        for (const auto& [x, value] : row.before)
            graph.Curve().AddPoint(x, value, 0);
        // The starting points are setup and not an edit, so the flag is cleared before the drag.
        graph.SetModified(false);
        run(graph, row.steps);
        const Points after = pointsOf(graph);
        // A different count ends the test here, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(after.size(), row.after.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i].first, row.after[i].first, 1e-6) << "point " << i;
            EXPECT_EQ(after[i].second, row.after[i].second) << "point " << i;
        }
        // A whole drag commits once however many moves it has, and a drag that changes no value
        // does not commit.
        EXPECT_EQ(graph.commits, row.commits);
        EXPECT_FALSE(graph.IsDragging());
    }
}

// A pixel mapped to a value and back lands within one step of where it
// was, and a value mapped to a pixel and back within one pixel's worth of
// value, on a plot whose sizes do not divide the ranges.
TEST(GraphMapping, PixelsAndValuesRoundTripWithinOneStep)
{
    struct Row {
        const char* name;
        int width;
        int height;
        double xMax;
        int valueMin;
        int valueMax;
    };
    // The first row has 2217 / 173 = 12.8 x units and 170 / 61 = 2.8 values to a pixel. The last
    // has 127 / 301 = 0.42 values to a pixel, so there neighbouring pixels share a value.
    const Row rows[] = {
        {"tempo over a system", 173, 61, 2217, 30, 200},
        {"velocity over a stave", 311, 43, 1999, 0, 127},
        {"a plot taller than its range", 57, 301, 400, 0, 127},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGrCtGraph graph;
        graph.Curve().SetRanges(0, row.xMax, row.valueMin, row.valueMax);
        graph.SetValueScale(1, 100, row.valueMax);
        graph.SetXScale(1, 100, 0);
        graph.Resize(row.width, row.height);
        // What one pixel is worth in x units and in values; the tolerances below are built from
        // these two.
        const double xStep = row.xMax / row.width;
        const double valueStep = static_cast<double>(row.valueMax - row.valueMin) / row.height;
        for (int px = 0; px <= row.width; px += 7) {
            for (int py = 0; py <= row.height; py += 5) {
                double x = 0;
                int value = 0;
                ASSERT_EQ(graph.PixelToValue(px, py, x, value), 1);
                int qx = 0;
                int qy = 0;
                EXPECT_EQ(graph.ValueToPixel(x, value, qx, qy), 1);
                EXPECT_LE(std::abs(qx - px), 1) << px << "," << py;
                // Where several pixels share a value, the way back can only hit one of them, so
                // the tolerance grows: on the tall plot 1 / 0.42 + 1 is about 3.4 pixels, while on
                // the first plot it is 2.
                EXPECT_LE(std::abs(qy - py), std::max(1.0, 1.0 / valueStep) + 1) << px << "," << py;
            }
        }
        for (int value = row.valueMin; value <= row.valueMax; value += 3) {
            // x moves along with the value, so the samples run diagonally across the plot;
            // dividing by one more than the maximum keeps x below xMax. For tempo, value 30 gives
            // 2217 * 30 / 201, about 331.
            const double x = row.xMax * value / (row.valueMax + 1.0);
            int px = 0;
            int py = 0;
            ASSERT_EQ(graph.ValueToPixel(x, value, px, py), 1);
            double back = 0;
            int got = 0;
            ASSERT_EQ(graph.PixelToValue(px, py, back, got), 1);
            EXPECT_LE(std::abs(back - x), xStep) << value;
            // A pixel worth several values cannot give back the exact one: 2.8 values to a pixel
            // allow an error of 2, and a pixel worth less than one value still allows 1.
            EXPECT_LE(std::abs(got - value), std::max(1.0, valueStep)) << value;
        }
        double x = 0;
        int value = 0;
        // Pixels just past an edge are refused with 0 and not clamped, unlike the release of a
        // drag.
        EXPECT_EQ(graph.PixelToValue(-1, 0, x, value), 0) << "left of the plot";
        EXPECT_EQ(graph.PixelToValue(0, row.height + 1, x, value), 0) << "below the plot";
    }
}

// The bars stand on the plot's bottom as high as their values (a bar at
// the minimum has no height), and the tempo line steps at its points.
TEST(GraphDrawing, BarsAndStepsStandWhereTheirValuesSay)
{
    constexpr QRgb kCurve = qRgb(0, 0, 180);
    CGrCtGraph bars;
    makeVelocity(bars);
    // At 10 x units to a pixel these bars stand in columns 10, 30, 50 and 70.
    for (const auto& [x, value] : std::vector<std::pair<double, int>>{{100, 0}, {300, 64}, {500, 127}, {700, 31}})
        bars.Curve().AddPoint(x, value, 0);
    // With no device to paint to, the picture is left in the graph's own image, which is read
    // below.
    bars.Paint(nullptr, 0, 0, true);
    ASSERT_NE(bars.Image(), nullptr);
    const QImage& image = *bars.Image()->Image();
    // Counts the curve-coloured pixels of one column, which is the height of a solid bar; the mask
    // leaves alpha out of the comparison.
    const auto barHeight = [&image, kCurve](int column) {
        int height = 0;
        for (int y = 0; y < image.height(); ++y)
            height += (image.pixel(column, y) & 0xFFFFFF) == (kCurve & 0xFFFFFF) ? 1 : 0;
        return height;
    };
    EXPECT_EQ(barHeight(10), 0) << "the minimum";
    EXPECT_EQ(barHeight(30), 64);
    EXPECT_EQ(barHeight(50), 127);
    EXPECT_EQ(barHeight(70), 31);
    EXPECT_EQ(barHeight(40), 0) << "between the bars";

    CGrCtGraph steps;
    makeTempo(steps, 120);
    // The point falls in column 50. Left of it the start value 120 is drawn at y = 200 - 120 = 80,
    // and from it on 60 is drawn at y 140.
    steps.Curve().AddPoint(500, 60, 0);
    steps.Paint(nullptr, 0, 0, true);
    const QImage& line = *steps.Image()->Image();
    const auto curveAt = [&line, kCurve](int x, int y) {
        return (line.pixel(x, y) & 0xFFFFFF) == (kCurve & 0xFFFFFF);
    };
    EXPECT_TRUE(curveAt(20, 80)) << "120 left of the point";
    EXPECT_TRUE(curveAt(80, 140)) << "60 right of it";
    // The start value's line must end at the point and not run on beside the new level.
    EXPECT_FALSE(curveAt(80, 80));
}

} // namespace ct_graph_test
