// The score view's window: the page it paints is the page the score object
// draws at the view's zoom, its scroll bars count the model's units and
// step by exact pixels, and its buttons page through the score and switch
// true scrolling.

#include "window_fixture.h"

#include "view/zoom_table.h"

#include <QScrollBar>
#include <QToolButton>
#include <QMouseEvent>
#include <QCoreApplication>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace
{

using view_test::kZoom50;
using view_test::WindowFixture;

TEST(EMFView, PaintsThePageAtItsZoomAndReportsTheFirstPaintOnce)
{
    WindowFixture window;
    // Renders the score on its own first, giving a reference image that did not pass through the
    // view.
    ASSERT_EQ(window.drawing.Draw(), 1);
    // Both images must be in the same pixel format, or the alpha bits could make equal colours
    // compare as different.
    const QImage page = window.drawing.image.convertToFormat(QImage::Format_RGB32);
    const QImage screen = window.Screen();
    EXPECT_EQ(window.firstPaints, 1);
    // The window and the page may differ in size, so only the area they share is compared.
    const int width = std::min(screen.width(), page.width());
    const int height = std::min(screen.height(), page.height());
    // Guards against a tiny overlap, with which the loops would compare next to nothing and still
    // pass.
    ASSERT_GT(width, 100);
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3)
            ASSERT_EQ(screen.pixel(x, y), page.pixel(x, y)) << x << "," << y;
    // A second paint must leave the count at one.
    window.Screen();
    EXPECT_EQ(window.firstPaints, 1);
}

TEST(EMFView, ScrollBarsCountUnitsAndStepByPixels)
{
    WindowFixture window;
    CEMFView& view = *window.view;
    // A reference to the live axis, not a copy, so the reads after each scroll action see the new
    // position.
    const ScrollAxis& y = view.PageView().Scroll().Y();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), y.Limit());
    EXPECT_GT(y.Limit(), 0);
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One step moves by m_nLine pixels exactly, while the bar's value is the unit position m_nPos.
    // The two are checked apart because the bar does not count pixels.
    EXPECT_EQ(view.PageView().Scroll().PixelPos().y, y.m_nLine);
    EXPECT_EQ(view.verticalScrollBar()->value(), y.m_nPos);
    // The last unit must land on the last pixel position, the scaled height less the viewport
    // height, with no remainder from converting units to pixels.
    view.verticalScrollBar()->setValue(y.Limit());
    EXPECT_EQ(view.PageView().Scroll().PixelPos().y,
              view.PageView().Scroll().ScaledSize().cy - view.viewport()->height());
    // What the screen shows is the page from that pixel on.
    ASSERT_EQ(window.drawing.Draw(), 1);
    const QImage page = window.drawing.image.convertToFormat(QImage::Format_RGB32);
    const QImage screen = window.Screen();
    const int top = view.PageView().Scroll().PixelPos().y;
    // Screen row r shows page row r + top, so at the bottom of the range the last screen row falls
    // on the last page row. One column is enough, as only the vertical shift is in question.
    for (int row = 0; row < screen.height(); row += 5)
        ASSERT_EQ(screen.pixel(200, row), page.pixel(200, row + top)) << row;
}

