// The score view's image pane: the scanned pages (1-bit Group 4 pages
// engraved by LilyPond) drawn in the configured ink and background colours
// where the pages lie, three of them kept decoded with the least recently
// used one given up, and the workspace where a page's image does not load.

#include "view_fixture.h"

#include "images/image_wrapper.h"
#include "store/score_access.h"
#include "view/page_images.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <set>
#include <string>

namespace
{

using view_test::rgbOf;
using view_test::ViewFixture;

constexpr int kZoom25 = 6;
const std::string kPages = ORVANTA_IMAGE_PAGES;

// Names page `page` of the fixture's score after `path`, page `tag` of it
// (from 1, as recognition and Associate Image Files store it).
void NamePage(ViewFixture& view, int page, const std::string& path, int tag)
{
    ScoreContext* context = view.drawing.Context();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    ASSERT_NE(SelectPage(context, 0, page), 0);
    char* name = GetPageName(context, 0);
    ASSERT_NE(name, nullptr);
    std::strncpy(name, path.c_str(), 255);
    SetPageTag(context, 0, tag);
    SelectPage(context, 0, 0);
}

// Four pages: the three of three_pages.tif and the melody.
void NameFourPages(ViewFixture& view)
{
    for (int page = 0; page < 3; ++page)
        NamePage(view, page, kPages + "/three_pages.tif", page + 1);
    NamePage(view, 3, kPages + "/melody.tif", 1);
}

// The colours found inside `area` of the image.
std::set<QRgb> coloursIn(const QImage& image, const QRect& area)
{
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y) | 0xFF000000u);
    return colours;
}

TEST(ImagePane, LeastRecentlyUsedPageIsLoadedAgain)
{
    ViewFixture view(kZoom25, {600, 400}, 4);
    NameFourPages(view);
    CPageImageFiles files(view.drawing.Score(), {});
    CImageSlots cache;
    ScoreContext* context = view.drawing.Context();
    struct Step {
        const char* name;
        int page;
        int loads; // after the step
    };
    const Step steps[] = {
        {"first page", 0, 1},
        {"second page", 1, 2},
        {"third page", 2, 3},
        {"first again is held", 0, 3},
        {"fourth takes the second's slot", 3, 4},
        {"third still held", 2, 4},
        {"second read again, the first given up", 1, 5},
        {"first read again, the fourth given up", 0, 6},
        {"second still held", 1, 6},
        {"fourth read again", 3, 7},
    };
    for (const Step& step : steps) {
        ResetCursor(context, 1);
        SelectScorePart(context, 1, 0);
        ASSERT_NE(SelectPage(context, 1, step.page), 0) << step.name;
        const int slot = cache.SlotFor(files, 1, 0, step.page, 25, true);
        EXPECT_EQ(cache.Loads(), step.loads) << step.name;
        EXPECT_EQ(cache.Key(slot).m_nPage, step.page) << step.name;
        EXPECT_EQ(cache.Key(slot).m_nAge, 0) << step.name;
        EXPECT_NE(cache.Image(slot).GetBits(), nullptr) << step.name;
        std::set<int> ages;
        for (int n = 0; n < CImageSlots::kSlots; ++n)
            ages.insert(cache.Key(n).m_nAge);
        EXPECT_EQ(ages.count(0), 1u) << step.name;
        EXPECT_LE(*ages.rbegin(), 2) << step.name;
    }
}

TEST(ImagePane, OneBitPageTakesTheInkAndBackgroundColours)
{
    ViewFixture view(kZoom25, {700, 900}, 1);
    // A one-page file's page is its page 1.
    NamePage(view, 0, kPages + "/melody.tif", 1);
    CPageImageFiles files(view.drawing.Score(), {});
    CPageView& pane = *view.view;
    pane.m_bImagePane = true;
    pane.m_pPageImages = &files;
    struct Colours {
        const char* name;
        COLORREF ink;
        COLORREF background;
    };
    const Colours rows[] = {
        {"blue on cream", RGB(0, 0, 200), RGB(255, 255, 192)},
        {"changed and prepared again", RGB(150, 0, 0), RGB(200, 255, 200)},
    };
    for (const Colours& row : rows) {
        pane.m_Images.m_crInk = row.ink;
        pane.m_Images.m_crBackground = row.background;
        pane.m_Images.Reset();
        pane.Layout({700, 900});
        ASSERT_NE(pane.m_nViewFlags & kViewFlagHasImages, 0) << row.name;
        view.Paint();
        LRect shown;
        pane.m_Images.Image(0).GetDisplayRect(&shown);
        ASSERT_GT(shown.Width(), 300) << row.name;
        const QRect page(0, 0, std::min(shown.Width(), 700), std::min(shown.Height(), 900));
        EXPECT_EQ(coloursIn(view.image, page),
                  (std::set<QRgb>{rgbOf(row.ink), rgbOf(row.background)}))
            << row.name;
        if (shown.Width() < 700) {
            EXPECT_EQ(view.image.pixel(shown.Width() + 2, 10) | 0xFF000000u,
                      rgbOf(kWorkspaceColour))
                << row.name;
        }
    }
}

