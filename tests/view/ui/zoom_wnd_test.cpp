// The Zoom Window: its option rows, its sources (most recent first, eight
// at most, a destroyed view passed over), its skipped update, its place on
// the desktop, and what it shows: the score at the view's zoom times the
// magnification, pixel for pixel the page drawn at that zoom, and nothing
// of the score in true scrolling.

#include "window_fixture.h"

#include "platform/settings_store.h"
#include "view/ui/zoom_wnd.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace
{

using view_test::WindowFixture;

// The program's Zoom Window for one test, made without an owner.
struct ZoomFixture {
    ZoomFixture()
    {
        // There is one Zoom Window, which Get also returns. Setting the default flags afterwards
        // gives each test the same starting options.
        zoom = CZoomWnd::Create(nullptr);
        zoom->SetFlags(kZoomDefaultFlags);
    }
    // The window was made without an owner, so nothing else would delete it.
    ~ZoomFixture() { delete CZoomWnd::Get(); }
    // A copy would bring a second destructor for the one window.
    ZoomFixture(const ZoomFixture&) = delete;
    ZoomFixture& operator=(const ZoomFixture&) = delete;
    CZoomWnd* zoom;
};

TEST(ZoomWindowOptions, RowsClearTheirGroupAndSetTheirBit)
{
    ZoomFixture fixture;
    CZoomWnd& zoom = *fixture.zoom;
    struct Row {
        const char* name;
        std::uint32_t before;
        int row;
        int result;
        std::uint32_t after;
        int magnification;
    };
    // In these flags the low byte holds the magnification (1, 2 or 4 for 1x, 2x and 3x), 0x100 and
    // 0x200 choose image or score, and 0x10000 and 0x20000 choose track or click. Row 4 on 0x10104
    // clears the 4, sets the 2 and leaves the rest: 0x10102.
    const Row rows[] = {
        {"zoom 2x clears the other magnifications", 0x10104, 4, 4, 0x10102, 2},
        {"zoom normal", 0x10104, 3, 3, 0x10101, 1},
        {"mouse click clears mouse track", 0x10104, 8, 8, 0x20104, 3},
        {"VOV clears the image and a pending skip", 0x18104, 1, 1, 0x10204, 3},
        {"image back", 0x10204, 0, 0, 0x10104, 3},
        {"a separator row changes nothing", 0x10104, 2, 2, 0x10104, 3},
        {"a row outside the table is refused", 0x10104, 10, -1, 0x10104, 3},
        {"a negative row is refused", 0x10102, -1, -1, 0x10102, 2},
        {"a low byte of two bits magnifies once", 0x10106, 2, 2, 0x10106, 1},
    };
    for (const Row& row : rows) {
        // The flags are set afresh, so no row depends on the one before, although all share one
        // window.
        zoom.SetFlags(row.before);
        EXPECT_EQ(zoom.SetOption(row.row), row.result) << row.name;
        EXPECT_EQ(zoom.Flags(), row.after) << row.name;
        EXPECT_EQ(zoom.GetMagnification(), row.magnification) << row.name;
    }
    // Score, click and 3x are on. IsOptionOn gives the option's own bit, not 1, and gives 0 for a
    // row that is off or outside the table.
    zoom.SetFlags(0x20204);
    EXPECT_EQ(zoom.IsOptionOn(1), kZoomShowScore);
    EXPECT_EQ(zoom.IsOptionOn(0), 0u);
    EXPECT_EQ(zoom.IsOptionOn(8), kZoomFollowClick);
    EXPECT_EQ(zoom.IsOptionOn(12), 0u);
    // The step from row 1 to row 3 passes over the separator. Commands that hide or show the
    // window have no option row and give -1, as an unknown command does.
    const std::pair<int, int> commands[] = {{ID_ZOOM_IMAGE, 0}, {ID_ZOOM_SCORE, 1}, {ID_ZOOM_NORMAL, 3},
                                            {ID_ZOOM_2X, 4},     {ID_ZOOM_3X, 5},    {ID_ZOOM_NONE, -1},
                                            {ID_ZOOM_WINDOW, -1}, {0, -1}};
    for (const auto& [command, row] : commands)
        EXPECT_EQ(CZoomWnd::FindOptionByCommand(command), row) << command;
}

TEST(ZoomWindowOptions, AnUpdateAfterTheSkipBitDoesNothingAndTheNextRepaints)
{
    ZoomFixture fixture;
    CZoomWnd& zoom = *fixture.zoom;
    const SPoint point{300, 400};
    EXPECT_FALSE(zoom.Update(&point, true, true)) << "hidden";
    zoom.show();
    // The skip bit works once: the next update uses it up, returns false and leaves the followed
    // point at 0, and the one after it takes the point.
    zoom.SetFlags(zoom.Flags() | kZoomSkipUpdate);
    EXPECT_FALSE(zoom.Update(&point, true, true));
    EXPECT_EQ(zoom.Flags() & kZoomSkipUpdate, 0u);
    EXPECT_EQ(zoom.FollowedPoint().x, 0);
    EXPECT_TRUE(zoom.Update(&point, true, true));
    EXPECT_EQ(zoom.FollowedPoint().x, 300);
    EXPECT_EQ(zoom.FollowedPoint().y, 400);
}

TEST(ZoomWindowPlace, RectanglesAreMovedIntoTheWorkArea)
{
    // The area spans x from 0 to 1280 and y from 30 to 1024, so its top differs from 0 and a
    // mix-up of origin and size would show.
    const QRect work(0, 30, 1280, 994);
    struct Row {
        const char* name;
        QRect rect;
        QRect expected;
    };
    // A rectangle 256 wide can start no further right than 1280 - 256 = 1024, and one 256 high no
    // lower than 1024 - 256 = 768. When it is wider than the area both edges cannot fit, and the
    // left one wins.
    const Row rows[] = {
        {"inside stays", {100, 100, 256, 256}, {100, 100, 256, 256}},
        {"off the right", {1200, 100, 256, 256}, {1024, 100, 256, 256}},
        {"off the bottom", {100, 900, 256, 256}, {100, 768, 256, 256}},
        {"off the left and top", {-50, 0, 256, 256}, {0, 30, 256, 256}},
        {"wider than the area keeps its left edge in", {-10, 100, 1400, 256}, {0, 100, 1400, 256}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(KeepInsideWorkArea(row.rect, work), row.expected) << row.name;

    // Nothing stored: the 256-pixel square at the top-right corner; the
    // rectangle is stored when the window goes, and comes back.
    platform::WriteSettingRect(IDS_SETTING_ZOOMWNDRECT, {0, 0, 0, 0});
    {
        // The inner block destroys this window before the next is made, because the rectangle is
        // stored at destruction.
        CZoomWnd zoom(nullptr, work);
        EXPECT_EQ(zoom.geometry(), QRect(1024, 30, 256, 256));
        zoom.setGeometry(1100, 800, 300, 300);
    }
    CZoomWnd again(nullptr, work);
    // 1100 + 300 passes 1280, so x becomes 980; 800 + 300 passes 1024, so y becomes 724.
    EXPECT_EQ(again.geometry(), QRect(980, 724, 300, 300)) << "stored, then moved onto the area";
}

TEST(ZoomWindowSources, MostRecentFirstEightAtMostGoneViewsPassedOver)
{
    WindowFixture window;
    ZoomFixture fixture;
    CZoomWnd& zoom = *fixture.zoom;
    // Declared after the window fixture, so the views are destroyed before the document they
    // share.
    std::vector<std::unique_ptr<CEMFView>> views;
    for (int n = 0; n < 9; ++n)
        views.push_back(std::make_unique<CEMFView>(window.drawing.doc, &window.modes));
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(zoom.AddSource(views[static_cast<std::size_t>(n)].get()), n + 1);
    // Adding the view that is already first makes no second entry, so the count stays at 8.
    EXPECT_EQ(zoom.AddSource(views[7].get()), 8) << "already first";
    EXPECT_EQ(zoom.AddSource(views[8].get()), 8) << "a ninth drops the oldest";
    // The list is now 8, 7, 6, 5, 4, 3, 2, 1. A result of kSources, not a place, means the view is
    // not in it.
    EXPECT_EQ(zoom.PromoteSource(views[0].get()), CZoomWnd::kSources) << "dropped";
    EXPECT_EQ(zoom.FirstSource(), views[8].get());
    // The result is the place the view had: view 3 stood at index 5, counted from 0.
    EXPECT_EQ(zoom.PromoteSource(views[3].get()), 5);
    EXPECT_EQ(zoom.FirstSource(), views[3].get());
    EXPECT_EQ(zoom.RemoveSource(window.view.get()), 8) << "a view not in the list changes nothing";
    EXPECT_EQ(zoom.RemoveSource(views[3].get()), 7);
    // View 7 follows, not view 8, so promoting view 3 did not slide the others back. Exchanging it
    // with view 8 gives 3, 7, 6, 5, 4, 8, 2, 1, and removing 3 leaves 7 first.
    EXPECT_EQ(zoom.FirstSource(), views[7].get()) << "the later ones moved forward";
    // A view that goes without telling is passed over and ends the count.
    CEMFView* gone = views[7].get();
    // Cuts the view's signals, so its destruction is not announced to the Zoom Window. From here
    // on gone serves only as an address to compare and must not be dereferenced.
    QObject::disconnect(gone, nullptr, nullptr, nullptr);
    views[7].reset();
    EXPECT_NE(zoom.FirstSource(), gone);
    EXPECT_NE(zoom.FirstSource(), nullptr);
}

// The score at 50 % magnified twice and three times is the page drawn at
// 100 % and 150 %, about the followed point; in true scrolling the window
// shows its own grey and nothing of the score.
TEST(ZoomWindowPaint, ScoreModeIsThePageAtTheMagnifiedZoom)
{
    // Declared before the window fixture, so the view is destroyed while the Zoom Window still
    // exists.
    ZoomFixture fixture;
    CZoomWnd& zoom = *fixture.zoom;
    WindowFixture window;
    zoom.resize(256, 200);
    zoom.AddSource(window.view.get());
    struct Row {
        const char* name;
        int command;
        int percent;
    };
    // The view stands at 50 %, so 2x means 100 % and 3x means 150 %.
    const Row rows[] = {{"2x", ID_ZOOM_2X, 100}, {"3x", ID_ZOOM_3X, 150}};
    // The middle of the first stave, in page units.
    const QRect stave = window.drawing.StaveRect(0, 0);
    // Update takes page units, while the stave's rectangle is in pixels at the drawing's zoom, so
    // its centre is scaled back.
    const SPoint point{window.drawing.ratio.Unscale(stave.center().x()),
                       window.drawing.ratio.Unscale(stave.center().y())};
    for (const Row& row : rows) {
        window.view->OnZoomWindowCommand(ID_ZOOM_SCORE);
        window.view->OnZoomWindowCommand(row.command);
        // A hidden window refuses updates, so the two commands must have shown it first.
        ASSERT_TRUE(zoom.isVisible()) << row.name;
        ASSERT_TRUE(zoom.Update(&point, true, true)) << row.name;
        const QImage shown = zoom.grab().toImage().convertToFormat(QImage::Format_RGB32);
        PageDrawing page(PageSettings(kSystemTypeSolo, 2, 3), CScaleRatio{row.percent, 100});
        // Both drawings need the same view options, or differences in what is displayed would
        // count as differing pixels.
        page.staves->m_Options = window.view->Staves().m_Options;
        ASSERT_EQ(page.Draw(), 1) << row.name;
        const QImage expected = page.image.convertToFormat(QImage::Format_RGB32);
        // The followed point sits at the middle of the 256 by 200 window, hence 128 and 100. At
        // 150 %, a point at x 1000 lies at pixel 1500, and the region starts at 1372.
        const int left = point.x * row.percent / 100 - 128;
        const int top = point.y * row.percent / 100 - 100;
        int differing = 0;
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                differing += shown.pixel(x, y) != expected.pixel(x + left, y + top) ? 1 : 0;
                ink += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
            }
        EXPECT_EQ(differing, 0) << row.name;
        // Two blank images would also match, so the region must hold dark pixels too.
        EXPECT_GT(ink, 100) << row.name << ": staff lines are in the region";
    }
    window.view->OnTrueScrollToggle();
    // In true scrolling the view answers 0 for the score, yet the update below still succeeds and
    // paints the window's own grey.
    EXPECT_EQ(window.view->OnZoomQuery(true), 0);
    ASSERT_TRUE(zoom.Update(&point, true, true));
    const QImage grey = zoom.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); y += 7)
        for (int x = 0; x < grey.width(); x += 7)
            ASSERT_EQ(grey.pixel(x, y), qRgb(192, 192, 192)) << x << "," << y;
}

