// What the score view shows over the page as the mouse moves, and the areas
// it repaints: the ledger lines a note tool shows under the pointer, drawn
// by the page and repainted away, and a selection in a strip of pages that
// repaints only what changed.

#include "editing/tool_table.h"
#include "selection/mouse_action_flags.h"
#include "selection/rect_selection.h"
#include "store/staff_row.h"
#include "painted_areas.h"
#include "view_mouse_fixture.h"

#include <QPaintEvent>
#include <QRegion>
#include <QTest>

namespace
{

using view_test::MouseWindow;

// Whether the region covers all of the rectangle (QRegion::contains only
// asks whether they meet).
bool covers(const QRegion& region, const QRect& rect)
{
    return (QRegion(rect) - region).isEmpty();
}

// The tool checked, whether it was or not (choosing a checked tool again
// may take it back).
void checkTool(int tool)
{
    if (!TheEditorState().Tools().IsChecked(tool))
        TheEditorState().SelectTool(tool);
}

bool dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// The pixels that differ between two pictures, and their bounds.
QRect changedArea(const QImage& a, const QImage& b, int* count = nullptr)
{
    QRect area;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                area |= QRect(x, y, 1, 1);
                ++changed;
            }
    if (count != nullptr)
        *count = changed;
    return area;
}

// ---- The ledger lines under a note tool ----------------------------------------------

TEST(ViewOverlays, ANoteToolShowsTheLedgerLinesOfANoteAtThePointer)
{
    MouseWindow window;
    CEMFView& view = *window.view;
    CScore& score = window.Score();
    window.SelectStave(0, 0);
    const CScaleRatio& ratio = view.PageView().Ratio();
    const CStaffMetrics metrics = StaffMetricsOf(score.GetContext(), 0, &ratio);
    ASSERT_GT(metrics.m_nZoomSpace, 4);
    // Two spaces above the first staff's top line, half way along it: the
    // ledger lines one and two spaces above.
    const int space = metrics.m_nZoomSpace;
    const QPoint above(metrics.m_nZoomOrgX + metrics.m_nZoomWidth / 3,
                       metrics.m_nZoomOrgY - 2 * space);
    const SPoint pos = view.PageView().Scroll().PixelPos();
    const QPoint pointer = above - QPoint(pos.x, pos.y);
    const int lineRows[] = {metrics.m_nZoomOrgY - space - pos.y,
                            metrics.m_nZoomOrgY - 2 * space - pos.y};

    // No tool: nothing shows.
    PaintedAreas paints(*view.viewport());
    window.Move(pointer);
    paints.Settle();
    const QImage plain = window.Screen();
    EXPECT_TRUE(view.PageView().m_aLedgerLines.empty());

    // A quarter note in Insert mode: two lines centred on the pointer, a
    // space either side of it, inverted over the white page.
    checkTool(tool_id::kNoteQuarter);
    window.Move(pointer + QPoint(1, 0));
    paints.Settle();
    window.Move(pointer);
    ASSERT_EQ(view.PageView().m_aLedgerLines.size(), 2u);
    EXPECT_FALSE(covers(paints.Painted(), view.viewport()->rect())) << "only the lines' area";
    const QImage lines = window.Screen();
    for (const int row : lineRows) {
        SCOPED_TRACE(row);
        const int middle = row + metrics.m_nZoomUnit / 2;
        EXPECT_TRUE(dark(lines, pointer.x(), middle));
        EXPECT_TRUE(dark(lines, pointer.x() - space + 2, middle));
        EXPECT_TRUE(dark(lines, pointer.x() + space - 2, middle));
        EXPECT_FALSE(dark(lines, pointer.x() + space + 3, middle)) << "a space each side only";
        EXPECT_FALSE(dark(plain, pointer.x(), middle));
    }
    int changed = 0;
    const QRect area = changedArea(plain, lines, &changed);
    EXPECT_TRUE(
        QRect(pointer.x() - space, lineRows[1], 2 * space + 1, space + metrics.m_nZoomUnit + 1)
            .contains(area))
        << "nothing else changed";
    EXPECT_EQ(changed, 2 * 2 * space * metrics.m_nZoomUnit);

    // Over the staff no line is needed; the old ones are repainted away.
    paints.Settle();
    window.Move(pointer + QPoint(0, 3 * space));
    EXPECT_TRUE(view.PageView().m_aLedgerLines.empty());
    const QRegion erased = paints.Painted();
    EXPECT_TRUE(covers(erased, QRect(pointer.x() - space, lineRows[1], 2 * space, space)));
    EXPECT_FALSE(covers(erased, view.viewport()->rect()));
    const QImage moved = window.Screen();
    for (const int row : lineRows)
        EXPECT_FALSE(dark(moved, pointer.x(), row + metrics.m_nZoomUnit / 2));

    // Another tool, or a note tool in another mode, shows none.
    struct Row {
        const char* name;
        int tool;
        std::uint32_t mode;
    };
    const Row others[] = {
        {"the barline tool", 16456, kModeInsert},
        {"a note tool in Change mode", tool_id::kNoteQuarter, kModeChange},
    };
    for (const Row& row : others) {
        SCOPED_TRACE(row.name);
        checkTool(tool_id::kNoteQuarter);
        TheEditorState().SetModeWord(kModeInsert);
        window.Move(pointer);
        ASSERT_EQ(view.PageView().m_aLedgerLines.size(), 2u);
        checkTool(row.tool);
        TheEditorState().SetModeWord(row.mode);
        window.Move(pointer + QPoint(1, 0));
        EXPECT_TRUE(view.PageView().m_aLedgerLines.empty());
        const QImage screen = window.Screen();
        for (const int row : lineRows)
            EXPECT_FALSE(dark(screen, pointer.x(), row + metrics.m_nZoomUnit / 2));
    }

    // The pointer leaving the view takes them away.
    checkTool(tool_id::kNoteQuarter);
    TheEditorState().SetModeWord(kModeInsert);
    window.Move(pointer);
    ASSERT_FALSE(view.PageView().m_aLedgerLines.empty());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.viewport(), &leave);
    EXPECT_TRUE(view.PageView().m_aLedgerLines.empty());
}