// A scrolled pane shows the page moved by the scroll, the part the pane
// shows at the top-left of the page scrolled to it (it showed the part
// beyond it, pushed down or right by the scroll over a grey band); and a
// strip that a scroll uncovers, painted alone, shows what a paint of the
// whole pane shows there.
TEST(ImagePane, AScrolledPaneShowsThePageMovedByTheScroll)
{
    constexpr int kWidth = 600;
    constexpr int kHeight = 300;
    struct Row {
        const char* name;
        SPoint scroll;
        LRect strip;
    };
    const Row rows[] = {
        {"scrolled down, the strip at the bottom", {0, 150}, {0, 220, kWidth, kHeight}},
        {"scrolled across and down, the strip at the right", {30, 60}, {480, 0, kWidth, kHeight}},
        {"scrolled down a little, a strip in the middle", {0, 40}, {0, 100, kWidth, 140}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewFixture view(kZoom25, {kWidth, kHeight}, 1);
        NamePage(view, 0, kPages + "/melody.tif", 1);
        CPageImageFiles files(view.drawing.Score(), {});
        CPageView& pane = *view.view;
        pane.m_bImagePane = true;
        pane.m_pPageImages = &files;
        pane.Layout({kWidth, kHeight});
        pane.Scroll().ScrollToPixel(0, 0);
        view.Paint();
        const QImage top = view.image.copy();
        pane.Scroll().ScrollToPixel(row.scroll.x, row.scroll.y);
        const SPoint at = pane.Scroll().PixelPos();
        ASSERT_EQ(at.x, row.scroll.x);
        ASSERT_EQ(at.y, row.scroll.y);
        view.Paint();
        const QImage whole = view.image.copy();
        const QRect shared(0, 0, kWidth - at.x, kHeight - at.y);
        EXPECT_TRUE(whole.copy(shared) == top.copy(shared.translated(at.x, at.y)))
            << "the pane does not show the page moved by the scroll";
        EXPECT_GT(coloursIn(whole, shared).count(rgbOf(pane.m_Images.m_crInk)), 0u)
            << "no ink of the page shows";
        view.image.fill(Qt::red);
        view.Paint(row.strip);
        const QRect strip(row.strip.left, row.strip.top, row.strip.Width(), row.strip.Height());
        EXPECT_TRUE(view.image.copy(strip) == whole.copy(strip))
            << "the strip differs from the whole pane's paint";
    }
}

// A page whose image file is there but does not read shows the workspace
// over its whole band, not what the surface held before.
TEST(ImagePane, PageWhoseImageDoesNotLoadShowsTheWorkspace)
{
    QTemporaryDir folder;
    const std::string broken = folder.filePath("broken.tif").toStdString();
    {
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("II*\0not a page", 14);
    }
    for (const int mode : {kTrueScrollOff, kTrueScrollVertical}) {
        ViewFixture view(kZoom25, {700, 900}, 2);
        NamePage(view, 0, broken, 0);
        NamePage(view, 1, kPages + "/melody.tif", 1);
        CPageImageFiles files(view.drawing.Score(), {});
        CPageView& pane = *view.view;
        pane.m_bImagePane = true;
        pane.m_pPageImages = &files;
        pane.SetTrueScroll(mode);
        pane.Layout({700, 900});
        pane.Scroll().ScrollToPixel(0, 0);
        view.Paint();
        // The first page's band, its top-left quarter at least.
        EXPECT_EQ(coloursIn(view.image, QRect(0, 0, 300, 400)), (std::set<QRgb>{rgbOf(kWorkspaceColour)}))
            << mode;
        if (mode == kTrueScrollVertical) {
            // The second page's image lies on its band, below the first.
            PageBand band;
            ASSERT_TRUE(pane.FirstPageBand(0, 0, band));
            const int second = band.length + pane.Ratio().Scale(pane.m_nPageGap / 2);
            pane.Scroll().ScrollToPixel(0, second);
            view.image.fill(Qt::red);
            view.Paint();
            const std::set<QRgb> colours = coloursIn(view.image, QRect(band.crossOffset, 0, 300, 300));
            EXPECT_TRUE(colours.count(rgbOf(pane.m_Images.m_crBackground)) == 1);
            EXPECT_EQ(colours.count(qRgb(255, 0, 0)), 0u);
        }
    }
}

} // namespace