TEST(ZoomWindowCommands, CloseBoxAndMenuShowAndHideIt)
{
    ZoomFixture fixture;
    CZoomWnd& zoom = *fixture.zoom;
    WindowFixture window;
    CEMFView& view = *window.view;
    zoom.AddSource(&view);
    EXPECT_TRUE(view.ZoomCommandEnabled());
    // While the window is hidden, None carries the mark. The magnification keeps its mark, but
    // image and score show theirs only once the window is visible.
    EXPECT_TRUE(view.ZoomCommandChecked(ID_ZOOM_NONE));
    EXPECT_FALSE(view.ZoomCommandChecked(ID_ZOOM_IMAGE)) << "no source mark while hidden";
    EXPECT_TRUE(view.ZoomCommandChecked(ID_ZOOM_3X));
    view.OnZoomWindowCommand(ID_ZOOM_WINDOW);
    EXPECT_TRUE(zoom.isVisible());
    EXPECT_TRUE(view.ZoomCommandChecked(ID_ZOOM_IMAGE));
    EXPECT_TRUE(view.ZoomCommandChecked(ID_ZOOM_WINDOW));
    QCloseEvent close;
    // Delivered directly, so the window has handled the close before the next check.
    QCoreApplication::sendEvent(&zoom, &close);
    EXPECT_FALSE(zoom.isVisible()) << "hidden through the view's command";
    EXPECT_EQ(CZoomWnd::Get(), &zoom) << "hiding never destroys it";
    // Choosing a magnification also shows a hidden window, so no separate show command is needed.
    view.OnZoomWindowCommand(ID_ZOOM_2X);
    EXPECT_TRUE(zoom.isVisible());
    EXPECT_EQ(zoom.GetMagnification(), 2);
    view.OnZoomWindowCommand(ID_ZOOM_NONE);
    EXPECT_FALSE(zoom.isVisible());
    // Without a source the close box just hides it.
    zoom.RemoveSource(&view);
    // Shown directly, since with its only source removed there is no view whose command could show
    // or hide it.
    zoom.show();
    QCloseEvent again;
    QCoreApplication::sendEvent(&zoom, &again);
    EXPECT_FALSE(zoom.isVisible());
}

} // namespace