// A click that only clears the marks (a tool's click marks nothing)
// repaints where they were, so that none stays drawn as marked.
TEST(ViewOverlays, AClickThatOnlyClearsTheMarksRepaintsThem)
{
    MouseWindow window;
    CEMFView& view = *window.view;
    window.SelectStave(0, 0);
    LRect clef{};
    ASSERT_GE(window.Find("clef", &clef), 0);
    const QPoint grab = window.Client({(clef.left + clef.right) / 2, (clef.top + clef.bottom) / 2});
    TheEditorState().SetModeWord(kModeSelect);
    window.Click(grab);
    ASSERT_NE(window.Score().MarkedCount(), 0);
    TheEditorState().SetModeWord(kModeInsert);
    PaintedAreas paints(*view.viewport());
    paints.Settle();
    window.Click({700, 650});
    EXPECT_EQ(window.Score().MarkedCount(), 0);
    const QPoint topLeft = window.Client({clef.left, clef.top});
    const QPoint bottomRight = window.Client({clef.right, clef.bottom});
    EXPECT_TRUE(covers(paints.Painted(), QRect(topLeft, bottomRight)));
}

// ---- A selection in a strip of pages ------------------------------------------------

// Page units of a strip: page points moved to the page's place in it.
LRect inStrip(const LRect& page, SPoint origin)
{
    return {page.left + origin.x, page.top + origin.y, page.right + origin.x,
            page.bottom + origin.y};
}

LRect grownForStrip(const LRect& rect)
{
    return {rect.left - 10, rect.top - 100, rect.right + 10, rect.bottom + 100};
}

