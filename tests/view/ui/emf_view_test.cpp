// The score view's window: the page it paints is the page the score object
// draws at the view's zoom, its scroll bars count the model's units and
// step by exact pixels, and its buttons page through the score and switch
// true scrolling.

#include "page_drawing_fixture.h"

#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "view/ui/emf_view.h"
#include "view/zoom_table.h"

#include <QImage>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

constexpr int kZoom50 = 8;

struct WindowFixture {
    explicit WindowFixture(int pages = 1) : drawing(PageSettings(kSystemTypeSolo, 2, 3), ZoomRatio(kZoom50))
    {
        drawing.staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
        ScoreContext* context = drawing.Context();
        for (int page = 1; page < pages; ++page) {
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, page - 1);
            EXPECT_EQ(InsertPage(drawing.Score().GetHeader(), context, kSelectNext), 1);
        }
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        LastZoomIndex() = kZoom50;
        view = std::make_unique<CEMFView>(drawing.doc, &modes);
        view->Staves().m_Options = drawing.staves->m_Options;
        view->m_onFirstPaint = [this] { ++firstPaints; };
        view->resize(900, 700);
        view->show();
        view->OnUpdate(0);
    }
    QImage Screen() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    PageDrawing drawing;
    std::uint32_t modes = 0;
    std::unique_ptr<CEMFView> view;
    int firstPaints = 0;
};

TEST(EMFView, PaintsThePageAtItsZoomAndReportsTheFirstPaintOnce)
{
    WindowFixture window;
    ASSERT_EQ(window.drawing.Draw(), 1);
    const QImage page = window.drawing.image.convertToFormat(QImage::Format_RGB32);
    const QImage screen = window.Screen();
    EXPECT_EQ(window.firstPaints, 1);
    const int width = std::min(screen.width(), page.width());
    const int height = std::min(screen.height(), page.height());
    ASSERT_GT(width, 100);
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3)
            ASSERT_EQ(screen.pixel(x, y), page.pixel(x, y)) << x << "," << y;
    window.Screen();
    EXPECT_EQ(window.firstPaints, 1);
}

TEST(EMFView, ScrollBarsCountUnitsAndStepByPixels)
{
    WindowFixture window;
    CEMFView& view = *window.view;
    const ScrollAxis& y = view.PageView().Scroll().Y();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), y.Limit());
    EXPECT_GT(y.Limit(), 0);
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.PageView().Scroll().PixelPos().y, y.m_nLine);
    EXPECT_EQ(view.verticalScrollBar()->value(), y.m_nPos);
    view.verticalScrollBar()->setValue(y.Limit());
    EXPECT_EQ(view.PageView().Scroll().PixelPos().y,
              view.PageView().Scroll().ScaledSize().cy - view.viewport()->height());
    // What the screen shows is the page from that pixel on.
    ASSERT_EQ(window.drawing.Draw(), 1);
    const QImage page = window.drawing.image.convertToFormat(QImage::Format_RGB32);
    const QImage screen = window.Screen();
    const int top = view.PageView().Scroll().PixelPos().y;
    for (int row = 0; row < screen.height(); row += 5)
        ASSERT_EQ(screen.pixel(200, row), page.pixel(200, row + top)) << row;
}

TEST(EMFView, ButtonsPageThroughTheScoreAndSwitchTrueScrolling)
{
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
    view.Button(ID_TRUE_SCROLL)->click();
    EXPECT_EQ(view.PageView().m_nTrueScroll, kTrueScrollVertical);
    EXPECT_TRUE(view.Button(ID_TRUE_SCROLL_VERTICAL)->isChecked());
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
    window.Screen();
    ViewHintRecord record;
    record.m_rcArea = {100, 100, 400, 300};
    view.OnUpdate(kHintInvalidateArea, &record);
    EXPECT_NE(view.PageView().m_nViewFlags & kViewFlagRedrawSurface, 0);
    window.Screen();
    EXPECT_EQ(view.PageView().m_nViewFlags & kViewFlagRedrawSurface, 0);

    view.OnUpdate(kHintTempoOnly);
    EXPECT_NE(window.modes & kModeTempoOnly, 0u);
    window.Screen();
    EXPECT_EQ(window.modes & kModeTempoOnly, 0u);

    // The image pane ignores both.
    view.m_bImagePane = true;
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
    view.OnZoomCommand(kZoomCommandFirst + 9);
    EXPECT_EQ(view.PageView().ZoomIndex(), 9);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    view.OnZoomCommand(kZoomCommandFirst + 12);
    EXPECT_EQ(view.PageView().ZoomIndex(), 11);
    const QPoint point(450, 350);
    view.PageView().Scroll().ScrollToPixel(4000, 6000);
    const SPoint before = view.PageView().Scroll().PixelPos();
    view.SetZoom(10, &point);
    const SPoint after = view.PageView().Scroll().PixelPos();
    EXPECT_NEAR(after.x + view.viewport()->width() / 2, (before.x + 450) / 2, 1);
    EXPECT_NEAR(after.y + view.viewport()->height() / 2, (before.y + 350) / 2, 1);
}

} // namespace
