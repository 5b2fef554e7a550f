// The score view's mouse and keys on Qt's offscreen platform: the points a
// client point becomes, the keyboard table's commands, the view's answers
// to the gestures people make (pick-up, zoom clicks, the image pane, Ctrl
// rectangles, Select clicks, Escape, auto-scroll, beams, double and right
// clicks), typing a text while the mouse moves, and an Edit Shape drag
// that is one undoable edit.

#include "view_mouse_fixture.h"

#include "support/stave_stream_fixture.h"

#include "editing/tool_table.h"
#include "selection/shape_kinds.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "notation_tools/tool_dispatch.h"
#include "view/ui/view_edit_seams.h"

#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <string>

namespace
{

using view_test::kZoom50;
using view_test::MouseWindow;

// These are zoom indices for SetZoom, not percentages. The zoom clicks tested further down move
// the same index by one step.
constexpr int kZoom100 = 9;
constexpr int kZoom200 = 10;

// The seams a press reaches, counted.
class RecordingSeams : public IViewEditSeams
{
public:
    // Constructing the object installs it, and SetViewEditSeams hands back the seams that were in
    // place. Declare it inside the scope whose presses it should count.
    RecordingSeams() : m_pPrevious(SetViewEditSeams(this)) {}
    // The previous seams are put back here, so nested installations have to end in the reverse
    // order of their making, which local objects do by themselves.
    ~RecordingSeams() override { SetViewEditSeams(m_pPrevious); }
    // It only counts the call and leaves the score alone, so a test can tell how often a click got
    // this far.
    int MarkSpanNote(CScore&, SPoint, LRect&) override
    {
        ++m_nSpanMarks;
        return 0;
    }
    int m_nSpanMarks = 0;

private:
    IViewEditSeams* m_pPrevious;
};

// ---- Points -------------------------------------------------------------------------

TEST(ViewMouse, PointConversion)
{
    // One row gives the zoom, the scroll position, a point in the viewport and the score point
    // expected for it. A scroll of -1 asks for the far end, whose pixel position the row does not
    // know.
    struct Row {
        const char* name;
        int zoom;
        SPoint scroll; // pixels
        QPoint client;
        SPoint score;
    };
    // The expected score point is client plus scroll, divided by the zoom. At 50 % scrolled by
    // 100, 600 the point 300, 400 gives (300 + 100) * 2 = 800 and (400 + 600) * 2 = 2000; at 200 %
    // scrolled by 1000, 1500 it gives 1300 / 2 = 650 and 1900 / 2 = 950. The last two rows leave
    // the page of 2550 by 3300 units and are clamped to 0 and to the last unit inside, 2549 and
    // 3299.
    const Row rows[] = {
        {"50 %", kZoom50, {0, 0}, {300, 400}, {600, 800}},
        {"50 % scrolled", kZoom50, {100, 600}, {300, 400}, {800, 2000}},
        {"100 %", kZoom100, {0, 0}, {300, 400}, {300, 400}},
        {"100 % scrolled", kZoom100, {700, 1200}, {300, 400}, {1000, 1600}},
        {"200 %", kZoom200, {1000, 1500}, {300, 400}, {650, 950}},
        {"left of and above the page", kZoom50, {0, 0}, {-60, -40}, {0, 0}},
        {"right of and below the page", kZoom100, {-1, -1}, {1200, 1000}, {2549, 3299}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MouseWindow window;
        CEMFView& view = *window.view;
        view.SetZoom(row.zoom);
        // -1: as far as the view scrolls.
        view.PageView().Scroll().ScrollToPixel(row.scroll.x < 0 ? 100000 : row.scroll.x,
                                                row.scroll.y < 0 ? 100000 : row.scroll.y);
        // The position is read back because the scroll area may stop short of what was asked, as
        // it must for the request of 100000. The view point is checked against this real position.
        const SPoint pos = view.PageView().Scroll().PixelPos();
        const MousePoints points = view.ConvertPoint(row.client, true);
        EXPECT_EQ(points.view.x, row.client.x() + pos.x);
        EXPECT_EQ(points.view.y, row.client.y() + pos.y);
        EXPECT_EQ(points.pageOffset.x, 0);
        EXPECT_EQ(points.page.x, points.view.x);
        // After this call, made with true, the view is expected to hold the point as its press
        // position.
        EXPECT_EQ(view.m_ptDown.x, points.view.x);
        // The score numbers of a row hold only if the view really scrolled as far as the row says,
        // so a window too small for that stops the test here instead of failing on the score
        // point.
        if (row.scroll.x >= 0) {
            ASSERT_EQ(pos.x, row.scroll.x);
            ASSERT_EQ(pos.y, row.scroll.y);
        }
        EXPECT_EQ(points.score.x, row.score.x);
        EXPECT_EQ(points.score.y, row.score.y);
        EXPECT_EQ(points.pageSize.cx, 2550);
        EXPECT_EQ(points.pageSize.cy, 3300);
        // The edit y is the staff row's own measure of the page y and is
        // never clamped.
        const CStaffMetrics metrics =
            StaffMetricsOf(window.Score().GetContext(), 0, &view.PageView().Ratio());
        EXPECT_EQ(points.edit.x, points.score.x);
        EXPECT_EQ(points.edit.y, metrics.UnscaleY(points.page.y));
        // The point 40 pixels above an unscrolled page shows the difference between the two
        // results: its score y is clamped to 0 while its edit y stays negative.
        if (row.client.y() < 0 && pos.y == 0) {
            EXPECT_LT(points.edit.y, 0);
        }
    }
}

TEST(ViewMouse, PointConversionInAStripOfPagesIsRelativeToThePageUnderThePoint)
{
    // Each direction gets its own window of two pages, so the page and scroll position left by the
    // first do not reach the second.
    for (const int mode : {kTrueScrollVertical, kTrueScrollHorizontal}) {
        SCOPED_TRACE(mode);
        MouseWindow window(2);
        CEMFView& view = *window.view;
        view.PageView().SetTrueScroll(mode);
        CScore& score = window.Score();
        const int cursor = view.PageView().m_nCursor;
        // Converting a point also puts the view's cursor on the page under it. That is why the
        // page index is read after each conversion: 0 here, and 1 once the strip has moved on.
        const MousePoints first = view.ConvertPoint({300, 300}, false);
        EXPECT_EQ(score.GetPageIndex(cursor), 0);
        // The same place a band (page and gap, 3500 or 2750 units at 50 %)
        // further along is the same place of the second page.
        const int band = mode == kTrueScrollVertical ? (3300 + 200) / 2 : (2550 + 200) / 2;
        // In pixels the step is (3300 + 200) / 2 = 1750 downwards or (2550 + 200) / 2 = 1375 to
        // the right. It is added to the present position, so the test does not depend on where the
        // strip starts.
        const SPoint start = view.PageView().Scroll().PixelPos();
        const SPoint along = mode == kTrueScrollVertical ? SPoint{0, band} : SPoint{band, 0};
        view.PageView().Scroll().ScrollToPixel(start.x + along.x, start.y + along.y);
        const SPoint pos = view.PageView().Scroll().PixelPos();
        ASSERT_EQ(pos.x, start.x + along.x);
        ASSERT_EQ(pos.y, start.y + along.y);
        const MousePoints second = view.ConvertPoint({300, 300}, false);
        EXPECT_EQ(score.GetPageIndex(cursor), 1);
        // The client point is the same in both calls and the scroll moved by exactly one band, so
        // the score point must not change. Only the page offset may take up the difference, along
        // the axis of the strip.
        EXPECT_EQ(second.score.x, first.score.x);
        EXPECT_EQ(second.score.y, first.score.y);
        EXPECT_NE(mode == kTrueScrollVertical ? second.pageOffset.y : second.pageOffset.x,
                  mode == kTrueScrollVertical ? first.pageOffset.y : first.pageOffset.x);
        // Off, the offset is nothing and the point its own.
        view.PageView().SetTrueScroll(kTrueScrollOff);
        // The point goes in by pointer and can be changed by the call, so it is checked again
        // afterwards: with the strip off it must still be at 40.
        SPoint point{40, 50};
        const SPoint offset = view.GetPageOffsetAt(&point);
        EXPECT_EQ(offset.x, 0);
        EXPECT_EQ(offset.y, 0);
        EXPECT_EQ(point.x, 40);
    }
}

// ---- Keys ----------------------------------------------------------------------------

TEST(ViewKeys, TheKeyboardTablePostsItsCommands)
{
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int command; // 0: none
    };
    // Digits are tried plain, with Shift, with Ctrl and from the number pad, because the modifier
    // selects a different command for the same key. Zero in the last column means that the key
    // must post nothing at all.
    std::vector<Row> rows = {
        {"1", Qt::Key_1, {}, 16401},
        {"9", Qt::Key_9, {}, 16400},
        {"Shift+1", Qt::Key_1, Qt::ShiftModifier, 16423},
        {"Shift+6", Qt::Key_6, Qt::ShiftModifier, 16428},
        {"Shift+7", Qt::Key_7, Qt::ShiftModifier, 0},
        {"Shift+6 as the layout sends it", Qt::Key_AsciiCircum, Qt::ShiftModifier, 16428},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, 16420},
        {"Ctrl+3", Qt::Key_3, Qt::ControlModifier, 16416},
        {"Ctrl+4", Qt::Key_4, Qt::ControlModifier, 0},
        {"pad 3", Qt::Key_3, Qt::KeypadModifier, 16403},
        {"Shift with pad 2", Qt::Key_2, Qt::ShiftModifier | Qt::KeypadModifier, 16424},
        {"pad 0", Qt::Key_0, Qt::KeypadModifier, 0},
        {"0", Qt::Key_0, {}, 0},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 0},
    };
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The position in the list is the letter's distance from A, so there must be 26 entries. C,
    // for instance, is entry 2 and posts 32845, while M is entry 12 and posts nothing; holding M
    // is tested below as a marking key.
    const std::vector<int> letterCommands = {32850, 32895, 32845, 32848, 0,     32880, 32900,
                                             32936, 16456, 0,     0,     61472, 0,     0,
                                             32855, 16510, 0,     16425, 32837, 16499, 32853,
                                             32849, 0,     32878, 32901, 32879};
    const std::vector<std::string> names(letters.size());
    // Letter rows carry no name. The loop below makes one from the key code, which works because
    // Qt's codes for A to Z equal the ASCII capitals.
    for (std::size_t n = 0; n < letters.size(); ++n)
        rows.push_back({nullptr, static_cast<Qt::Key>(Qt::Key_A + static_cast<int>(n)), {},
                        letterCommands[n]});
    MouseWindow window;
    for (const Row& row : rows) {
        const std::string name =
            row.name != nullptr ? row.name : std::string(1, static_cast<char>(row.key));
        SCOPED_TRACE(name);
        // Commands pile up in the list, so it is emptied before each key; otherwise a row would
        // also see what the rows before it posted.
        window.posted.clear();
        QTest::keyClick(window.view.get(), row.key, row.modifiers);
        if (row.command == 0) {
            // The message after the check is built only when the check fails, and then the list
            // has a first element to show.
            EXPECT_TRUE(window.posted.empty()) << window.posted.front();
        } else {
            EXPECT_EQ(window.posted, std::vector<int>{row.command});
        }
    }
    // Shift+7 and Ctrl+4 are swallowed: no default processing either.
    CEMFView& view = *window.view;
    // These calls go to the key handler directly, because its return value cannot be seen through
    // QTest. False means the key is used up even though no command was posted.
    EXPECT_FALSE(view.OnKeyDown('7', Qt::ShiftModifier, false));
    EXPECT_FALSE(view.OnKeyDown('4', Qt::ControlModifier, false));
    // The same digit without Ctrl is the counterexample: the handler returns true, so false above
    // really comes from the modifier.
    EXPECT_TRUE(view.OnKeyDown('4', 0, false));
}