void expectRect(const LRect& got, const LRect& want)
{
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

struct StripWindow : MouseWindow {
    explicit StripWindow(int mode) : MouseWindow(2)
    {
        view->PageView().SetTrueScroll(mode);
        TheEditorState().SetModeWord(kModeSelect);
        // Both staves' clefs as wide as each other: a rectangle over both
        // grows the marked area downwards only.
        SelectStave(0, 0);
        LRect first{};
        const int clef = Find("clef", &first);
        SelectStave(0, 1);
        LRect second{};
        const int lower = Find("clef", &second);
        EXPECT_GE(clef, 0);
        EXPECT_GE(lower, 0);
        auto* record =
            reinterpret_cast<VovObject*>(GetObjectStream(Score().GetContext(), 0) + lower);
        const SPoint origin = Score().GetStaveOrigin(0);
        record->m_rcBox.left = static_cast<std::int16_t>(first.left - origin.x);
        record->m_rcBox.right = static_cast<std::int16_t>(first.right - origin.x);
        upper = first;
        this->lower = {first.left, second.top, first.right, second.bottom};
        SelectStave(0, 0);
        // The first page's place in the strip, page units.
        const SPoint offset = view->ConvertPoint({10, 10}, false).pageOffset;
        const CScaleRatio& ratio = view->PageView().Ratio();
        pageOrigin = {ratio.Unscale(offset.x), ratio.Unscale(offset.y)};
    }
    // SelectInRect as a rectangle of the live selection takes it.
    LRect Select(LRect rect, int action = kMouseTrackRect | kMouseLiveSelect)
    {
        view->m_nMouseAction = action;
        view->SelectInRect(view->PageView().m_nCursor, rect, kAllVoices);
        view->m_nMouseAction = 0;
        return rect;
    }
    LRect upper;
    LRect lower;
    SPoint pageOrigin{0, 0};
};

TEST(ViewStripSelection, RepaintsOnlyWhatChanged)
{
    StripWindow window(kTrueScrollVertical);
    const SPoint at = window.pageOrigin;
    const LRect upper = inStrip(window.upper, at);
    const LRect lower = inStrip(window.lower, at);
    const LRect both{upper.left, upper.top, upper.right, lower.bottom};
    // Rectangles inside the clefs' columns, touching nothing beside them.
    const int middle = (upper.left + upper.right) / 2;
    const LRect overUpper{middle - 2, (upper.top + upper.bottom) / 2 - 2, middle + 2,
                          (upper.top + upper.bottom) / 2 + 2};
    const LRect overBoth{middle - 2, overUpper.top, middle + 2, (lower.top + lower.bottom) / 2};

    SCOPED_TRACE("first marks: their area");
    expectRect(window.Select(overUpper), grownForStrip(upper));
    ASSERT_NE(window.Score().MarkedCount(), 0);
    SCOPED_TRACE("the same marks again: nothing");
    EXPECT_TRUE(window.Select(overUpper).IsEmpty());
    SCOPED_TRACE("grown down over the second clef: the part below the first");
    expectRect(window.Select(overBoth),
               grownForStrip({both.left, upper.bottom, both.right, both.bottom}));
    SCOPED_TRACE("shrunk back: the same part");
    expectRect(window.Select(overUpper),
               grownForStrip({both.left, upper.bottom, both.right, both.bottom}));
    SCOPED_TRACE("a click that marks nothing clears: the old area");
    expectRect(window.Select(overUpper, 0), grownForStrip(upper));
    EXPECT_EQ(window.Score().MarkedCount(), 0);
}

TEST(ViewStripSelection, AHorizontalStripRepaintsTheHeightOfThePagesItSpans)
{
    StripWindow window(kTrueScrollHorizontal);
    const SPoint at = window.pageOrigin;
    const LRect upper = inStrip(window.upper, at);
    const int middle = (upper.left + upper.right) / 2;
    const LRect overUpper{middle - 2, (upper.top + upper.bottom) / 2 - 2, middle + 2,
                          (upper.top + upper.bottom) / 2 + 2};
    const LRect got = window.Select(overUpper);
    expectRect(got, grownForStrip({upper.left, at.y, upper.right, at.y + 3300}));
}

TEST(ViewStripSelection, AClickRepaintsTheMarksItChangedAlone)
{
    StripWindow window(kTrueScrollVertical);
    CEMFView& view = *window.view;
    const SPoint pos = view.PageView().Scroll().PixelPos();
    const CScaleRatio& ratio = view.PageView().Ratio();
    const LRect upper = inStrip(window.upper, window.pageOrigin);
    const QPoint click(ratio.Scale((upper.left + upper.right) / 2) - pos.x,
                       ratio.Scale((upper.top + upper.bottom) / 2) - pos.y);
    PaintedAreas paints(*view.viewport());
    paints.Settle();
    window.Press(click);
    ASSERT_NE(window.Score().MarkedCount(), 0) << "the clef is marked";
    const QRegion painted = paints.Painted();
    LRect expected = grownForStrip(upper);
    ratio.ScaleRect(expected);
    const QRect marks = QRect(QPoint(expected.left - pos.x, expected.top - pos.y),
                              QPoint(expected.right - pos.x - 1, expected.bottom - pos.y - 1))
                            .intersected(view.viewport()->rect());
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_TRUE(covers(painted, marks));
    EXPECT_FALSE(covers(painted, view.viewport()->rect())) << "not the whole view";
    window.Release(click);
}

} // namespace