TEST(EMFView, ButtonsPageThroughTheScoreAndSwitchTrueScrolling)
{
    // With two pages, one step forward reaches the end, so both the enabled and the disabled state
    // of the paging buttons can be seen.
    WindowFixture window(2);
    CEMFView& view = *window.view;
    EXPECT_FALSE(view.Button(ID_PREVIOUS_PAGE)->isEnabled());
    EXPECT_TRUE(view.Button(ID_NEXT_PAGE)->isEnabled());
    view.Button(ID_NEXT_PAGE)->click();
    EXPECT_EQ(window.drawing.Score().GetPageIndex(0), 1);
    EXPECT_FALSE(view.Button(ID_NEXT_PAGE)->isEnabled());
    view.Button(ID_PREVIOUS_PAGE)->click();
    EXPECT_EQ(window.drawing.Score().GetPageIndex(0), 0);

    EXPECT_FALSE(view.Button(ID_TRUE_SCROLL_VERTICAL)->isVisible());
    // The switch enters true scrolling in the vertical direction. The direction buttons appear
    // with it and the paging buttons go, since the strip holds the pages one after another.
    view.Button(ID_TRUE_SCROLL)->click();
    EXPECT_EQ(view.PageView().m_nTrueScroll, kTrueScrollVertical);
    EXPECT_TRUE(view.Button(ID_TRUE_SCROLL_VERTICAL)->isChecked());
    // Qt reports a widget as visible only while its ancestors are shown too, so this check needs
    // the fixture's window to be on show.
    EXPECT_TRUE(view.Button(ID_TRUE_SCROLL_HORIZONTAL)->isVisible());
    EXPECT_FALSE(view.Button(ID_NEXT_PAGE)->isVisible());
    view.Button(ID_TRUE_SCROLL_HORIZONTAL)->click();
    EXPECT_EQ(view.PageView().m_nTrueScroll, kTrueScrollHorizontal);
    view.Button(ID_TRUE_SCROLL)->click();
    EXPECT_EQ(view.PageView().m_nTrueScroll, kTrueScrollOff) << "from horizontal the switch turns it off";
    EXPECT_TRUE(view.Button(ID_NEXT_PAGE)->isVisible());
}

TEST(EMFView, HintsDriveTheRepaint)
{
    WindowFixture window;
    CEMFView& view = *window.view;
    // Paints once before the first hint, so a redraw still pending from the window's creation is
    // not mistaken for the hint's effect.
    window.Screen();
    ViewHintRecord record;
    record.m_rcArea = {100, 100, 400, 300};
    view.OnUpdate(kHintInvalidateArea, &record);
    // The hint only raises the flag; the next paint does the redraw and clears it.
    EXPECT_NE(view.PageView().m_nViewFlags & kViewFlagRedrawSurface, 0);
    window.Screen();
    EXPECT_EQ(view.PageView().m_nViewFlags & kViewFlagRedrawSurface, 0);

    view.OnUpdate(kHintTempoOnly);
    // The tempo bit lives in the mode word outside the view, which the window owns, and it too
    // lasts until the next paint.
    EXPECT_NE(window.modes & kModeTempoOnly, 0u);
    window.Screen();
    EXPECT_EQ(window.modes & kModeTempoOnly, 0u);

    // The image pane ignores both.
    view.SetImagePane(true);
    // Both flags were seen clear after the last paint, so finding them clear now shows that the
    // image pane did not raise them.
    view.OnUpdate(kHintInvalidateArea, &record);
    view.OnUpdate(kHintTempoOnly);
    EXPECT_EQ(view.PageView().m_nViewFlags & kViewFlagRedrawSurface, 0);
    EXPECT_EQ(window.modes & kModeTempoOnly, 0u);
}

TEST(EMFView, ZoomCommandsAreClampedAndReturnToTheCorner)
{
    WindowFixture window;
    CEMFView& view = *window.view;
    view.verticalScrollBar()->setValue(200);
    // The zoom index is the command's offset from kZoomCommandFirst, and choosing one this way
    // sends the scroll position back to the corner.
    view.OnZoomCommand(kZoomCommandFirst + 9);
    EXPECT_EQ(view.PageView().ZoomIndex(), 9);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    // Offset 12 is past the end of the table and is held to the last index, 11.
    view.OnZoomCommand(kZoomCommandFirst + 12);
    EXPECT_EQ(view.PageView().ZoomIndex(), 11);
    const QPoint point(450, 350);
    // Moves well away from the corner at the largest zoom, so that centring the point is not cut
    // off by the edge of the scroll range. The position is read back, as the scroll may have
    // clamped it.
    view.PageView().Scroll().ScrollToPixel(4000, 6000);
    const SPoint before = view.PageView().Scroll().PixelPos();
    view.SetZoom(10, &point);
    const SPoint after = view.PageView().Scroll().PixelPos();
    // Going from index 11 to 10 halves the scale, and the page pixel under the given point comes
    // to the middle of the viewport. From x 4000 the point lies on pixel 4450, which becomes 2225
    // and equals the new position plus half the viewport width. The tolerance of 1 takes up
    // rounding.
    EXPECT_NEAR(after.x + view.viewport()->width() / 2, (before.x + 450) / 2, 1);
    EXPECT_NEAR(after.y + view.viewport()->height() / 2, (before.y + 350) / 2, 1);
}

} // namespace

