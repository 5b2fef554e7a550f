// The tracker: which edge or corner each drag kind moves, the normalising
// end of a drag, and drawing that toggles its overlays as an inverting pen
// would, so that a second draw erases.

#include "view/ui/view_tracker.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

bool sameRect(const LRect& a, const LRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Tracker, EachKindMovesItsEdgeOrCornerFromTheLastPoint)
{
    struct Row {
        const char* name;
        int kind;
        LRect first;  // pressed at (30, 40), moved to (50, 70)
        LRect second; // then to (60, 90)
    };
    const Row rows[] = {
        {"move", kTrackMove, {50, 70, 50, 70}, {60, 90, 60, 90}},
        {"left", kTrackLeft, {50, 40, 30, 40}, {60, 40, 30, 40}},
        {"right", kTrackRight, {30, 40, 50, 40}, {30, 40, 60, 40}},
        {"top", kTrackTop, {30, 70, 30, 40}, {30, 90, 30, 40}},
        {"bottom", kTrackBottom, {30, 40, 30, 70}, {30, 40, 30, 90}},
        {"top-left", kTrackTopLeft, {50, 70, 30, 40}, {60, 90, 30, 40}},
        {"bottom-right", kTrackBottomRight, {30, 40, 50, 70}, {30, 40, 60, 90}},
        {"top-right", kTrackTopRight, {30, 70, 50, 40}, {30, 90, 60, 40}},
        {"bottom-left", kTrackBottomLeft, {50, 40, 30, 70}, {60, 40, 30, 90}},
        {"bottom-right too", kTrackBottomRightToo, {30, 40, 50, 70}, {30, 40, 60, 90}},
        {"from the anchor", kTrackFromAnchor, {30, 40, 50, 70}, {50, 70, 60, 90}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTracker tracker;
        EXPECT_EQ(tracker.BeginTrack({30, 40}, row.kind), row.kind);
        tracker.Offset({50, 70});
        EXPECT_TRUE(sameRect(tracker.Rect(), row.first));
        tracker.Offset({60, 90});
        EXPECT_TRUE(sameRect(tracker.Rect(), row.second));
    }
    // A rectangle set from outside ends the drag: nothing follows the pointer.
    CTracker tracker;
    tracker.BeginTrack({30, 40}, kTrackBottomRight);
    tracker.SetRect({10, 20, 30, 40});
    EXPECT_FALSE(tracker.IsTracking());
    tracker.Offset({50, 70});
    EXPECT_TRUE(sameRect(tracker.Rect(), {10, 20, 30, 40}));
}

TEST(Tracker, APressMakesTheRectangleItsPointAndKindZeroPullsTheBottomRight)
{
    CTracker tracker;
    EXPECT_EQ(tracker.BeginTrack({100, 50}, kTrackNone), kTrackBottomRight);
    EXPECT_TRUE(tracker.IsTracking());
    EXPECT_TRUE(sameRect(tracker.Rect(), {100, 50, 100, 50}));
    tracker.Offset({60, 20});
    EXPECT_TRUE(sameRect(tracker.Rect(), {100, 50, 60, 20})) << "dragged up and left";
}

TEST(Tracker, EndTrackNormalisesAndRefusesAnEmptyRectangle)
{
    CTracker tracker;
    tracker.BeginTrack({100, 50}, kTrackBottomRight);
    tracker.Offset({60, 20});
    EXPECT_EQ(tracker.EndTrack(true), 1);
    EXPECT_FALSE(tracker.IsTracking());
    EXPECT_TRUE(sameRect(tracker.Rect(), {60, 20, 100, 50}));

    tracker.BeginTrack({100, 50}, kTrackBottomRight);
    tracker.Offset({100, 80});
    EXPECT_EQ(tracker.EndTrack(true), 0) << "no width";
    EXPECT_TRUE(sameRect(tracker.Rect(), {100, 50, 100, 50}));

    tracker.BeginTrack({100, 50}, kTrackBottomRight);
    tracker.Offset({60, 20});
    EXPECT_EQ(tracker.EndTrack(false), 1);
    EXPECT_TRUE(sameRect(tracker.Rect(), {100, 50, 60, 20})) << "left as dragged";
}

// The overlays as a view keeps them: a draw of what shows erases it.
class ToggleCanvas : public ITrackerCanvas
{
public:
    void InvertOutline(const LRect& rect) override { toggle(m_rcOutline, rect); }
    void InvertDragFrame(const LRect& rect) override { toggle(m_rcFrame, rect); }
    LRect m_rcOutline;
    LRect m_rcFrame;
    int m_nDraws = 0;

private:
    void toggle(LRect& shown, const LRect& rect)
    {
        ++m_nDraws;
        shown = sameRect(shown, rect) ? LRect{} : rect;
    }
};

TEST(Tracker, DrawingTwiceErasesAndTheFrameMovesFromTheOldRectangle)
{
    ToggleCanvas canvas;
    CTracker tracker;
    tracker.BeginTrack({10, 10}, kTrackBottomRight);
    tracker.Draw(canvas);
    EXPECT_EQ(canvas.m_nDraws, 0) << "a point draws nothing";
    tracker.Offset({40, 30});
    tracker.Draw(canvas);
    EXPECT_TRUE(sameRect(canvas.m_rcOutline, {10, 10, 40, 30}));
    tracker.Draw(canvas);
    EXPECT_TRUE(canvas.m_rcOutline.IsEmpty());
    // Dragged up and left, the outline is drawn normalised.
    tracker.Offset({0, 0});
    tracker.Draw(canvas);
    EXPECT_TRUE(sameRect(canvas.m_rcOutline, {0, 0, 10, 10}));

    const LRect old = tracker.Rect();
    tracker.DrawFrame(canvas, nullptr);
    EXPECT_TRUE(sameRect(canvas.m_rcFrame, {0, 0, 10, 10}));
    tracker.Offset({50, 60});
    tracker.DrawFrame(canvas, &old);
    EXPECT_TRUE(sameRect(canvas.m_rcFrame, {10, 10, 50, 60}));
    tracker.DrawFrame(canvas, nullptr);
    EXPECT_TRUE(canvas.m_rcFrame.IsEmpty());
}

// Which part of the rectangle (100, 100)-(200, 180) a press grabs: the band
// of 16 pixels either side of each edge, the inside beyond it, nothing
// farther out. A point on the shrunk left edge is in the left band, one on
// the shrunk right edge in the right band.
TEST(Tracker, HitTestFindsTheBandUnderThePoint)
{
    CTracker tracker;
    tracker.SetRect({100, 100, 200, 180});
    const struct {
        const char* name;
        SPoint point;
        int hit;
    } rows[] = {
        {"far outside", {50, 50}, kTrackNone},
        {"just outside the grown rectangle", {83, 140}, kTrackNone},
        {"on the grown left edge", {84, 140}, kTrackLeft},
        {"on the shrunk left edge", {116, 140}, kTrackLeft},
        {"just right of the shrunk left edge", {117, 140}, kTrackMove},
        {"on the shrunk right edge", {184, 140}, kTrackRight},
        {"just left of the shrunk right edge", {183, 140}, kTrackMove},
        {"inside the grown right edge", {215, 140}, kTrackRight},
        {"on the grown right edge", {216, 140}, kTrackNone},
        {"top band", {150, 110}, kTrackTop},
        {"on the shrunk top edge", {150, 116}, kTrackMove},
        {"on the shrunk bottom edge", {150, 164}, kTrackBottom},
        {"top-left corner", {105, 105}, kTrackTopLeft},
        {"top-right corner", {195, 105}, kTrackTopRight},
        {"bottom-left corner", {105, 175}, kTrackBottomLeft},
        {"bottom-right corner", {195, 175}, kTrackBottomRight},
    };
    for (const auto& row : rows)
        EXPECT_EQ(tracker.HitTest(row.point), row.hit) << row.name;

    tracker.SetRect({});
    EXPECT_EQ(tracker.HitTest({0, 0}), kTrackNone) << "an empty rectangle";
    tracker.SetRect({100, 100, 200, 180});
    tracker.BeginDrag({150, 140}, kTrackMove, 7);
    EXPECT_EQ(tracker.HitTest({0, 0}), kTrackMove) << "a running drag answers its kind";
    EXPECT_EQ(tracker.Value(), 7u);
}

// A drag begun on an edge or inside keeps the rectangle and moves what it
// grabbed; a new one starts from the point.
TEST(Tracker, BeginDragKeepsTheRectangleForItsParts)
{
    CTracker tracker;
    tracker.SetRect({100, 100, 200, 180});
    EXPECT_EQ(tracker.BeginDrag({150, 140}, kTrackMove), kTrackMove);
    tracker.Offset({140, 120});
    EXPECT_TRUE(sameRect(tracker.Rect(), {90, 80, 190, 160})) << "moved up and left";
    tracker.EndTrack(true);
    tracker.BeginDrag({190, 120}, kTrackRight);
    tracker.Offset({250, 120});
    EXPECT_TRUE(sameRect(tracker.Rect(), {90, 80, 250, 160}));
    tracker.EndTrack(true);

    // A new rectangle dragged up and left of its start, then normalised.
    EXPECT_EQ(tracker.BeginDrag({60, 70}, kTrackNone), kTrackBottomRight);
    tracker.Offset({20, 30});
    EXPECT_EQ(tracker.EndTrack(true), 1);
    EXPECT_TRUE(sameRect(tracker.Rect(), {20, 30, 60, 70}));
    // A click without a move: an empty rectangle and 0.
    tracker.BeginDrag({60, 70}, kTrackNone);
    EXPECT_EQ(tracker.EndTrack(true), 0);
    EXPECT_TRUE(sameRect(tracker.Rect(), {60, 70, 60, 70}));
}

// The rubber line goes from the drag's start to the pointer, toggled.
TEST(Tracker, DrawLineTogglesTheRubberLine)
{
    struct LineCanvas : ITrackerCanvas {
        void InvertOutline(const LRect&) override {}
        void InvertDragFrame(const LRect&) override {}
        void InvertLine(const LRect& line, int width, std::uint32_t colour) override
        {
            m_bShown = !m_bShown;
            m_rcLine = line;
            m_nWidth = width;
            m_dwColour = colour;
        }
        bool m_bShown = false;
        LRect m_rcLine;
        int m_nWidth = 0;
        std::uint32_t m_dwColour = 0;
    } canvas;
    CTracker tracker;
    tracker.BeginTrack({10, 20}, kTrackNone);
    tracker.Offset({70, 50});
    tracker.DrawLine(canvas, 3, 0x0000FF);
    EXPECT_TRUE(canvas.m_bShown);
    EXPECT_TRUE(sameRect(canvas.m_rcLine, {10, 20, 70, 50}));
    EXPECT_EQ(canvas.m_nWidth, 3);
    EXPECT_EQ(canvas.m_dwColour, 0x0000FFu);
    tracker.DrawLine(canvas, 3, 0x0000FF);
    EXPECT_FALSE(canvas.m_bShown);
}

} // namespace
