// The menu's Print Preview on a score view window: all pages side by side
// at 16 % in the preview's bars, Hand mode, the image row of a split window
// and the active staff put away; Main View gives everything back as it was,
// the image row at its height.

#include "print/preview_layout.h"
#include "ui/window_fixture.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "view/score_renderer.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using view_test::WindowFixture;

// An index into the page view's zoom steps, not a percentage: the test expects this index while
// the status bar reads 16%.
constexpr int kZoom16 = 4;

// Plays the frame around the score view: each hook writes into these fields, so a test can tell
// what the preview asked for, in which order and how often.
struct RecordedHooks {
    int m_nRowHeight = 0; // the image row a split window has
    std::vector<int> m_aShownRows;
    std::vector<std::pair<int, bool>> m_aBars;
    int m_nMaximised = 0;

    // The hooks capture this, so the record has to stay in place and outlive the preview that
    // holds them; the tests declare it before the CPreviewLayout for that reason.
    PreviewHooks Hooks()
    {
        PreviewHooks hooks;
        // The height is handed over once: with 180 the first call returns 180 and leaves 0, so a
        // further call reports no row.
        hooks.m_RemoveImageRow = [this] { return std::exchange(m_nRowHeight, 0); };
        hooks.m_ShowImageRow = [this](int height) { m_aShownRows.push_back(height); };
        hooks.m_SetBarLayout = [this](int layout, bool force) {
            m_aBars.emplace_back(layout, force);
        };
        hooks.m_MaximiseFrame = [this] { ++m_nMaximised; };
        return hooks;
    }
};

// White page columns met along a row of the screen, left to right.
int pagesAcross(const QImage& screen, int y)
{
    // A page is counted where white begins after something else: grey, white, white, grey, white
    // gives 2. Ink on the chosen row would split a page in two, so the row has to run clear of it.
    int pages = 0;
    bool inPage = false;
    for (int x = 0; x < screen.width(); ++x) {
        const bool white = screen.pixel(x, y) == qRgb(255, 255, 255);
        pages += white && !inPage ? 1 : 0;
        inPage = white;
    }
    return pages;
}

} // namespace

TEST(PreviewLayout, PagesSideBySideUntilMainView)
{
    struct Row {
        const char* name;
        int imageRow;
    } const rows[] = {
        {"a split window", 180},
        {"a window of one row", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WindowFixture f(3);
        RecordedHooks hooks;
        hooks.m_nRowHeight = row.imageRow;
        // The option is switched on and the mode set to Insert first, so that the preview's
        // clearing of the one and its change to Hand show up as changes.
        f.view->Staves().m_Options.m_wOptions |= kViewShowActiveStaff;
        TheEditorState().SetModeBits(kModeMask, kModeInsert);
        const int zoom = f.view->PageView().ZoomIndex();
        CPreviewLayout preview(*f.view, hooks.Hooks());
        QString zoomPane;
        // Other panes may be written as well; the filter keeps just the zoom text for the
        // comparison.
        f.view->Services().onStatusPane = [&zoomPane](int pane, const QString& text) {
            if (pane == kPaneZoom)
                zoomPane = text;
        };

        preview.OnPrintPreview();
        EXPECT_TRUE(preview.IsShown());
        EXPECT_EQ(f.view->PageView().ZoomIndex(), kZoom16);
        EXPECT_EQ(zoomPane, QStringLiteral("16%")) << "the status bar tells the preview's zoom";
        EXPECT_EQ(f.view->PageView().m_nTrueScroll, kTrueScrollHorizontal);
        EXPECT_EQ(f.view->Staves().m_Options.m_wOptions & kViewShowActiveStaff, 0);
        EXPECT_EQ(TheEditorState().ModeWord() & kModeMask, kModeHand);
        // The whole list is compared, so an extra bar change fails too, not just a wrong one.
        EXPECT_EQ(hooks.m_aBars, (std::vector<std::pair<int, bool>>{{4, false}}));
        EXPECT_EQ(hooks.m_nMaximised, 1);
        EXPECT_GE(pagesAcross(f.Screen(), 300), 2) << "pages side by side";

        // The checks after Main View also depend on this call: had it taken the preview's own zoom
        // as the state to return to, the original zoom would not come back.
        preview.OnPrintPreview();
        EXPECT_EQ(hooks.m_nMaximised, 1) << "a second Print Preview does nothing";

        preview.OnMainView();
        EXPECT_FALSE(preview.IsShown());
        EXPECT_EQ(f.view->PageView().ZoomIndex(), zoom);
        EXPECT_EQ(f.view->PageView().m_nTrueScroll, kTrueScrollOff);
        EXPECT_NE(f.view->Staves().m_Options.m_wOptions & kViewShowActiveStaff, 0);
        EXPECT_EQ(hooks.m_aBars.back(), (std::pair<int, bool>{1, true}));
        if (row.imageRow > 0)
            EXPECT_EQ(hooks.m_aShownRows, std::vector<int>{row.imageRow});
        else
            EXPECT_TRUE(hooks.m_aShownRows.empty()) << "no row to give back";
    }
}

TEST(PreviewLayout, TrueScrollingComesBackAsItWas)
{
    WindowFixture f(2);
    // The other test starts with true scrolling off, so it cannot tell a restored value from a
    // plain reset to off; starting from vertical can.
    f.view->OnTrueScrollVertical();
    RecordedHooks hooks;
    CPreviewLayout preview(*f.view, hooks.Hooks());
    preview.OnPrintPreview();
    preview.OnMainView();
    EXPECT_EQ(f.view->PageView().m_nTrueScroll, kTrueScrollVertical);
    preview.OnMainView();
    EXPECT_EQ(hooks.m_aBars.back(), (std::pair<int, bool>{1, true}))
        << "Main View without a preview still restores the bars";
}
