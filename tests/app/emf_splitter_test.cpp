// The score window's rows: the image row is added on top only when the
// page has a scan and the bound MIDI document is not playing, the notation
// view stays the same object whichever row goes, and the rows keep their
// heights as the window is resized.

#include "app/emf_splitter.h"
#include "app/score_midi_seam.h"
#include "page_drawing_fixture.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "view/ui/emf_view.h"
#include "view/zoom_table.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStyle>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

// A binding whose MIDI document plays or not, as the test says.
class PlayingLink : public IScoreMidiLink
{
public:
    bool IsPlaying(CEMFDoc& /*doc*/) override { return m_bPlaying; }
    bool m_bPlaying = false;
};

struct SplitterFixture {
    explicit SplitterFixture(bool withScan)
        : drawing(PageSettings(kSystemTypeSolo, 2, 3)),
          splitter(drawing.doc, &modes, link)
    {
        if (withScan)
            namePage(std::string(ORVANTA_IMAGE_PAGES) + "/melody.tif");
        splitter.m_onPanesChanged = [this](CEMFView& notation) { notified = &notation; };
        splitter.resize(800, 700);
        splitter.show();
        splitter.NotationView().OnUpdate(kHintRedrawAll);
    }

    void namePage(const std::string& path)
    {
        ScoreContext* context = drawing.Context();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        ASSERT_NE(SelectPage(context, 0, 0), 0);
        char* name = GetPageName(context, 0);
        ASSERT_NE(name, nullptr);
        std::strncpy(name, path.c_str(), 255);
        SetPageTag(context, 0, 1);
    }

    PageDrawing drawing;
    std::uint32_t modes = 0;
    PlayingLink link;
    CEMFSplitter splitter;
    CEMFView* notified = nullptr;
};

TEST(EMFSplitter, ImageRowOnlyWithAScanAndWhileNothingPlays)
{
    struct Row {
        const char* name;
        bool scan;
        bool playing;
        int rows;
    };
    const Row rows[] = {
        {"no scan of the page", false, false, 1},
        {"its MIDI document plays", true, true, 1},
        // A score without a binding (nothing plays) may show its page.
        {"scan, nothing playing", true, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SplitterFixture window(row.scan);
        window.link.m_bPlaying = row.playing;
        CEMFView* notation = &window.splitter.NotationView();
        EXPECT_EQ(window.splitter.SplitRow(300), row.rows);
        EXPECT_EQ(window.splitter.GetRowCount(), row.rows);
        EXPECT_EQ(window.splitter.count(), row.rows);
        EXPECT_EQ(&window.splitter.NotationView(), notation);
        if (row.rows == 1) {
            EXPECT_EQ(window.splitter.ImageView(), nullptr);
            EXPECT_EQ(window.notified, nullptr);
            continue;
        }
        // The new row is the image pane, on top; the notation view moved below.
        ASSERT_NE(window.splitter.ImageView(), nullptr);
        EXPECT_EQ(window.splitter.GetPane(0), window.splitter.ImageView());
        EXPECT_TRUE(window.splitter.GetPane(0)->IsImagePane());
        EXPECT_EQ(window.splitter.GetPane(1), notation);
        EXPECT_FALSE(notation->IsImagePane());
        EXPECT_EQ(window.splitter.widget(1), notation);
        EXPECT_EQ(window.splitter.sizes().front(), 300);
        EXPECT_EQ(notation->m_pOtherPane, window.splitter.ImageView());
        // The binding's notifications go to the notation view.
        EXPECT_EQ(window.notified, notation);
        // A second request changes nothing.
        CEMFView* image = window.splitter.ImageView();
        window.splitter.OnShowImageRow(100);
        EXPECT_EQ(window.splitter.ImageView(), image);
    }
}

TEST(EMFSplitter, NotationViewSurvivesWhicheverRowGoes)
{
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        SplitterFixture window(true);
        CEMFView& notation = window.splitter.NotationView();
        notation.SetZoom(8);
        notation.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        const SPoint scrolled = notation.PageView().Scroll().PixelPos();
        ASSERT_GT(scrolled.y, 0);
        ASSERT_EQ(window.splitter.SplitRow(250), 2);
        window.notified = nullptr;
        window.splitter.DeleteView(row);
        EXPECT_EQ(window.splitter.GetRowCount(), 1);
        EXPECT_EQ(window.splitter.count(), 1);
        EXPECT_EQ(window.splitter.ImageView(), nullptr);
        EXPECT_EQ(window.splitter.GetPane(0), &notation);
        EXPECT_EQ(&window.splitter.NotationView(), &notation);
        EXPECT_EQ(notation.m_pOtherPane, nullptr);
        EXPECT_EQ(notation.PageView().ZoomIndex(), 8);
        EXPECT_EQ(notation.PageView().Scroll().PixelPos().y, scrolled.y);
        EXPECT_EQ(window.notified, &notation);
    }
}

TEST(EMFSplitter, ImageRowTakesHalfOfWhatIsLeftWhenResized)
{
    struct Row {
        int height;
        int scrollBar;
        int ideal;
    };
    // Half of (height - scroll bar - 10), never below 20.
    const Row rows[] = {{700, 16, 337}, {511, 16, 242}, {60, 16, 20}, {0, 16, 20}};
    for (const Row& row : rows)
        EXPECT_EQ(IdealImageRowHeight(row.height, row.scrollBar), row.ideal) << row.height;

    SplitterFixture window(true);
    ASSERT_EQ(window.splitter.SplitRow(100), 2);
    window.splitter.resize(800, 640);
    const int scrollBar = window.splitter.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(window.splitter.sizes().front(), IdealImageRowHeight(640, scrollBar));
    EXPECT_EQ(window.splitter.sizes().front() + window.splitter.sizes().back() +
                  window.splitter.handleWidth(),
              640);
}

// The scan above shows the part of the page the notation below shows: a
// scroll of either pane, by its bar, its wheel or a step, moves both alike
// (the scan stayed at the top of the page).
TEST(EMFSplitter, TheScanScrollsWithTheNotation)
{
    struct Row {
        const char* name;
        bool scrollScan; // else the notation is scrolled
        std::function<void(CEMFView&)> scroll;
    };
    const Row rows[] = {
        {"the notation's bar, a page down", false,
         [](CEMFView& view) {
             view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
         }},
        {"the notation's bar, a line right", false,
         [](CEMFView& view) {
             view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         }},
        {"the notation's thumb dragged", false,
         [](CEMFView& view) { view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2); }},
        {"the wheel over the notation", false,
         [](CEMFView& view) {
             QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)),
                               QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(view.viewport(), &wheel);
         }},
        {"the scan's bar, a page down", true,
         [](CEMFView& view) {
             view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SplitterFixture window(true);
        ASSERT_EQ(window.splitter.SplitRow(250), 2);
        CEMFView& notation = window.splitter.NotationView();
        CEMFView& scan = *window.splitter.ImageView();
        notation.SetZoom(9);
        const SPoint before = notation.PageView().Scroll().PixelPos();
        row.scroll(row.scrollScan ? scan : notation);
        const SPoint shown = notation.PageView().Scroll().PixelPos();
        const SPoint scanned = scan.PageView().Scroll().PixelPos();
        EXPECT_TRUE(shown.x != before.x || shown.y != before.y) << "nothing scrolled";
        EXPECT_EQ(scanned.x, shown.x);
        EXPECT_EQ(scanned.y, shown.y);
    }
}

} // namespace
