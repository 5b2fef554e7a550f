// The view brought to a place of the score: a page point, the stave the
// Error Check stopped at, the system a structure dialog stands on, in page
// mode and in true scrolling; and the option that highlights cursor 0's
// system while such a dialog is open.

#include "window_fixture.h"

#include "vovdoc/score_object.h"

#include <algorithm>

namespace view_show_test
{
namespace
{

using view_test::WindowFixture;

// Walks cursor 3 from the score part down to the stave, so the expectation is worked out without
// moving cursor 0, whose place the tests check. The system and stave are looked up on the score's
// first page only.
SRect staveRect(CScore& score, int system, int stave)
{
    SRect rect{};
    score.SelectScorePart(3, 0);
    score.SelectPage(3, 0);
    score.SelectSystem(3, system);
    score.SelectStave(3, stave);
    score.GetStaveRect(3, rect);
    return rect;
}

// The scroll position that shows page point (x, y) of page `page` at the
// top-left, for the view's mode, clamped to the scroll range.
SPoint expectedPixels(CEMFView& view, int page, int x, int y)
{
    CPageView& pages = view.PageView();
    SPoint at = pages.Ratio().ScalePoint(x, y);
    // In page mode the page starts at pixel 0, so the scaled point is enough. In a strip the bands
    // of the pages before it must be walked first: FirstPageBand yields page 0, and each
    // NextPageBand advances the same band by one, so page 2 takes two steps. Adding start to y and
    // crossOffset to x fits a strip that runs downwards.
    if (pages.m_nTrueScroll != kTrueScrollOff) {
        PageBand band;
        EXPECT_TRUE(pages.FirstPageBand(0, 0, band));
        for (int i = 0; i < page; ++i)
            EXPECT_TRUE(pages.NextPageBand(band));
        // The page itself begins half a gap after the start of its band, and the gap is held in
        // page units, so it is scaled like the point.
        const int half = pages.Ratio().Scale(pages.m_nPageGap / 2);
        at = {at.x + band.crossOffset, at.y + band.start + half};
    }
    const LSize size = pages.Scroll().ScaledSize();
    const LSize client = pages.Client();
    // The inner max keeps the upper bound at 0 when the page is smaller than the window. Without
    // it the bound would be negative, and std::clamp is undefined when the upper bound lies below
    // the lower.
    return {std::clamp(at.x, 0, std::max(size.cx - client.cx, 0)),
            std::clamp(at.y, 0, std::max(size.cy - client.cy, 0))};
}

TEST(EMFViewShow, DocPointsGoToTheTopLeftOfCursorZerosPageInEveryMode)
{
    struct Row {
        const char* name;
        int trueScroll;
        int page;
        SPoint point;
    };
    const Row rows[] = {
        {"page mode, a point down the page", kTrueScrollOff, 0, {0, 1200}},
        {"page mode, a point past the end is held to it", kTrueScrollOff, 0, {0, 30000}},
        {"vertical strip, the second page's band", kTrueScrollVertical, 1, {0, 300}},
        {"vertical strip, the last page's top", kTrueScrollVertical, 2, {0, 0}},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh window, so neither the scroll mode nor the position of one row
        // reaches the next.
        WindowFixture window(3);
        CEMFView& view = *window.view;
        if (row.trueScroll == kTrueScrollVertical)
            view.OnTrueScrollVertical();
        CScore& score = window.drawing.Score();
        // ShowDocPoint takes no page, so the page has to be selected on cursor 0 before the call.
        score.SelectPage(0, row.page);
        view.ShowDocPoint(row.point.x, row.point.y);
        EXPECT_EQ(score.GetPageIndex(view.PageView().m_nCursor), row.page) << row.name;
        const SPoint expected = expectedPixels(view, row.page, row.point.x, row.point.y);
        const SPoint shown = view.PageView().Scroll().PixelPos();
        EXPECT_EQ(shown.y, expected.y) << row.name;
        // The bar carries the model's units, not pixels, so it is compared with m_nPos rather than
        // with the pixel position above.
        EXPECT_EQ(view.verticalScrollBar()->value(), view.PageView().Scroll().Y().m_nPos) << row.name;
    }
}

TEST(EMFViewShow, RememberedPositionShowsItsStaveOneStaffHeightDown)
{
    WindowFixture window(3);
    CEMFView& view = *window.view;
    CScore& score = window.drawing.Score();
    // Cursor 0 starts on the third page, so the later check for page 0 can only pass if the call
    // moves it.
    score.SelectPage(0, 2);
    view.OnUpdate(0);
    const SRect stave = staveRect(score, 2, 1);
    // A stave of no height would make the distance of one staff height vanish, and the check below
    // would prove nothing about it.
    ASSERT_GT(stave.bottom, stave.top);

    score.m_ErrorCheck.m_nPage = 0;
    score.m_ErrorCheck.m_nSystem = 2;
    score.m_ErrorCheck.m_nStave = 1;
    ASSERT_TRUE(view.ShowRememberedPosition());
    EXPECT_EQ(score.GetPageIndex(0), 0) << "cursor 0 goes to the remembered page";
    const int height = stave.bottom - stave.top;
    // With a stave from 400 to 480 the height is 80, so page y 320 belongs at the top of the
    // window, unless the scroll range clamps it.
    EXPECT_EQ(view.PageView().Scroll().PixelPos().y,
              expectedPixels(view, 0, stave.left, stave.top - height).y);

    // A stave the score does not hold moves nothing.
    score.SelectPage(0, 1);
    view.OnUpdate(0);
    const SPoint before = view.PageView().Scroll().PixelPos();
    struct Row {
        const char* name;
        int page, system, stave;
    };
    // Each row breaks a single level and keeps the levels above it valid. The last two name page 0
    // while cursor 0 stands on page 1, so a call that selected the page before finding the system
    // or stave missing would be caught.
    const Row missing[] = {
        {"no such page", 7, 0, 0},
        {"no such system", 0, 9, 0},
        {"no such stave", 0, 0, 5},
    };
    for (const Row& row : missing) {
        score.m_ErrorCheck.m_nPage = row.page;
        score.m_ErrorCheck.m_nSystem = row.system;
        score.m_ErrorCheck.m_nStave = row.stave;
        EXPECT_FALSE(view.ShowRememberedPosition()) << row.name;
        EXPECT_EQ(score.GetPageIndex(0), 1) << row.name;
        EXPECT_EQ(view.PageView().Scroll().PixelPos().y, before.y) << row.name;
    }
}

TEST(EMFViewShow, CurrentSystemComesToTheTopOfTheView)
{
    WindowFixture window(2);
    CEMFView& view = *window.view;
    CScore& score = window.drawing.Score();
    struct Row {
        const char* name;
        int system;
        int stave; // -1: the system alone is selected
    };
    const Row rows[] = {
        {"the last system's second stave", 2, 1},
        {"the second system, no stave selected", 1, -1},
        {"the first system", 0, 0},
    };
    for (const Row& row : rows) {
        score.SelectPage(0, 0);
        score.SelectSystem(0, row.system);
        if (row.stave >= 0)
            score.SelectStave(0, row.stave);
        // With a stave selected the expected top is that of the stave, and otherwise that of the
        // whole system. Both are read through cursor 3, so the selection just made on cursor 0
        // stays as it is.
        SRect expectedRect{};
        if (row.stave >= 0)
            expectedRect = staveRect(score, row.system, row.stave);
        else {
            score.SelectScorePart(3, 0);
            score.SelectPage(3, 0);
            score.SelectSystem(3, row.system);
            score.GetSystemRect(3, expectedRect);
        }
        ASSERT_TRUE(view.ShowCurrentSystem()) << row.name;
        // A top above the page edge counts as 0 before scaling. The explicit int lets std::max
        // take a rectangle member of another integer type.
        EXPECT_EQ(view.PageView().Scroll().PixelPos().y,
                  expectedPixels(view, 0, 0, std::max<int>(expectedRect.top, 0)).y)
            << row.name;
    }
    // The second page holds no system: nothing to show.
    score.SelectPage(0, 1);
    EXPECT_FALSE(view.ShowCurrentSystem());
}

TEST(EMFViewShow, OptionOneHighlightsTheSystemOfCursorZeroUntilSetBack)
{
    WindowFixture window;
    CEMFView& view = *window.view;
    CScore& score = window.drawing.Score();
    const COLORREF highlight = view.Staves().m_Options.m_crHighlight;
    // COLORREF keeps red in its lowest byte while QRgb keeps blue there, so the channels are taken
    // apart and packed again; comparing the raw values would fail for most colours.
    const QRgb wanted = qRgb(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight));
    // Samples every second pixel both ways, about a quarter of the screen, so a rise of 1000 in
    // the count stands for roughly 4000 pixels.
    const auto highlighted = [&] {
        const QImage screen = window.Screen();
        int count = 0;
        for (int y = 0; y < screen.height(); y += 2)
            for (int x = 0; x < screen.width(); x += 2)
                count += screen.pixel(x, y) == wanted ? 1 : 0;
        return count;
    };
    score.SelectSystem(0, 0);
    // The baseline need not be zero, since other parts of the window may use the same colour; the
    // checks below are relative to it.
    const int plain = highlighted();
    view.SetOptionAndRedraw(1, true);
    EXPECT_EQ(view.GetDisplayMode(), 1);
    const int marked = highlighted();
    EXPECT_GT(marked, plain + 1000) << "the system is filled with the highlight colour";
    view.SetOptionAndRedraw(0, true);
    // An exact match with the baseline shows that no highlighted pixels are left behind.
    EXPECT_EQ(highlighted(), plain);
    // Stored without a redraw, the next paint takes it.
    view.SetOptionAndRedraw(1, false);
    EXPECT_EQ(view.GetDisplayMode(), 1);
    view.viewport()->update();
    EXPECT_EQ(highlighted(), marked);
}

} // namespace
} // namespace view_show_test
