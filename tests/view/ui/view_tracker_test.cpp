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

} // namespace