namespace
{

// A Go To dialog answered by script: each answer once, in order.
class CScriptedGoTo final : public IGoToDialog
{
public:
    // Used from the front, one for each call; an empty optional stands for Cancel.
    std::vector<std::optional<GoToChoice>> m_aAnswers;
    std::vector<GoToRequest> m_aAsked;
    std::optional<GoToChoice> Ask(const GoToRequest& request) override
    {
        // Keeps a copy of the request, so the tests can check afterwards what the dialog was
        // offered at that moment.
        m_aAsked.push_back(request);
        // A call beyond the script counts as Cancel, and this also keeps front() from being used
        // on an empty vector.
        if (m_aAnswers.empty())
            return std::nullopt;
        std::optional<GoToChoice> answer = m_aAnswers.front();
        m_aAnswers.erase(m_aAnswers.begin());
        return answer;
    }
};

TEST(EMFView, StatusPanesFollowThePageTheSizeAndTheZoom)
{
    WindowFixture window(3);
    CEMFView& view = *window.view;
    std::map<int, QString> panes;
    // Keeps the latest text of each pane. Reading a pane that was never set yields an empty
    // string, so a check for empty text means something only after the pane has held some.
    view.Services().onStatusPane = [&panes](int pane, const QString& text) { panes[pane] = text; };
    CEMFView* activated = nullptr;
    view.Services().onActivate = [&activated](CEMFView& window) { activated = &window; };
    // Activation reports the view and also fills the page, size and zoom panes, without any page
    // or zoom change before it.
    view.OnActivateView();
    EXPECT_EQ(activated, &view);
    EXPECT_EQ(panes[kPanePage], QStringLiteral("Page 1 / 3"));
    EXPECT_EQ(panes[kPaneSize], QStringLiteral("2550\u00D73300"));
    EXPECT_EQ(panes[kPaneZoom], QStringLiteral("50%"));
    view.OnNextPage();
    EXPECT_EQ(panes[kPanePage], QStringLiteral("Page 2 / 3"));
    view.OnZoomCommand(kZoomCommandFirst + 10);
    EXPECT_EQ(panes[kPaneZoom], QStringLiteral("200%"));
    // The position keeps its sign, unlike the size pane below.
    view.SetPositionPane(12, -40);
    EXPECT_EQ(panes[kPanePosition], QStringLiteral("12,-40"));
    view.SetSizePane(-30, 20);
    EXPECT_EQ(panes[kPaneSize], QStringLiteral("30\u00D720")) << "absolute values";
    view.ClearPositionPane();
    EXPECT_TRUE(panes[kPanePosition].isEmpty());
}

TEST(EMFView, GoToShowsTheChosenPageScorePartOrMeasure)
{
    WindowFixture window(3);
    CEMFView& view = *window.view;
    CScriptedGoTo dialog;
    view.Services().pGoToDialog = &dialog;
    view.verticalScrollBar()->setValue(100);
    struct Row {
        const char* name;
        std::optional<GoToChoice> answer;
        int page;
    };
    // The rows share one window and build on each other: page is where cursor 0 stands after the
    // row. Choices count from 1 and indexes from 0, so page 3 gives index 2, and the refused
    // answers in the middle must leave it there.
    const Row rows[] = {
        {"page three", GoToChoice{kGoToPage, 3, false}, 2},
        {"cancel changes nothing", std::nullopt, 2},
        {"a page the score has not", GoToChoice{kGoToPage, 9, false}, 2},
        {"page zero", GoToChoice{kGoToPage, 0, false}, 2},
        {"a score part the score has not", GoToChoice{kGoToScorePart, 2, false}, 2},
        {"score part one, its first page", GoToChoice{kGoToScorePart, 1, false}, 0},
    };
    for (const Row& row : rows) {
        dialog.m_aAnswers = {row.answer};
        view.OnGoTo();
        EXPECT_EQ(window.drawing.Score().GetPageIndex(0), row.page) << row.name;
        EXPECT_EQ(view.PageView().Scroll().PixelPos().y, row.page == 2 ? 0 : 0) << row.name;
    }
    // The dialog is asked once for each row, and a refused answer does not bring it up again.
    ASSERT_EQ(dialog.m_aAsked.size(), std::size(rows));
    // A request describes the view before its answer is applied: the first offers page 1, and the
    // second page 3, where the first answer led.
    EXPECT_EQ(dialog.m_aAsked[0].m_nPage, 1);
    EXPECT_EQ(dialog.m_aAsked[0].m_nPageCount, 3);
    EXPECT_EQ(dialog.m_aAsked[1].m_nPage, 3);
    EXPECT_EQ(dialog.m_aAsked[1].m_nScorePartCount, 1);
    // Three systems without barlines on the first page, none on the others:
    // a measure a system.
    EXPECT_EQ(dialog.m_aAsked[0].m_nFirstMeasure, 1);
    EXPECT_EQ(dialog.m_aAsked[0].m_nLastMeasure, 3);
    EXPECT_EQ(dialog.m_aAsked[1].m_nMeasure, 1) << "a page without systems offers the first";

    // Three answers for the three calls below. Measure 2 is the second system, index 1, since each
    // system counts as one measure; measure 4 is past the last, 3.
    dialog.m_aAnswers = {GoToChoice{kGoToMeasure, 2, false}, GoToChoice{kGoToMeasure, 4, false},
                         std::nullopt};
    view.OnGoTo();
    EXPECT_EQ(window.drawing.Score().GetPageIndex(0), 0);
    EXPECT_EQ(window.drawing.Score().GetSystemIndex(0), 1);
    const int shownY = view.PageView().Scroll().PixelPos().y;
    EXPECT_GT(shownY, 0) << "the second system is scrolled to";
    view.OnGoTo();
    EXPECT_EQ(window.drawing.Score().GetSystemIndex(0), 1) << "a measure past the last";
    EXPECT_EQ(view.PageView().Scroll().PixelPos().y, shownY);
    // Cancelled, so only the request matters: it must start from the measure the view now shows.
    view.OnGoTo();
    EXPECT_EQ(dialog.m_aAsked.back().m_nMeasure, 2) << "the measure the shown system opens with";
}

// "Open target in new view": offered while the document may open another
// window; the target shows in the new window, which follows cursor 0 there
// through a cursor of its own, while the asking window stays on its page.
TEST(EMFView, GoToOpensItsTargetInANewViewWhileTheDocumentMay)
{
    WindowFixture window(3);
    CEMFView& view = *window.view;
    CScriptedGoTo dialog;
    view.Services().pGoToDialog = &dialog;
    std::unique_ptr<CEMFView> opened;
    // Allows one extra window, for as long as opened is empty.
    view.Services().canOpenNewView = [&opened] { return opened == nullptr; };
    view.Services().onOpenNewView = [&window, &opened]() -> CEMFView* {
        opened = std::make_unique<CEMFView>(window.drawing.doc, &window.modes);
        // The view gets its own cursor before its first update and takes over the path of cursor 0
        // as it stands at that moment. Without a cursor of its own it would move whenever cursor 0
        // does.
        opened->PageView().m_nCursor = 2;
        CopyCursorPath(window.drawing.Context(), 0, 2);
        opened->resize(900, 700);
        opened->show();
        opened->OnUpdate(0);
        // Hands out a plain pointer; the test keeps ownership through opened.
        return opened.get();
    };
    CScore& score = window.drawing.Score();

    dialog.m_aAnswers = {GoToChoice{kGoToPage, 3, true}};
    view.OnGoTo();
    ASSERT_EQ(dialog.m_aAsked.size(), 1u);
    EXPECT_TRUE(dialog.m_aAsked[0].m_bNewViewAllowed);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(score.GetPageIndex(opened->PageView().m_nCursor), 2) << "the new view shows the target";
    EXPECT_EQ(score.GetPageIndex(0), 2) << "cursor 0 takes the target";
    // Cursor 0 is on page 2 while this view's cursor is on page 0, so the asking view can no
    // longer be using cursor 0. That is why the checks go through m_nCursor and not a fixed
    // number.
    EXPECT_EQ(score.GetPageIndex(view.PageView().m_nCursor), 0) << "the asking view stays";

    // With a second window open the choice is neither offered nor taken.
    dialog.m_aAnswers = {GoToChoice{kGoToPage, 2, true}};
    view.OnGoTo();
    // The answer still asks for a new view, so this covers both the offer and the refusal to act
    // on it.
    EXPECT_FALSE(dialog.m_aAsked.back().m_bNewViewAllowed);
    EXPECT_EQ(score.GetPageIndex(view.PageView().m_nCursor), 1) << "the target shows here instead";
    // The window opened earlier follows cursor 2 and is not carried along.
    EXPECT_EQ(score.GetPageIndex(opened->PageView().m_nCursor), 2);

    // Allowed when asked but no longer on OK: the target shows here.
    opened.reset();
    bool allowedOnce = true;
    // The first call, made for the request, returns true and every later one false, so permission
    // is gone by the time the answer is handled. This forces a second check after the dialog
    // closes.
    view.Services().canOpenNewView = [&allowedOnce] { return std::exchange(allowedOnce, false); };
    dialog.m_aAnswers = {GoToChoice{kGoToPage, 3, true}};
    view.OnGoTo();
    EXPECT_TRUE(dialog.m_aAsked.back().m_bNewViewAllowed);
    // Would be set if the open callback had run.
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(score.GetPageIndex(view.PageView().m_nCursor), 2);
}

// Two panes as the frame's splitter will hold them: the mouse over the
// score pane shows an 81-pixel hint box in the image pane, drawn in the
// paint and erased by repainting its rectangle when the mouse leaves.
TEST(EMFView, HintBoxFollowsTheMouseInTheImagePane)
{
    WindowFixture window;
    // Declared before its child pane, so the pane is destroyed first and detaches itself. In the
    // other order the host would try to delete a child that lives on the stack.
    QWidget host;
    host.resize(900, 900);
    CEMFView images(window.drawing.doc, &window.modes, {}, &host);
    CEMFView& score = *window.view;
    images.setGeometry(0, 0, 900, 200);
    images.SetImagePane(true);
    // Each pane points to the other; the score pane receives the mouse, and the box is kept and
    // drawn in the image pane.
    images.m_pOtherPane = &score;
    score.m_pOtherPane = &images;
    score.m_bHintBoxOption = true;
    host.show();
    // Counts pure black pixels in the image pane alone. The count of 0 before the mouse moves
    // makes any black found later part of the box.
    const auto boxPixels = [&images] {
        const QImage shown = images.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int black = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                black += shown.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        return black;
    };
    EXPECT_EQ(boxPixels(), 0);
    // Sent straight to the viewport, so no real pointer is needed. The point also lies within the
    // 200 pixel high image pane, so the box is in view there.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 100), QPointF(200, 100), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(score.viewport(), &move);
    // A copy, with the box in scrolled coordinates; taking off the scroll position gives the place
    // in the window. With a side of 81 the half is 40, so the left edge is at 160 for a mouse at
    // 200.
    const LRect box = images.PageView().m_rcHintBox;
    const SPoint pos = images.PageView().Scroll().PixelPos();
    EXPECT_EQ(box.Width(), kHintBoxSide);
    EXPECT_EQ(box.left - pos.x + kHintBoxSide / 2, 200);
    EXPECT_EQ(box.top - pos.y + kHintBoxSide / 2, 100);
    // A lower bound only: 4 * 79 is 316, while a full frame two pixels wide on an 81 pixel square
    // has 81 * 81 - 77 * 77 = 632.
    EXPECT_GE(boxPixels(), 4 * (kHintBoxSide - 2)) << "a frame two pixels wide";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(score.viewport(), &leave);
    // The emptied rectangle says that no box is wanted; the pixel count after it shows that the
    // old one was really painted over.
    EXPECT_EQ(images.PageView().m_rcHintBox.Width(), 0);
    EXPECT_EQ(boxPixels(), 0);
}

} // namespace