// Holding Shift is a temporary mode change. The press unchecks the tool and goes to Change with
// the shape keys flag, and the release has to bring back both Insert and the tool that was chosen
// before. The handlers are called directly with 0x10, the virtual key code of Shift.
TEST(ViewKeys, ShiftSwitchesToChangeUntilItIsReleased)
{
    MouseWindow window;
    CEditorState& editor = TheEditorState();
    editor.SelectTool(16403);
    ASSERT_EQ(editor.GetCurrentTool(), 16403);
    CEMFView& view = *window.view;
    view.OnKeyDown(0x10, Qt::ShiftModifier, false);
    EXPECT_EQ(editor.ModeWord() & kModeMask, kModeChange | kModeEditShapeKeys);
    // Zero means that no tool in this range is checked while Shift is down, so a click in that
    // time cannot enter a note with 16403.
    EXPECT_EQ(editor.Tools().FindCheckedInRange(16400, 16430), 0);
    view.OnKeyUp(0x10, 0);
    EXPECT_EQ(editor.ModeWord() & kModeMask, kModeInsert);
    EXPECT_EQ(editor.GetCurrentTool(), 16403);
}

TEST(ViewKeys, FunctionKeysShowTheirPalettes)
{
    // This host stands in for the real palettes and keeps one shown flag per palette number. The
    // view asks it for the state and tells it what to show, so the test reads the outcome straight
    // from the array.
    class Palettes : public IEditorHost
    {
    public:
        bool IsPaletteVisible(int palette) const override { return m_anShown[palette] != 0; }
        void ShowPalette(int palette, bool show) override { m_anShown[palette] = show ? 1 : 0; }
        int m_anShown[11]{};
    } palettes;
    CEditorState& editor = TheEditorState();
    editor.SetHost(&palettes);
    MouseWindow window;
    QTest::keyClick(window.view.get(), Qt::Key_F4);
    EXPECT_EQ(palettes.m_anShown[3], 1) << "F4: Clefs";
    QTest::keyClick(window.view.get(), Qt::Key_F4);
    // The key shows a palette and does not toggle it, so a second F4 must leave the flag at 1.
    EXPECT_EQ(palettes.m_anShown[3], 1) << "a shown palette stays";
    QTest::keyClick(window.view.get(), Qt::Key_F9);
    EXPECT_EQ(palettes.m_anShown[8], 1) << "F9: Tempo";
    // The editor state is shared by the whole program while the host is a local of this test, so
    // it has to be taken out before the test returns. Only non-fatal checks stand above, so this
    // line is reached even when one of them fails.
    editor.SetHost(nullptr);
}

