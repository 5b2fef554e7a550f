// The score view without its window: the paths a paint takes (workspace
// while a document is built, straight to the window or through the memory
// surface, the tempo mark alone), the page where the zoom and the scroll
// put it, the pages of true scrolling on their bands with frame and
// shadow, and page navigation.

#include "editops/clef_edits.h"
#include "store/score_access.h"
#include "view/controller_paint.h"
#include "view_fixture.h"

#include <QPainter>
#include <QPixmap>
#include <string>
#include <vector>

namespace
{

using view_test::rgbOf;
using view_test::ViewFixture;

constexpr int kZoom100 = 9;
constexpr int kZoom50 = 8;
constexpr int kZoom10 = 1;

TEST(PageViewPaint, WorkspaceOnlyWhileTheDocumentIsBuilt)
{
    for (const std::uint32_t mode : {0x1u, 0x2u, 0x10u, 0x20u, 0x2000u, 0x8000u}) {
        ViewFixture view(kZoom50, {600, 400});
        view.modes = mode;
        view.Paint();
        ASSERT_EQ(view.recorder->m_aCalls.size(), 1u) << mode;
        EXPECT_EQ(view.recorder->m_aCalls[0].name, "fill");
        EXPECT_EQ(view.recorder->m_aCalls[0].colour, kWorkspaceColour);
        EXPECT_EQ(view.image.pixel(300, 200), rgbOf(kWorkspaceColour));
    }
}

TEST(PageViewPaint, SmallInvalidationDrawsDirectlyAndOnceThroughTheSurfaceAfterAnEdit)
{
    ViewFixture view(kZoom100, {800, 600});
    ASSERT_EQ(view.view->Scroll().Y().m_nUnit, 1);
    const LRect small{100, 100, 200, 150};
    view.Paint(small);
    EXPECT_EQ(view.recorder->Count("bitblt"), 0);
    EXPECT_EQ(view.recorder->Count("surface"), 0);
    EXPECT_GT(view.recorder->Count("fill"), 0);

    view.view->m_nViewFlags |= kViewFlagRedrawSurface; // what a hint-1 update sets
    view.Paint(small);
    EXPECT_EQ(view.recorder->Count("bitblt"), 1);
    EXPECT_EQ(view.recorder->Count("surface"), 1);
    EXPECT_EQ(view.view->m_nViewFlags & kViewFlagRedrawSurface, 0);

    view.Paint(small);
    EXPECT_EQ(view.recorder->Count("bitblt"), 0);
}

// A scroll moves the pixels on the screen and repaints only the strip that
// comes into view (as the wheel does): the strip must show what a repaint
// of the whole view shows there, the ink of glyphs whose boxes lie outside
// it (a treble clef's tail, at 200 %) included. Step by step down the page,
// each strip is compared with a whole repaint at the same place.
// The view of the clef pages: 200 %, where the clefs' tails reach far.
constexpr int kZoom200 = 10;
constexpr int kWidth = 600, kHeight = 400;

// A treble clef at the start of every stave of the view's first page, its
// box the stave's height: its curl and tail reach past it, and its edges
// are shaded.
void insertTrebleClefs(ViewFixture& view)
{
    ScoreContext* context = view.drawing.Context();
    ResetCursor(context, 0);
    ASSERT_NE(SelectScorePart(context, 0, 0), 0);
    ASSERT_NE(SelectPage(context, 0, 0), 0);
    for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
        for (int stave = 0; SelectStave(context, 0, stave) != 0; ++stave) {
            const SRect rect = *GetStaveRect(context, 0);
            ASSERT_GE(InsertClefAt(context, {static_cast<std::int16_t>(rect.left + 40), rect.top},
                                   kTrebleClef),
                      0);
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
}

// The pixels of two pictures of one size that differ.
int differingPixels(const QImage& one, const QImage& other)
{
    int differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            differing += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
    return differing;
}

TEST(PageViewPaint, AScrolledStripShowsWhatAWholeRepaintShows)
{
    // Steps of a few lines, so that the strips end at many heights.
    constexpr int kStep = 37;
    constexpr int kSteps = 40;
    ViewFixture view(kZoom200, {kWidth, kHeight});
    insertTrebleClefs(view);
    ASSERT_EQ(view.view->Scroll().Y().m_nUnit, 1);
    view.Paint();
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        SPoint moved{};
        ASSERT_TRUE(view.view->Scroll().ScrollBy(0, kStep, false, &moved));
        ASSERT_GT(moved.y, 0);
        // The window's scroll: the pixels move up, the strip below is
        // painted.
        QImage scrolled(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        scrolled.fill(Qt::red);
        {
            QPainter move(&scrolled);
            move.drawImage(0, 0, view.image, 0, moved.y, kWidth, kHeight - moved.y);
        }
        view.image = scrolled;
        view.Paint(LRect{0, kHeight - moved.y, kWidth, kHeight});
        const QImage strip = view.image;
        view.Paint();
        ASSERT_EQ(differingPixels(strip, view.image), 0)
            << "pixels the strip drew otherwise than a whole repaint";
    }
}

// A paint straight to the window and one through the memory surface (after
// a tool's feedback or an edit) must put the same pixels on it: the surface
// is as large as the window, so a clef whose box lies above its top edge
// still reaches in with its tail, which the surface dropped. A pixmap, a
// raster device that is not an image as a window is, stands for the window.
TEST(PageViewPaint, APaintThroughTheSurfaceShowsWhatADirectPaintShows)
{
    // Down the page in steps, so that clefs lie at many places.
    constexpr int kStep = 150;
    constexpr int kSteps = 6;
    ViewFixture view(kZoom200, {kWidth, kHeight});
    insertTrebleClefs(view);
    ASSERT_EQ(view.view->Scroll().Y().m_nUnit, 1);
    const auto paintOnWindow = [&](bool throughSurface) {
        QPixmap window(kWidth, kHeight);
        window.fill(Qt::red);
        CPainterDC dc(window);
        if (throughSurface)
            view.view->m_nViewFlags |= kViewFlagRedrawSurface;
        view.view->Paint(dc, LRect{0, 0, kWidth, kHeight});
        return window;
    };
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        const QImage direct = paintOnWindow(false).toImage();
        const QImage surface = paintOnWindow(true).toImage();
        ASSERT_EQ(direct.size(), surface.size());
        ASSERT_EQ(differingPixels(direct, surface), 0)
            << "pixels the surface drew otherwise than the direct paint";
        SPoint moved{};
        ASSERT_TRUE(view.view->Scroll().ScrollBy(0, kStep, false, &moved));
    }
}

// A repaint through the memory surface of an area anywhere on a window of
// some megabytes, which the surface paints a slice of rows at a time: the
// area must show what a whole direct paint shows there, the ink of clefs
// that crosses from one slice into the next included, and the window
// outside it stays as it was.
TEST(PageViewPaint, ARepaintThroughTheSurfaceAtAnOffsetShowsWhatAWholeDirectPaintShows)
{
    constexpr int kLargeWidth = 1400, kLargeHeight = 1000;
    struct Row {
        const char* name;
        LRect update;
    };
    const Row rows[] = {
        {"the whole window", {0, 0, kLargeWidth, kLargeHeight}},
        {"an area off the corner over several slices", {137, 211, 1291, 977}},
        {"a strip along the bottom", {0, 940, kLargeWidth, kLargeHeight}},
        {"a narrow column down the window", {701, 3, 742, 999}},
        {"a small area", {455, 333, 517, 371}},
    };
    ViewFixture view(kZoom200, {kLargeWidth, kLargeHeight});
    insertTrebleClefs(view);
    ASSERT_EQ(view.view->Scroll().Y().m_nUnit, 1);
    view.view->Scroll().ScrollToPixel(31, 157);
    view.Paint();
    const QImage whole = view.image.copy();
    const QRgb untouched = qRgb(255, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view.image.fill(untouched);
        view.view->m_nViewFlags |= kViewFlagRedrawSurface;
        view.Paint(row.update);
        ASSERT_GT(view.recorder->Count("bitblt"), 0);
        const QRect area(row.update.left, row.update.top, row.update.Width(), row.update.Height());
        int otherwise = 0;
        int outside = 0;
        for (int y = 0; y < kLargeHeight; ++y) {
            for (int x = 0; x < kLargeWidth; ++x) {
                const QRgb pixel = view.image.pixel(x, y);
                if (area.contains(x, y))
                    otherwise += pixel != whole.pixel(x, y) ? 1 : 0;
                else
                    outside += pixel != untouched ? 1 : 0;
            }
        }
        EXPECT_EQ(otherwise, 0) << "pixels the surface drew otherwise than the whole paint";
        EXPECT_EQ(outside, 0) << "pixels painted outside the area";
    }
}

TEST(PageViewPaint, SurfaceIsMadeAgainOnlyWhenTheClientGrowsPastIt)
{
    ViewFixture view(kZoom100, {800, 600});
    view.view->m_nViewFlags |= kViewFlagRedrawSurface;
    view.Paint();
    EXPECT_EQ(view.recorder->Count("surface"), 1);
    view.view->m_nViewFlags |= kViewFlagRedrawSurface;
    view.Paint();
    EXPECT_EQ(view.recorder->Count("surface"), 0);
    // A smaller client paints through the surface it has.
    view.view->Resize({700, 600});
    view.image = QImage(700, 600, QImage::Format_ARGB32_Premultiplied);
    view.view->m_nViewFlags |= kViewFlagRedrawSurface;
    view.Paint();
    EXPECT_EQ(view.recorder->Count("surface"), 0);
    view.view->Resize({700, 650});
    view.image = QImage(700, 650, QImage::Format_ARGB32_Premultiplied);
    view.view->m_nViewFlags |= kViewFlagRedrawSurface;
    view.Paint();
    EXPECT_EQ(view.recorder->Count("surface"), 1);
}

TEST(PageViewPaint, TempoOnlyDrawsTheTempoMarkAndNothingElse)
{
    NewScoreSettings settings = PageSettings(kSystemTypeSolo, 1, 1);
    settings.m_nTempo = 96;
    settings.m_bShowTitle = false;
    settings.m_bShowSubtitle = false;
    settings.m_Format.m_awWords[8] = 300;
    ViewFixture view(kZoom100, {800, 600}, 1, std::move(settings));
    view.Paint();
    const std::size_t full = view.recorder->m_aCalls.size();
    view.modes = kModeTempoOnly;
    view.Paint();
    EXPECT_EQ(view.modes & kModeTempoOnly, 0u);
    EXPECT_EQ(view.recorder->Count("fill"), 0);
    EXPECT_EQ(view.recorder->Count("bitblt"), 0);
    EXPECT_GT(view.recorder->Count("text"), 0);
    EXPECT_LT(view.recorder->m_aCalls.size(), full);
}

// A tempo-only paint draws the mark over what the window shows, also when
// the next paint is to go through the memory surface (after an edit): the
// surface's pixels, a page painted before the window scrolled, stay away.
TEST(PageViewPaint, ATempoOnlyPaintKeepsWhatTheWindowShowsWhicheverWayTheNextPaintGoes)
{
    NewScoreSettings settings = PageSettings(kSystemTypeSolo, 1, 1);
    settings.m_nTempo = 96;
    ViewFixture view(kZoom100, {800, 600}, 1, std::move(settings));
    view.view->m_nViewFlags |= kViewFlagRedrawSurface;
    view.Paint();
    view.view->Scroll().ScrollToPixel(0, 250);
    view.Paint();
    const QImage shown = view.image.copy();
    view.modes = kModeTempoOnly;
    view.Paint();
    const QImage straight = view.image.copy();
    view.image = shown.copy();
    view.view->m_nViewFlags |= kViewFlagRedrawSurface;
    view.modes = kModeTempoOnly;
    view.Paint();
    EXPECT_EQ(differingPixels(straight, view.image), 0);
    EXPECT_EQ(view.recorder->Count("bitblt"), 0);
    EXPECT_NE(view.view->m_nViewFlags & kViewFlagRedrawSurface, 0)
        << "the edit's repaint is still to come";
}

// The view's page is the page the score object draws at the zoom, moved by
// the scroll position, whichever way the paint went; the workspace lies
// around it.
TEST(PageViewPaint, PageLiesWhereZoomAndScrollPutIt)
{
    for (const bool throughSurface : {false, true}) {
        ViewFixture view(kZoom50, {1500, 1000});
        ASSERT_EQ(view.drawing.Draw(), 1);
        const QImage& page = view.drawing.image;
        view.view->Scroll().ScrollToPixel(0, 300);
        if (throughSurface)
            view.view->m_nViewFlags |= kViewFlagRedrawSurface;
        view.Paint();
        const int width = page.width();
        ASSERT_LT(width, 1500);
        for (int y = 0; y < 1000; y += 7) {
            for (int x = 0; x < 1500; x += 5) {
                const QRgb expected = x < width ? page.pixel(x, y + 300) : rgbOf(kWorkspaceColour);
                ASSERT_EQ(view.image.pixel(x, y), expected) << x << "," << y << " " << throughSurface;
            }
        }
    }
}

// Staff lines at Scale(stave top + i space) on the screen, less the scroll.
TEST(PageViewPaint, StaffLinesSitWhereTheStaveIs)
{
    ViewFixture view(kZoom50, {1400, 1700});
    view.Paint();
    const QRect stave = view.drawing.StaveRect(0, 0);
    const int x = stave.left() + stave.width() / 2;
    int lines = 0;
    for (int y = stave.top() - 3; y <= stave.bottom() + 3; ++y)
        lines += PageDark(view.image.pixel(x, y)) && !PageDark(view.image.pixel(x, y - 1)) ? 1 : 0;
    EXPECT_EQ(lines, 5);
    EXPECT_TRUE(PageDark(view.image.pixel(x, stave.top())) || PageDark(view.image.pixel(x, stave.top() + 1)));
}

// Two pages in vertical true scrolling at 10 %: a gap of Scale(200), a
// one-pixel frame, two-pixel shadows, the page centred less the frame.
TEST(PageViewPaint, VerticalStripShowsBandsWithFrameAndShadow)
{
    ViewFixture view(kZoom10, {600, 900}, 2);
    view.view->SetTrueScroll(kTrueScrollVertical);
    const CScaleRatio ratio = view.view->Ratio();
    const int width = ratio.Scale(2550), height = ratio.Scale(3300);
    const int half = ratio.Scale(100);
    const int band = ratio.Scale(3300 + 200);
    const int left = (600 - width) / 2 - 3;
    view.view->Scroll().ScrollToPixel(0, 0);
    view.Paint();
    const QRgb black = qRgb(0, 0, 0);
    const QRgb workspace = rgbOf(kWorkspaceColour);
    EXPECT_EQ(view.image.pixel(left + width / 2, half - 2), workspace);
    EXPECT_EQ(view.image.pixel(left + width / 2, half), black) << "top of the frame";
    EXPECT_EQ(view.image.pixel(left + width / 2, half + height), black) << "bottom of the frame";
    EXPECT_EQ(view.image.pixel(left + width / 2, half + height + 2), black) << "shadow below";
    EXPECT_EQ(view.image.pixel(left + width / 2, half + height + 3), workspace);
    EXPECT_EQ(view.image.pixel(left + width + 2, half + height / 2), black) << "shadow right";
    EXPECT_EQ(view.image.pixel(left + width + 3, half + height / 2), workspace);
    EXPECT_EQ(view.image.pixel(left - 1, half + height / 2), workspace);
    EXPECT_EQ(view.image.pixel(left, half + height / 2), black) << "left of the frame";
    EXPECT_EQ(view.image.pixel(left + 1, half + 1), rgbOf(view.drawing.staves->m_Options.m_crPageBackground));
    // The second page, a band further down.
    EXPECT_EQ(view.image.pixel(left + width / 2, band + half), black);
    EXPECT_EQ(view.image.pixel(left + width / 2, band + half - 2), workspace);
    // Past the last page: workspace.
    EXPECT_EQ(view.image.pixel(left + width / 2, 2 * band + half + 5), workspace);
    // Painted again, the strip shows the same through the surface it kept.
    const QImage first = view.image.copy();
    view.image.fill(Qt::red);
    view.Paint();
    EXPECT_EQ(view.recorder->Count("surface"), 0);
    EXPECT_EQ(view.image, first);
}

TEST(PageViewPaint, HorizontalStripPutsPagesSideBySide)
{
    ViewFixture view(kZoom10, {900, 500}, 2);
    view.view->SetTrueScroll(kTrueScrollHorizontal);
    const CScaleRatio ratio = view.view->Ratio();
    const int height = ratio.Scale(3300);
    const int half = ratio.Scale(100);
    const int band = ratio.Scale(2550 + 200);
    const int top = (500 - height) / 2 - 3;
    view.Paint();
    EXPECT_EQ(view.image.pixel(half, top + height / 2), qRgb(0, 0, 0));
    EXPECT_EQ(view.image.pixel(band + half, top + height / 2), qRgb(0, 0, 0));
    EXPECT_EQ(view.image.pixel(band + half - 2, top + height / 2), rgbOf(kWorkspaceColour));
}

// The edge cases of zoom, navigation and true scrolling.
TEST(PageViewNavigation, ZoomNavigationAndTrueScrollingEdges)
{
    ViewFixture view(kZoom100, {800, 600}, 3);
    CPageView& v = *view.view;
    EXPECT_TRUE(v.SetZoom(11));
    EXPECT_FALSE(v.SetZoom(12)) << "index 12 stays 11";
    EXPECT_EQ(v.ZoomIndex(), 11);
    EXPECT_TRUE(v.SetZoom(-3));
    EXPECT_EQ(v.ZoomIndex(), 0);
    EXPECT_EQ(LastZoomIndex(), 0);

    // From the menu the view goes to its top-left; about a point the point
    // stays in the middle.
    v.SetZoom(kZoom50);
    v.Scroll().ScrollToPixel(200, 700);
    EXPECT_TRUE(v.SetZoom(kZoom100));
    EXPECT_EQ(v.Scroll().PixelPos().x, 0);
    EXPECT_EQ(v.Scroll().PixelPos().y, 0);
    const SPoint point{900, 1200};
    EXPECT_TRUE(v.SetZoom(10, &point));
    EXPECT_NEAR(v.Scroll().PixelPos().x + 400, 1800, 1);
    EXPECT_NEAR(v.Scroll().PixelPos().y + 300, 2400, 1);

    v.SetZoom(kZoom100);
    EXPECT_FALSE(v.PreviousPage(false)) << "first page";
    EXPECT_TRUE(v.NextPage());
    EXPECT_TRUE(v.NextPage());
    EXPECT_EQ(view.drawing.Score().GetPageIndex(v.m_nCursor), 2);
    EXPECT_FALSE(v.NextPage()) << "last page";
    EXPECT_EQ(view.drawing.Score().GetPageIndex(0), 2);
    EXPECT_TRUE(v.PreviousPage(false));
    EXPECT_EQ(v.Scroll().PixelPos().y, 3300 - 600) << "the bottom of the previous page";
    EXPECT_TRUE(v.PreviousPage(true));
    EXPECT_EQ(v.Scroll().PixelPos().y, 0) << "its top with Shift";

    v.SetTrueScroll(kTrueScrollVertical);
    EXPECT_EQ(v.m_sizeDoc.cy, 3 * (3300 + 200));
    EXPECT_TRUE(v.NextPage());
    EXPECT_EQ(v.Scroll().PixelPos().y, 3300 + 200 + 100) << "the top of the second page";
    EXPECT_TRUE(v.PreviousPage(false));
    EXPECT_EQ(v.Scroll().PixelPos().y, 100) << "in true scrolling the page's top";
}

TEST(PageViewNavigation, EmptyPageFormatGivesZeroSizes)
{
    ViewFixture view(kZoom100, {800, 600});
    // The page's, the score part's and the score's formats, all undefined.
    for (int level = 0; level < 3; ++level) {
        if (PageFormat* format = GetEffectivePageFormat(view.drawing.Context(), 0))
            *format = PageFormat{};
    }
    ASSERT_EQ(GetEffectivePageFormat(view.drawing.Context(), 0), nullptr);
    view.view->Layout({800, 600});
    EXPECT_EQ(view.view->Scroll().Y().m_nRange, 0);
    EXPECT_FALSE(view.view->Scroll().Y().Enabled());
    view.Paint();
    EXPECT_EQ(view.image.pixel(400, 300), rgbOf(kWorkspaceColour));
}

// The graphical controllers drawn over the score: every paint is bracketed
// for them, and in the overlay modes each page drawn tells them where it
// lies on the window (its origin less the scroll position).
class CRecordingControllers final : public IControllerPaint
{
public:
    void BeginControllerPaint() override { m_aCalls.push_back("begin"); }
    void SetDrawOffset(int x, int y) override
    {
        m_aCalls.push_back("offset " + std::to_string(x) + "," + std::to_string(y));
    }
    void EndControllerPaint(CDC& /*dc*/) override { m_aCalls.push_back("end"); }
    std::vector<std::string> m_aCalls;
};

TEST(PageViewPaint, ControllerOverlayLearnsWhereEachPageLies)
{
    struct Row {
        const char* name;
        std::uint8_t display; // low four bits: the controller display mode
        int trueScroll;
    };
    const Row rows[] = {
        {"invisible: no offsets", 0x10, kTrueScrollOff},
        {"background: no offsets", 0x11, kTrueScrollOff},
        {"filled view over one page", 0x12, kTrueScrollOff},
        {"line view over the pages of a strip", 0x13, kTrueScrollVertical},
    };
    for (const Row& row : rows) {
        ViewFixture view(kZoom10, {600, 900}, 2);
        CRecordingControllers controllers;
        view.view->m_pControllers = &controllers;
        view.view->SetTrueScroll(row.trueScroll);
        view.drawing.staves->m_Options.m_bControllers = row.display;
        view.view->Scroll().ScrollToPixel(0, 40);
        const SPoint pos = view.view->Scroll().PixelPos();
        view.Paint();
        std::vector<std::string> expected{"begin"};
        if ((row.display & 0x0F) >= 2 && row.trueScroll == kTrueScrollOff) {
            expected.push_back("offset " + std::to_string(-pos.x) + "," + std::to_string(-pos.y));
        } else if ((row.display & 0x0F) >= 2) {
            const CScaleRatio ratio = view.view->Ratio();
            const int half = ratio.Scale(100);
            const int band = ratio.Scale(3300 + 200);
            const int left = (600 - ratio.Scale(2550)) / 2 - 3;
            for (int page = 0; page < 2; ++page)
                expected.push_back("offset " + std::to_string(left - pos.x) + "," +
                                   std::to_string(page * band + half - pos.y));
        }
        expected.push_back("end");
        EXPECT_EQ(controllers.m_aCalls, expected) << row.name;
    }
}

} // namespace