namespace
{

// Timer 2, driven tick by tick: a rectangle dragged below the window
// scrolls the view down by the overshoot until the end of the page, the
// tracker's corner following the mouse; dragged above the top it stops at
// once.
TEST(EMFView, DraggingPastTheEdgeScrollsUntilTheEnd)
{
    WindowFixture window;
    CEMFView& view = *window.view;
    std::map<int, QString> panes;
    view.Services().onStatusPane = [&panes](int pane, const QString& text) { panes[pane] = text; };
    // The anchor is in pixels at the view's zoom, and stays put while the opposite corner follows
    // the mouse.
    view.m_tracker.BeginTrack({100, 100}, kTrackNone);
    const int height = view.viewport()->height();
    view.StartAutoScroll(QPoint(300, height + 40));
    EXPECT_TRUE(view.AutoScrolling());
    EXPECT_FALSE(view.m_bAutoScrollDone);
    const ScrollAxis& y = view.PageView().Scroll().Y();
    std::vector<int> steps;
    // The cap ends the test with a failure instead of a hang if the scrolling never stops.
    while (view.AutoScrolling() && steps.size() < 1000) {
        const int before = view.PageView().Scroll().PixelPos().y;
        view.OnAutoScrollTimer();
        steps.push_back(view.PageView().Scroll().PixelPos().y - before);
    }
    ASSERT_GE(steps.size(), 3u);
    // The last row inside the window is height - 1, so a mouse at height + 40 is 41 pixels past
    // it. With 100 pixels left to scroll the steps are 41, 41, 18 and 0. The last two are left out
    // here and checked below, and writing tick + 2 avoids subtracting from an unsigned size.
    for (std::size_t tick = 0; tick + 2 < steps.size(); ++tick)
        EXPECT_EQ(steps[tick], 41) << "the overshoot, tick " << tick;
    EXPECT_GT(steps[steps.size() - 2], 0);
    EXPECT_LE(steps[steps.size() - 2], 41);
    // Reaching the end does not stop the timer; it stops on the next tick, which finds that
    // nothing moved.
    EXPECT_EQ(steps.back(), 0) << "the tick that finds the end";
    EXPECT_FALSE(view.AutoScrolling());
    EXPECT_TRUE(view.m_bAutoScrollDone);
    EXPECT_EQ(view.PageView().Scroll().PixelPos().y, y.ScaledSize() - height) << "at the end";
    const LRect tracker = view.m_tracker.Rect();
    // The tracker is held in scrolled coordinates, so its corner is the mouse's place in the
    // window plus the distance scrolled, although the mouse itself never moved.
    EXPECT_EQ(tracker.bottom, height + 40 + view.PageView().Scroll().PixelPos().y);
    // The pane shows the fixed corner: pixel 100 at half size is unit 200.
    EXPECT_EQ(panes[kPanePosition], QStringLiteral("200,200")) << "the anchor in page units at 50 %";

    view.StartAutoScroll(QPoint(300, -20));
    // Put at the top only after the start, so the first tick has no distance left to go and must
    // end the scrolling by itself.
    view.PageView().Scroll().ScrollToPixel(0, 0);
    view.OnAutoScrollTimer();
    EXPECT_FALSE(view.AutoScrolling()) << "already at the top";
}

} // namespace