// ---- Gestures -------------------------------------------------------------------------

// A marked record's flag bit.
bool marked(MouseWindow& window, int system, int stave, const char* tag)
{
    // Find and the object stream both work on the stave that cursor 0 stands on. The helper
    // therefore moves that cursor and leaves it there, which callers that go on to read cursor 0
    // must allow for.
    window.SelectStave(system, stave);
    const int at = window.Find(tag);
    if (at < 0)
        return false;
    // Find gives a byte offset into the stave's stream, and the record starts there. A tag that
    // the stave does not hold counts as not marked.
    const auto* record = reinterpret_cast<const VovObject*>(
        GetObjectStream(window.Score().GetContext(), 0) + at);
    return (record->m_bFlags & 1) != 0;
}

QPoint middleOf(MouseWindow& window, int system, int stave, const char* tag)
{
    // This moves cursor 0 to the stave, just as marked does. A missing tag is reported as a
    // failure, but the helper still returns a point, made from the zeroed box.
    window.SelectStave(system, stave);
    LRect box{};
    EXPECT_GE(window.Find(tag, &box), 0) << tag;
    return window.Client({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
}

TEST(ViewMouse, EdgeCases)
{
    struct Row {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so a row shares nothing
        // with the others except through the window it is given and the global editor state.
        void (*run)(MouseWindow&);
    };
    const Row rows[] = {
        {"Ctrl+Shift click picks no tool",
         [](MouseWindow& w) {
             TheEditorState().SetModeWord(kModeChange);
             // Tool 16456 is not the clef's tool, so it serves as a marker: the click here must
             // leave it selected, and the row after this one must replace it.
             TheEditorState().SelectTool(16456);
             w.Click(middleOf(w, 0, 0, "clef"), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
             EXPECT_EQ(TheEditorState().GetCurrentTool(), 16456);
         }},
        {"Ctrl click picks the clef's tool and goes to Insert",
         [](MouseWindow& w) {
             TheEditorState().SetModeWord(kModeDeleteGroup);
             TheEditorState().SelectTool(16456);
             // Picking up is not an edit. It changes the tool and leaves the delete mode for
             // Insert, but the clef stays and the document remains unmodified.
             w.Click(middleOf(w, 0, 0, "clef"), Qt::LeftButton, Qt::ControlModifier);
             EXPECT_NE(TheEditorState().GetCurrentTool(), 16456);
             EXPECT_EQ(TheEditorState().ModeWord() & kModeMask, kModeInsert);
             EXPECT_FALSE(w.drawing.doc.IsModified());
         }},
        {"Ctrl click on nothing in Change stays in Change",
         [](MouseWindow& w) {
             TheEditorState().SetModeWord(kModeChange);
             w.Click({700, 650}, Qt::LeftButton, Qt::ControlModifier);
             EXPECT_EQ(TheEditorState().ModeWord() & kModeMask, kModeChange);
         }},
        {"Zoom: left in, right out, right double click out",
         [](MouseWindow& w) {
             TheEditorState().SetModeWord(kModeZoom);
             const int start = w.view->PageView().ZoomIndex();
             w.Click({300, 300});
             EXPECT_EQ(w.view->PageView().ZoomIndex(), start + 1);
             w.Click({300, 300}, Qt::RightButton);
             EXPECT_EQ(w.view->PageView().ZoomIndex(), start);
             // QTest sends ordinary presses along with a double click, so more than one step out
             // may follow. The check therefore asks only for an index below the start.
             QTest::mouseDClick(w.view->viewport(), Qt::RightButton, {}, {300, 300});
             EXPECT_LT(w.view->PageView().ZoomIndex(), start);
         }},
        {"the image pane only moves the Zoom Window",
         [](MouseWindow& w) {
             w.view->SetImagePane(true);
             // With a tool selected, a click in an ordinary pane could enter something. In the
             // image pane it must neither modify the document nor cause an update of the views.
             TheEditorState().SelectTool(16456);
             w.Click({300, 300});
             EXPECT_FALSE(w.drawing.doc.IsModified());
             EXPECT_EQ(w.views.m_nUpdates, 0);
         }},
        {"a Select click marks what is under it, Ctrl adds",
         [](MouseWindow& w) {
             TheEditorState().SetModeWord(kModeSelect);
             const QPoint first = middleOf(w, 0, 0, "clef");
             const QPoint second = middleOf(w, 0, 1, "clef");
             w.Click(first);
             EXPECT_TRUE(marked(w, 0, 0, "clef"));
             // A plain click replaces the marks and does not add to them, so the first clef loses
             // its mark here. The Ctrl click that follows brings it back and keeps the second.
             w.Click(second);
             EXPECT_FALSE(marked(w, 0, 0, "clef"));
             EXPECT_TRUE(marked(w, 0, 1, "clef"));
             w.Click(first, Qt::LeftButton, Qt::ControlModifier);
             EXPECT_TRUE(marked(w, 0, 0, "clef"));
             EXPECT_TRUE(marked(w, 0, 1, "clef"));
             EXPECT_FALSE(w.drawing.doc.IsModified()) << "marks are no change";
         }},
        {"a Ctrl rectangle under 8 units keeps the marks, a wider one clears them",
         [](MouseWindow& w) {
             TheEditorState().SetModeWord(kModeSelect);
             w.Click(middleOf(w, 0, 0, "clef"));
             ASSERT_TRUE(marked(w, 0, 0, "clef"));
             // Far right on the page, below the last system: nothing there.
             w.Press({700, 650}, Qt::LeftButton, Qt::ControlModifier);
             // The window stands at 50 %, so 2 pixels are 4 units, below the limit of 8, and the
             // gesture counts as no rectangle. The next one spans 100 by 90 pixels, or 200 by 180
             // units; it catches nothing, and so the marks go.
             w.Move({702, 652}, Qt::ControlModifier);
             w.Release({702, 652}, Qt::ControlModifier);
             EXPECT_TRUE(marked(w, 0, 0, "clef"));
             w.Press({600, 600}, Qt::LeftButton, Qt::ControlModifier);
             w.Move({700, 690}, Qt::ControlModifier);
             w.Release({700, 690}, Qt::ControlModifier);
             EXPECT_FALSE(marked(w, 0, 0, "clef"));
         }},
        {"Escape with nothing marked does nothing, with marks clears them",
         [](MouseWindow& w) {
             w.SelectStave(0, 0);
             QTest::keyClick(w.view.get(), Qt::Key_Escape);
             EXPECT_EQ(w.views.m_nUpdates, 0);
             // The clef of the first stave marked: its system holds marks.
             TheEditorState().SetModeWord(kModeSelect);
             w.Click(middleOf(w, 0, 0, "clef"));
             // Cursor 0 is put back on the first stave before the marks are counted, so that the
             // count and Escape both look at the system that holds the marked clef.
             w.SelectStave(0, 0);
             ASSERT_NE(w.Score().MarkedCount(), 0);
             QTest::keyClick(w.view.get(), Qt::Key_Escape);
             EXPECT_EQ(w.Score().MarkedCount(), 0);
         }},
        {"a live selection dragged out to the left scrolls until 0",
         [](MouseWindow& w) {
             w.view->SetZoom(kZoom100);
             w.view->PageView().Scroll().ScrollToPixel(300, 0);
             TheEditorState().SetModeWord(kModeSelect);
             w.Press({400, 300});
             // The pointer is now 50 pixels left of the viewport. The move itself already scrolls
             // a little, and from then on the timer carries the scrolling on without further
             // moves.
             w.Move({-50, 300});
             EXPECT_LT(w.view->PageView().Scroll().PixelPos().x, 300);
             EXPECT_TRUE(w.view->AutoScrolling());
             // The timer's handler is called by hand, so the test does not wait for real time. The
             // limit of 100 turns a scroll that never stops into a failed check instead of an
             // endless loop.
             for (int tick = 0; tick < 100 && w.view->AutoScrolling(); ++tick)
                 w.view->OnAutoScrollTimer();
             EXPECT_EQ(w.view->PageView().Scroll().PixelPos().x, 0);
             EXPECT_FALSE(w.view->AutoScrolling());
             EXPECT_TRUE(w.view->m_bAutoScrollDone);
             w.Release({-50, 300});
         }},
        {"notes entered with a right beam alternate left and right",
         [](MouseWindow& w) {
             CEditorState& editor = TheEditorState();
             editor.SelectTool(16404);
             // The beam is checked in addition to the note tool 16404, so the order matters: the
             // note first, then the beam that goes with it.
             editor.SelectTool(tool_id::kRightBeam);
             ASSERT_TRUE(editor.Tools().IsChecked(tool_id::kRightBeam));
             w.Click(middleOf(w, 0, 0, "clef") + QPoint(200, 0));
             EXPECT_TRUE(w.drawing.doc.IsModified());
             // Each note entered swaps the beam for the next one. The first note takes the right
             // beam and leaves the left one checked; the second, 20 pixels further on, takes the
             // left and leaves the right.
             EXPECT_TRUE(editor.Tools().IsChecked(tool_id::kLeftBeam));
             w.Click(middleOf(w, 0, 0, "clef") + QPoint(220, 0));
             EXPECT_TRUE(editor.Tools().IsChecked(tool_id::kRightBeam));
             EXPECT_TRUE(w.drawing.doc.IsModified());
         }},
        {"a double click in Edit Shape leaves it",
         [](MouseWindow& w) {
             TheEditorState().SetModeWord(kModeEditShape);
             QTest::mouseDClick(w.view->viewport(), Qt::LeftButton, {}, {5, 5});
             // The view does not change the mode itself. It posts the command once, and the test
             // compares the whole list, so a second posting would fail too.
             EXPECT_EQ(w.posted, std::vector<int>{ID_EDIT_SHAPE});
         }},
        {"a right click in Properties shows the System popup and changes nothing else",
         [](MouseWindow& w) {
             TheEditorState().SetModeWord(kModeProperties);
             std::vector<std::string> items;
             std::string title;
             // The callback replaces the showing of the menu, which would otherwise wait for a
             // user. It notes the title and the items and returns the command as if it had been
             // picked; the view must then post exactly that one.
             w.view->Services().onPopup = [&](QMenu& menu, QPoint) {
                 title = menu.title().toStdString();
                 for (QAction* action : menu.actions())
                     items.push_back(action->text().toStdString());
                 return ID_SYSTEM_INSERT_BELOW;
             };
             w.Click(middleOf(w, 0, 0, "clef"), Qt::RightButton);
             EXPECT_EQ(title, "System");
             EXPECT_EQ(items, (std::vector<std::string>{"Insert &Above", "Insert &Below", "&Remove"}));
             EXPECT_EQ(w.posted, std::vector<int>{ID_SYSTEM_INSERT_BELOW});
             EXPECT_FALSE(marked(w, 0, 0, "clef"));
             EXPECT_FALSE(w.drawing.doc.IsModified());
         }},
        {"M held: a span tool's clicks mark notes; released, the marking ends",
         [](MouseWindow& w) {
             RecordingSeams seams;
             TheEditorState().SelectTool(16504);
             // Press and release are sent separately, because the marking lasts only while the key
             // is down. The same click is made in both states, and the count must rise from 0 to 1
             // and then stay.
             QTest::keyPress(w.view.get(), Qt::Key_M);
             EXPECT_TRUE(w.view->IsMarkingKeyDown());
             w.Click({300, 300});
             EXPECT_EQ(seams.m_nSpanMarks, 1);
             QTest::keyRelease(w.view.get(), Qt::Key_M);
             EXPECT_FALSE(w.view->IsMarkingKeyDown());
             w.Click({300, 300});
             EXPECT_EQ(seams.m_nSpanMarks, 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new window for each row keeps marks, zoom and edits from reaching the next. A fatal
        // check inside a row leaves only that row's function, so the remaining rows still run.
        MouseWindow window;
        row.run(window);
    }
}

TEST(ViewMouse, HoverMakesTheStaffUnderThePointerActiveAndAimsMidiThruThere)
{
    MouseWindow window;
    std::vector<std::pair<int, int>> targets;
    window.view->Services().onMidiThruTarget = [&](int port, int channel) { targets.emplace_back(port, channel); };
    const QPoint second = middleOf(window, 1, 1, "clef");
    const QPoint first = middleOf(window, 0, 0, "clef");
    // The lookups above moved cursor 0. It starts from the first stave here, so the indices of 1
    // and 1 after the move can only come from the hover.
    window.SelectStave(0, 0);
    window.Move(second);
    CScore& score = window.Score();
    EXPECT_EQ(score.GetSystemIndex(0), 1);
    EXPECT_EQ(score.GetStaveIndex(0), 1);
    ASSERT_EQ(targets.size(), 1u);
    window.Move(second + QPoint(3, 0));
    EXPECT_EQ(targets.size(), 1u) << "the same staff again: nothing new";
    window.Move(first);
    EXPECT_EQ(score.GetSystemIndex(0), 0);
    EXPECT_EQ(score.GetStaveIndex(0), 0);
    // A target is sent when the staff changes and not for every move: three moves give two
    // targets, since the second one stayed on the same staff.
    EXPECT_EQ(targets.size(), 2u);
    EXPECT_FALSE(window.drawing.doc.IsModified());
}

TEST(ViewMouse, MovingTheMouseWhileTypingATextLeavesTheDocumentUnmodified)
{
    MouseWindow window;
    CEditorState& editor = TheEditorState();
    editor.SelectTool(kTextToolId);
    ASSERT_EQ(editor.GetCurrentTool(), kTextToolId);
    window.SelectStave(0, 0);
    const QPoint at = middleOf(window, 0, 0, "clef") + QPoint(150, -40);
    window.Click(at);
    CScore& score = window.Score();
    ASSERT_TRUE(score.Interaction().TextEditor().IsEditing()) << "the text tool opened a text";
    // The click that opened the text may itself have set the flag. Clearing it and noting the
    // update count here makes the checks below speak of the moves alone.
    window.drawing.doc.SetModifiedFlag(false);
    const int updates = window.views.m_nUpdates;
    for (int step = 0; step < 10; ++step)
        window.Move(at + QPoint(step * 7, step * 3));
    EXPECT_FALSE(window.drawing.doc.IsModified());
    EXPECT_EQ(window.views.m_nUpdates, updates) << "no repaint of the whole view";
    EXPECT_TRUE(score.Interaction().TextEditor().IsEditing()) << "the typing goes on";
    QTest::keyClicks(window.view.get(), "Allegro");
    EXPECT_EQ(score.Interaction().TextEditor().m_Text.GetText().find("Allegro") != std::string::npos, true);
    // Return ends the typing, and the text must then be in the stave's own stream. Cursor 0 is set
    // again first, because Find searches the stave it stands on.
    QTest::keyClick(window.view.get(), Qt::Key_Return);
    EXPECT_FALSE(score.Interaction().TextEditor().IsEditing());
    window.SelectStave(0, 0);
    const int text = window.Find("text");
    ASSERT_GE(text, 0);
}

// Ending the typing of a text that the text tool made in Insert mode goes
// back to Insert; a text opened in Change mode leaves the mode as it is.
TEST(ViewKeys, EndingATextMadeInInsertModeGoesBackToInsert)
{
    // The last column is the mode expected after the typing ends. It depends on how the text was
    // opened and not on the key that ended it.
    struct Row {
        const char* name;
        Qt::Key key;
        bool openInChange;
        std::uint32_t after;
    };
    const Row rows[] = {
        {"made in Insert, Enter", Qt::Key_Return, false, kModeInsert},
        {"made in Insert, Escape", Qt::Key_Escape, false, kModeInsert},
        {"opened in Change, Enter", Qt::Key_Return, true, kModeChange},
        {"opened in Change, Escape", Qt::Key_Escape, true, kModeChange},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MouseWindow window;
        CEditorState& editor = TheEditorState();
        CScore& score = window.Score();
        editor.SelectTool(kTextToolId);
        const QPoint at = middleOf(window, 0, 0, "clef") + QPoint(150, -40);
        window.Click(at);
        ASSERT_TRUE(score.Interaction().TextEditor().IsEditing());
        // For these rows the text has to exist first. It is typed and ended in Insert, and then a
        // click 2 pixels away in Change mode opens that same text again.
        if (row.openInChange) {
            QTest::keyClicks(window.view.get(), "Tempo");
            QTest::keyClick(window.view.get(), Qt::Key_Return);
            ASSERT_EQ(editor.ModeWord() & kModeMask, kModeInsert);
            editor.SetModeWord(kModeChange);
            window.Click(at + QPoint(2, 2));
            ASSERT_TRUE(score.Interaction().TextEditor().IsEditing()) << "the text under the click opened";
        }
        // This holds for both kinds of row. A text made in Insert switches to Change while it is
        // open, so the mode at this moment does not tell which one to return to.
        EXPECT_EQ(editor.ModeWord() & kModeMask, kModeChange) << "typing happens in Change";
        QTest::keyClicks(window.view.get(), "Allegro");
        EXPECT_EQ(editor.ModeWord() & kModeMask, kModeChange);
        QTest::keyClick(window.view.get(), row.key);
        EXPECT_FALSE(score.Interaction().TextEditor().IsEditing());
        EXPECT_EQ(editor.ModeWord() & kModeMask, row.after);
        // Nothing may stay behind from the ended text, or the end of a later one could be treated
        // as if it had been made in Insert too.
        EXPECT_EQ(score.Interaction().TextEntryMode(), 0u) << "the flags are spent";
    }
}

// Before a tracking drag begins or the articulation tool changes a note,
// the view pauses the playback (which marks it paused by the edit); other
// presses leave it playing.
TEST(ViewMouse, ADragOrAnArticulationPausesThePlaybackFirst)
{
    // The drag of one kind begins at every press.
    class Drags : public IViewDrags
    {
    public:
        explicit Drags(int drag) : m_nDrag(drag) {}
        // The number given to the constructor decides which single kind of drag begins. The other
        // kinds are refused, so a press passes on to whatever the view tries next.
        int BeginDrag(ViewDrag kind, CScore&, SPoint, SPoint, int) override
        {
            return static_cast<int>(kind) == m_nDrag ? 1 : 0;
        }

    private:
        int m_nDrag;
    };
    class Seams : public IViewEditSeams
    {
    public:
        Seams(int drag, bool articulation)
            : m_nDrag(drag), m_bArticulation(articulation), m_pPrevious(SetViewEditSeams(this))
        {
        }
        ~Seams() override { SetViewEditSeams(m_pPrevious); }
        // The view receives a new record object that it owns, and the object carries the row's
        // choice with it. It needs nothing from the seams afterwards.
        std::unique_ptr<IViewDrags> MakeViewDrags() const override
        {
            return std::make_unique<Drags>(m_nDrag);
        }
        // Returning 1 reports that a note was changed, although the score is untouched. That is
        // enough for the view to pause the playback and to set the document's modified flag.
        int ApplyArticulation(CScore&, SPoint) override { return m_bArticulation ? 1 : 0; }

    private:
        int m_nDrag;
        bool m_bArticulation;
        IViewEditSeams* m_pPrevious;
    };
    constexpr int kNone = -1;
    struct Row {
        const char* name;
        int drag;
        bool articulation;
        // The number is exact, so a press that paused twice would fail as well. The lyric-line
        // drag begins like the others and yet expects 0.
        int pauses;
    };
    const Row rows[] = {
        {"the Change-mode drag", static_cast<int>(ViewDrag::Change), false, 1},
        {"the chord-diagram drag", static_cast<int>(ViewDrag::ChordDiagram), false, 1},
        {"the text drag", static_cast<int>(ViewDrag::Text), false, 1},
        {"the articulation tool", kNone, true, 1},
        {"the lyric-line drag", static_cast<int>(ViewDrag::LyricLine), false, 0},
        {"a click that changes nothing", kNone, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The view makes its drag records with itself.
        const Seams seams(row.drag, row.articulation);
        // The window must be made after the seams, because its view asks them for the drag
        // records. Being declared later, it is also destroyed first, while the seams are still
        // installed.
        MouseWindow window;
        int pauses = 0;
        window.view->Services().onEditPausesPlayback = [&pauses] { ++pauses; };
        window.Click({300, 300});
        EXPECT_EQ(pauses, row.pauses);
        EXPECT_EQ(window.drawing.doc.IsModified(), row.articulation);
    }
}

// One undo step gives the first stave of the first system its bytes
// `before` back, and no step is left.
void expectOneUndoStepBack(MouseWindow& window, const std::vector<std::uint8_t>& before)
{
    ScoreHeader* header = window.Score().GetHeader();
    // A fatal check here leaves this helper only; the calling test goes on. The journal must have
    // been empty before the gesture, since the last check asks for no step to be left.
    ASSERT_NE(CanUndo(header), 0);
    ASSERT_NE(Undo(header, nullptr), 0);
    window.SelectStave(0, 0);
    EXPECT_EQ(window.StaveBytes(), before);
    EXPECT_EQ(CanUndo(header), 0) << "one journal entry";
}

TEST(ViewMouse, AClefDraggedInEditShapeIsOneUndoableEdit)
{
    MouseWindow window;
    CScore& score = window.Score();
    window.SelectStave(0, 0);
    LRect clef{};
    const int offset = window.Find("clef", &clef);
    ASSERT_GE(offset, 0);
    // The whole stave is kept as bytes, so the comparison after the undo notices any difference
    // and not only the position of the clef.
    const std::vector<std::uint8_t> before = window.StaveBytes();
    TheEditorState().SetModeWord(kModeEditShape);
    // The mode alone is not enough for the press to take hold of the clef; the shape state is
    // armed by hand here and switched off again at the end of the test.
    score.Interaction().Shape().m_nState = kShapeArmed;
    const QPoint grab = window.Client({(clef.left + clef.right) / 2, (clef.top + clef.bottom) / 2});
    window.Press(grab);
    ASSERT_NE(score.Interaction().Shape().m_nHeldObject, -1) << "the clef is held";
    // Two moves are made before the release so that the undo check means something: an entry
    // written for each move would leave a step behind.
    window.Move(grab + QPoint(10, 0));
    window.Move(grab + QPoint(25, 0));
    window.Release(grab + QPoint(25, 0));
    EXPECT_EQ(score.Interaction().Shape().m_nHeldObject, -1);
    EXPECT_TRUE(window.drawing.doc.IsModified());
    window.SelectStave(0, 0);
    EXPECT_NE(window.StaveBytes(), before) << "the clef moved";
    expectOneUndoStepBack(window, before);
    // A release that holds nothing changes nothing.
    window.drawing.doc.SetModifiedFlag(false);
    window.Press({5, 5});
    window.Release({5, 5});
    EXPECT_FALSE(window.drawing.doc.IsModified());
    score.Interaction().Shape().m_nState = kShapeOff;
}


// In Edit Shape a press on a system holding marked chords drags them all:
// the moves carry every one, the release settles each, and the whole drag
// is one undoable edit of the system.
TEST(ViewMouse, MarkedChordsDraggedInEditShapeAreOneUndoableEdit)
{
    MouseWindow window;
    CScore& score = window.Score();
    window.SelectStave(0, 0);
    // The writer works on the stave under cursor 0, so the stave is selected before the writer is
    // made. The second writer below follows the same order for the lower stave.
    StaveWriter writer(score.GetContext(), 0);
    const int first = writer.Chord(700, {StemPlan{}});
    const int second = writer.Chord(900, {StemPlan{}});
    // Byte 5 of a record holds its flags. Only the chord at 700 is marked in this stave; the one
    // at 900 stays unmarked to show that the drag leaves it alone.
    writer.At(first)[5] |= kObjSelected;
    window.SelectStave(0, 1);
    StaveWriter lower(score.GetContext(), 0);
    const int below = lower.Chord(800, {StemPlan{}});
    lower.At(below)[5] |= kObjSelected;
    // Laid out as the program lays chords out when they are entered.
    EXPECT_GE(score.LayoutNoteColumn(below, 4, 0, 0), 0);
    window.SelectStave(0, 0);
    for (const int chord : {first, second})
        EXPECT_GE(score.LayoutNoteColumn(chord, 4, 0, 0), 0);
    // The marks were written straight into the records and not set by a click, so the system's own
    // flag has to be set by hand as well. The press looks for a system that holds marks.
    GetScoreCursor(score.GetContext(), 0)->m_pSystem->m_abKept[0] |= kHoldsSelection;
    // The baseline comes after all the preparation. Otherwise the written chords would belong to
    // the undoable change, and one undo would not lead back to the positions noted below.
    InitUndoBaseline(score.GetHeader());
    const auto chordLefts = [&window] {
        std::vector<int> lefts;
        for (const int stave : {0, 1}) {
            window.SelectStave(0, stave);
            const std::uint8_t* stream = GetObjectStream(window.Score().GetContext(), 0);
            const int used = window.Score().GetStaveHeader(0)->m_nUsed;
            // Byte 4 of a record is its length, and adding it leads to the next record. A length
            // under 8 ends the walk, which also keeps a zero from looping forever, and the first
            // test keeps the reads inside the used bytes.
            for (int at = 0; at + 8 <= used && stream[at + 4] >= 8; at += stream[at + 4])
                if (std::memcmp(stream + at, "vrte", 4) == 0)
                    lefts.push_back(reinterpret_cast<const VovObject*>(stream + at)->m_rcBox.left);
        }
        window.SelectStave(0, 0);
        return lefts;
    };
    // The upper stave is read first, so the order is the marked chord at 0, the unmarked one at 1
    // and the marked one of the lower stave at 2.
    const std::vector<int> before = chordLefts();
    ASSERT_EQ(before.size(), 3u);

    TheEditorState().SetModeWord(kModeEditShape);
    score.Interaction().Shape().m_nState = kShapeArmed;
    const SPoint origin = score.GetStaveOrigin(0);
    // The boxes read from the records are relative to the stave, so its origin is added here. The
    // box that Find returns for the clef in the test above needs no such step.
    const QPoint grab = window.Client({origin.x + before[0] + 5, origin.y + 20});
    window.Press(grab);
    ASSERT_TRUE(score.Interaction().DragTracker().HoldsItems()) << "the marked chords are held";
    window.Move(grab + QPoint(10, 0));
    window.Move(grab + QPoint(20, 0));
    window.Release(grab + QPoint(20, 0));
    EXPECT_FALSE(score.Interaction().DragTracker().HoldsItems());
    EXPECT_TRUE(window.drawing.doc.IsModified());
    const std::vector<int> after = chordLefts();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_GT(after[0], before[0]) << "the first marked chord moved right";
    EXPECT_EQ(after[1], before[1]) << "the unmarked chord stayed";
    // The distance itself is not fixed, only that both marked chords moved equally far. This ties
    // the two staves together as one drag.
    EXPECT_EQ(after[2] - before[2], after[0] - before[0]) << "the marked chord below moved as far";

    ASSERT_NE(Undo(score.GetHeader(), nullptr), 0);
    EXPECT_EQ(chordLefts(), before);
    EXPECT_EQ(CanUndo(score.GetHeader()), 0) << "one journal entry";
    score.Interaction().Shape().m_nState = kShapeOff;
}


// The interaction under way belongs to the view that edits the score. A
// second view of the score shares it; the editing view closed in the middle
// of a gesture (a text typed in place, a clef held in Edit Shape) ends the
// gesture's edit once, as one undo step, and leaves the score answering an
// idle interaction until another view takes over its editing.
TEST(ViewMouse, AViewClosedMidGestureEndsItsEditOnceAndTheScoreKeepsNoneOfIt)
{
    struct Row {
        const char* name;
        bool shape;
    };
    const Row rows[] = {
        {"a text typed in place", false},
        {"a clef held in Edit Shape", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MouseWindow window;
        CScore& score = window.Score();
        // The addresses are compared, not the contents: the score must answer with the very object
        // of its editing view. The same comparison is made again for the view created at the end.
        ASSERT_EQ(&score.Interaction(), &window.view->Interaction()) << "the view edits the score";
        auto second = std::make_unique<CEMFView>(window.drawing.doc, &window.modes);
        EXPECT_EQ(&second->Interaction(), &window.view->Interaction()) << "a second view shares it";
        window.SelectStave(0, 0);
        const std::vector<std::uint8_t> before = window.StaveBytes();
        LRect clef{};
        ASSERT_GE(window.Find("clef", &clef), 0);
        if (row.shape) {
            TheEditorState().SetModeWord(kModeEditShape);
            score.Interaction().Shape().m_nState = kShapeArmed;
            const QPoint grab = window.Client({(clef.left + clef.right) / 2, (clef.top + clef.bottom) / 2});
            window.Press(grab);
            ASSERT_NE(score.Interaction().Shape().m_nHeldObject, -1) << "the clef is held";
            window.Move(grab + QPoint(25, 0));
        } else {
            TheEditorState().SelectTool(kTextToolId);
            window.Click(middleOf(window, 0, 0, "clef") + QPoint(150, -40));
            ASSERT_TRUE(score.Interaction().TextEditor().IsEditing()) << "the text tool opened a text";
            QTest::keyClicks(window.view.get(), "Allegro");
        }
        // Both kinds of gesture must count as pending, whether typed or held. Without this the
        // checks after the closing could pass with nothing having been under way.
        ASSERT_TRUE(score.HasPendingEdit());
        // Closing the view that does not edit leaves the gesture going.
        second.reset();
        // The second view shares the interaction without editing through it, so its end must not
        // finish the gesture of the first.
        ASSERT_TRUE(score.HasPendingEdit());

        // The document's views and the fixture's pointer are cleared before the view is destroyed,
        // so neither is left holding on to it while the rest of the test uses the document.
        window.drawing.doc.SetViews(nullptr);
        window.pView = nullptr;
        window.view.reset();
        EXPECT_FALSE(score.HasPendingEdit()) << "the gesture ended with its view";
        // The reference is fetched again after the view is gone, because the earlier interaction
        // belonged to it. What the score answers now has no view, no open text and no held object.
        const CScoreInteraction& idle = score.Interaction();
        EXPECT_FALSE(idle.TextEditor().IsEditing());
        EXPECT_EQ(idle.Shape().m_nHeldObject, -1);
        EXPECT_EQ(idle.View(), nullptr);
        window.SelectStave(0, 0);
        // Closing the view completes the edit and does not throw it away, so the stave differs
        // from before. The helper then shows that one undo step takes all of it back.
        EXPECT_NE(window.StaveBytes(), before) << "what the gesture did stays";
        expectOneUndoStepBack(window, before);

        // A view made afterwards takes the score's editing over with an
        // interaction of its own.
        TheEditorState().SetModeWord(kModeInsert);
        // The mode and the checked tool are global and outlive the closed view, so they are reset
        // by hand. The new view then starts without the text tool or Edit Shape of this row.
        TheEditorState().ClearToolChecks(true);
        // The new view goes into the fixture's own pointer, so it is destroyed with the window at
        // the end of the row.
        window.view = std::make_unique<CEMFView>(window.drawing.doc, &window.modes);
        EXPECT_EQ(&score.Interaction(), &window.view->Interaction());
        EXPECT_FALSE(score.HasPendingEdit());
    }
}

} // namespace
