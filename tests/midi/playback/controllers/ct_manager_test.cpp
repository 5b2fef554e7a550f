// The controller manager over a score shown in an offscreen score view:
// the windows each display mode places, what happens to pending edits and
// cached images when the mode, the size or the score changes, the windows
// of two view rows, and what the user's drags leave in the score and its
// undo journal.

#include "controller_fixture.h"

#include "midi/playback/ct_buffer.h"
#include "midi/playback/ct_graph_window.h"
#include "platform/painter_dc.h"
#include "store/undo_journal.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace ct_manager_test
{
namespace
{

using controller_test::ControllerWindow;
using controller_test::NoteVelocities;
using controller_test::StaveAt;

constexpr int kVelocity = kControllerKindVelocity;
constexpr int kTempo = kControllerKindTempo;

// 30, 50, 70, 90 on every stave.
int rising(int, int, int chord)
{
    return 30 + 20 * chord;
}

// A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the channels are moved
// one by one. qRgb also sets full alpha, which lets the result be compared directly with a pixel
// of an RGB32 image.
QRgb rgb(COLORREF colour)
{
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Drags across the middle of a window from its left to its right edge.
void dragAcross(QWidget& window, int y)
{
    // Press and release stay one pixel inside the edges. The moves go in steps of 5 pixels and may
    // stop short of the right edge, so the release supplies the last stretch.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(1, y));
    for (int x = 1; x < window.width() - 1; x += 5)
        QTest::mouseMove(&window, QPoint(x, y));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(window.width() - 2, y));
}

int undoSteps(ScoreHeader* header)
{
    // Counts by undoing until nothing is left and then redoing as many steps, so the score ends
    // where it began and the caller can still undo. An Undo that returns 0 ends the loop without
    // being counted.
    int steps = 0;
    while (CanUndo(header) != 0 && Undo(header, nullptr) != 0)
        ++steps;
    for (int n = 0; n < steps; ++n)
        Redo(header, nullptr);
    return steps;
}

} // namespace

TEST(ControllerManager, EachModeShowsWhatItShould)
{
    ControllerWindow cw(2, 2, 4, rising);
    // What a display mode must bring: live graph windows, cached images, or neither.
    struct Row {
        const char* name;
        int mode;
        int kind;
        bool windows;
        bool images;
    };
    const Row rows[] = {
        {"invisible", kControllerModeNone, kVelocity, false, false},
        {"behind the staves", kControllerModeImages, kVelocity, false, true},
        {"filled view", kControllerModeFilled, kVelocity, true, false},
        {"line view", kControllerModeLines, kVelocity, true, false},
        {"tempo in line view", kControllerModeLines, kTempo, true, false},
        {"tempo behind the staves", kControllerModeImages, kTempo, false, true},
    };
    // The rows share one window, so each also checks that the mode before it was cleared away:
    // filled view has to drop the images that the row above it made.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cw.Show(row.mode, row.kind);
        EXPECT_EQ(cw.Manager().GraphCount() > 0, row.windows);
        EXPECT_EQ(cw.Manager().ImageCount() > 0, row.images);
        if (row.windows) {
            // System 0, stave 0 has a window in both kinds, so one key serves the velocity rows
            // and the tempo row.
            CGrCtGraphWindow* window = cw.Manager().WindowOf(cw.Key(0, 0));
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            // The title is the window's key in upper-case hexadecimal.
            EXPECT_EQ(window->windowTitle(), QString::number(cw.Key(0, 0), 16).toUpper());
            // Tempo shows over the first stave of a system only.
            EXPECT_EQ(cw.Manager().Graph(cw.Key(0, 1)) != nullptr, row.kind == kVelocity);
        }
    }
}

TEST(ControllerManager, SwitchingVelocityToTempoAppliesPendingEditsAndDropsImages)
{
    ControllerWindow cw(2, 2, 4, rising);
    cw.Show(kControllerModeImages, kVelocity);
    // There must be images to lose, or the count of 0 after the next mode change would prove
    // nothing.
    ASSERT_GT(cw.Manager().ImageCount(), 0);
    cw.Show(kControllerModeLines, kVelocity);
    EXPECT_EQ(cw.Manager().ImageCount(), 0) << "a new mode drops the images";
    CGrCtStaveGraph* graph = cw.Manager().Graph(cw.Key(0, 1));
    ASSERT_NE(graph, nullptr);
    // The values are changed directly and not by a drag, so nothing has been committed: the
    // modified flag alone marks the edit as pending.
    for (GraphPoint& point : graph->Curve().Points())
        point.value = 100;
    graph->SetModified(true);

    // The change of kind has to write the pending values before the velocity graphs go. The graph
    // pointer is not used after this, since tempo has no graph for the second stave's key.
    cw.Show(kControllerModeLines, kTempo);
    EXPECT_EQ(NoteVelocities(StaveAt(cw.Score(), 0, 1)), (std::vector<int>{100, 100, 100, 100}));
    // The unedited stave keeps its rising velocities, so only the edited stave's values went in.
    EXPECT_EQ(NoteVelocities(StaveAt(cw.Score(), 0, 0)), (std::vector<int>{30, 50, 70, 90}));
    ASSERT_NE(cw.Manager().Graph(cw.Key(0, 0)), nullptr);
    EXPECT_TRUE(cw.Manager().Graph(cw.Key(0, 0))->IsTempo());
}

TEST(ControllerManager, AResizedStaveGetsANewWindowAfterItsEditsGoIn)
{
    ControllerWindow cw(1, 2, 4, rising);
    cw.Show(kControllerModeFilled, kVelocity);
    CGrCtStaveGraph* before = cw.Manager().Graph(cw.Key(0, 0));
    ASSERT_NE(before, nullptr);
    // The rectangle is copied, because the window it came from is replaced below.
    const QRect was = cw.Manager().WindowOf(cw.Key(0, 0))->geometry();
    // Only the first bar changes, from 30 to 11, so the other three show that the rest of the
    // stave is left alone.
    before->Curve().Points()[0].value = 11;
    before->SetModified(true);

    // One zoom step changes the size of the stave's band; the window for the new size comes with
    // the repaint, so window and graph are looked up again after it.
    cw.view->SetZoom(cw.view->PageView().ZoomIndex() + 1);
    cw.Repaint();
    CGrCtGraphWindow* window = cw.Manager().WindowOf(cw.Key(0, 0));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->geometry().size(), was.size());
    EXPECT_EQ(NoteVelocities(StaveAt(cw.Score(), 0, 0)), (std::vector<int>{11, 50, 70, 90}));
    EXPECT_EQ(cw.Manager().Graph(cw.Key(0, 0))->Curve().Points()[0].value, 11)
        << "the new window reads the score";
    // The new graph starts from stored values and has nothing pending.
    EXPECT_FALSE(cw.Manager().Graph(cw.Key(0, 0))->IsModified());
}

TEST(ControllerManager, AStaveInTwoViewRowsHasLinkedWindows)
{
    ControllerWindow cw(1, 2, 4, rising);
    CEMFView second(cw.Doc(), &cw.modes);
    // The two views must differ in this number: it puts row 2 in the second view's keys, while the
    // fixture's view has row 1.
    second.PageView().m_nCursor = 2;
    second.Staves().m_Options = cw.view->Staves().m_Options;
    CControllerViewPaint paint(second, cw.Doc());
    second.PageView().m_pControllers = &paint;
    second.resize(1000, 800);
    second.show();
    second.OnUpdate(0);
    cw.Show(kControllerModeLines, kVelocity);
    // Show sets the mode of the fixture's own view only, so the second view gets the same byte by
    // hand and is then painted, and its posted work run, as Repaint does for the first.
    second.Staves().m_Options.m_bControllers = cw.view->Staves().m_Options.m_bControllers;
    second.viewport()->grab();
    QCoreApplication::sendPostedEvents();

    // The mask removes row 1 before row 2 goes in; without it the two would combine to row 3. The
    // 2 is unsigned because shifted by 30 it does not fit a signed int.
    const ControllerKey otherRow = (cw.Key(0, 0) & kKeyStaveBits) | 2u << 30;
    CGrCtStaveGraph* first = cw.Manager().Graph(cw.Key(0, 0));
    CGrCtStaveGraph* linked = cw.Manager().Graph(otherRow);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(linked, nullptr);
    // Each graph links to the others of the same stave and not to itself, so two views give one
    // link.
    ASSERT_EQ(first->Links().size(), 1u);
    EXPECT_EQ(first->Links().front(), linked);

    CGrCtGraphWindow* window = cw.Manager().WindowOf(cw.Key(0, 0));
    ASSERT_NE(window, nullptr);
    // Half the height stands for about 127 / 2 = 63.5, hence the 64 with a tolerance of 2 below.
    dragAcross(*window, window->height() / 2);
    // The drag went to the first window only, so equal curves mean that the link carried the
    // values over.
    EXPECT_EQ(linked->Curve().Points().size(), first->Curve().Points().size());
    for (std::size_t i = 0; i < first->Curve().Points().size(); ++i)
        EXPECT_EQ(linked->Curve().Points()[i].value, first->Curve().Points()[i].value);
    const std::vector<int> velocities = NoteVelocities(StaveAt(cw.Score(), 0, 0));
    for (int v : velocities)
        EXPECT_NEAR(v, 64, 2) << "the bars were dragged to the middle";
    // The commit must leave neither graph pending, although only one of them was dragged.
    EXPECT_FALSE(first->IsModified());
    EXPECT_FALSE(linked->IsModified());
    // paint is declared after second and so is destroyed before it; the view must let go of the
    // pointer first.
    second.PageView().m_pControllers = nullptr;
}

TEST(ControllerManager, ImagesArePaintedOncePerKeyUntilAnEditDropsOne)
{
    ControllerWindow cw(2, 2, 4, rising);
    // An edit of the second stave of the first system, as the note editing
    // reports it through cursor 0.
    const auto editSecondStave = [&cw] {
        CScore& score = cw.Score();
        ScoreContext* context = score.GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, 0);
        SelectStave(context, 0, 1);
        // Nothing in the score is changed here: the call only reports where an edit took place,
        // taken from cursor 0, which is why that cursor is walked to the stave first.
        score.SetControllerPosition(0);
    };
    cw.Show(kControllerModeImages, kTempo);
    // ImagesPainted counts paintings over time and ImageCount the images now held. They agree here
    // because this is the first mode shown and nothing has been dropped yet.
    const int tempoImages = cw.Manager().ImagesPainted();
    EXPECT_EQ(tempoImages, cw.Manager().ImageCount());
    EXPECT_TRUE(cw.Manager().HasImage(cw.Key(0, 0)));
    EXPECT_FALSE(cw.Manager().HasImage(cw.Key(0, 1))) << "tempo: the first stave only";
    cw.Repaint();
    EXPECT_EQ(cw.Manager().ImagesPainted(), tempoImages) << "a repaint uses the cache";
    // The tempo curve is the system's, drawn over its first stave: an edit
    // of another stave of the system drops that image, not the next
    // system's.
    editSecondStave();
    // The edit was reported for stave 1, but the tempo image is kept under the system's first
    // stave, so that is the key that has to go.
    EXPECT_FALSE(cw.Manager().HasImage(cw.Key(0, 0)));
    EXPECT_TRUE(cw.Manager().HasImage(cw.Key(1, 0)));
    cw.Repaint();
    // Exactly one more painting: the dropped image is made again and the other system's comes from
    // the cache.
    EXPECT_EQ(cw.Manager().ImagesPainted(), tempoImages + 1);

    cw.Show(kControllerModeImages, kVelocity);
    // In velocity every stave has its own image, so the second stave now has one to drop.
    ASSERT_TRUE(cw.Manager().HasImage(cw.Key(0, 1)));
    const int painted = cw.Manager().ImagesPainted();
    StaveAt(cw.Score(), 0, 1);
    editSecondStave();
    EXPECT_FALSE(cw.Manager().HasImage(cw.Key(0, 1)));
    // Unlike tempo, an edit of one stave leaves the image of its neighbour in the same system
    // alone.
    EXPECT_TRUE(cw.Manager().HasImage(cw.Key(0, 0)));
    cw.Repaint();
    EXPECT_EQ(cw.Manager().ImagesPainted(), painted + 1);
}

// What a band shows behind its stave is the key's cached picture stretched
// onto it nearest pixel by nearest pixel, as a stretch of the whole picture
// to the band's size puts it there: at the size it was painted for, at
// sizes no multiple of it, smaller, within the clip only; and the same
// again from the cache.
TEST(ControllerManager, ABandShowsItsPictureStretchedOntoIt)
{
    ControllerWindow cw(1, 1, 4, rising);
    cw.Show(kControllerModeImages, kVelocity);
    const ControllerKey key = cw.Key(0, 0);
    const QImage* picture = cw.Manager().ImageOf(key);
    ASSERT_NE(picture, nullptr);
    const int width = picture->width();
    const int height = picture->height();
    // Large enough for the widest band, which ends at 3 + 4 * width + 7 = 4 * width + 10, and for
    // the lowest, which ends at 4 * height + 14.
    const LRect everywhere{0, 0, 4 * width + 40, 4 * height + 40};
    struct Band {
        const char* name;
        LRect rect;
        LRect clip;
    };
    // The first band is exactly four times the picture, the second a little more so that the
    // columns and rows repeat unevenly, and the third is narrower and lower than the first. The
    // last has the first band's place with a clip that lies inside it on all sides.
    const Band bands[] = {
        {"as painted", {7, 5, 7 + 4 * width, 5 + 4 * height}, everywhere},
        {"no multiple", {3, 11, 3 + 4 * width + 7, 11 + 4 * height + 3}, everywhere},
        {"smaller", {0, 0, 3 * width - 1, 2 * height + 1}, everywhere},
        {"clipped",
         {7, 5, 7 + 4 * width, 5 + 4 * height},
         {20, 9 + 2 * height, 4 * width - 30, 3 + 3 * height}},
    };
    // A DIB's rows run from the bottom up while a QImage stores the top row first, so the pixels
    // start at the last scan line and the stride is negative.
    const DibPixels bitmap{width, height, 32, -static_cast<std::int64_t>(picture->bytesPerLine()),
                           picture->constScanLine(height - 1)};
    const int painted = cw.Manager().ImagesPainted();
    for (const Band& band : bands) {
        SCOPED_TRACE(band.name);
        const LRect& r = band.rect;
        const auto stretched = CPainterDC::CreateImageDC(r.Width(), r.Height(), 96);
        // The whole picture is stretched to the full band first and clipped only when it is drawn
        // below. A clip must therefore not change which source pixel lands where.
        ASSERT_TRUE(stretched->StretchDIBits({0, 0, r.Width(), r.Height()}, {0, 0, width, height},
                                             bitmap, SRCCOPY));
        QImage expected(everywhere.Width(), everywhere.Height(), QImage::Format_RGB32);
        // A grey ground shows up any pixel painted outside the band or the clip, since the images
        // are compared whole.
        expected.fill(QColor(90, 90, 90));
        const QImage before = expected.copy();
        {
            QPainter painter(&expected);
            painter.setClipRect(
                QRect(band.clip.left, band.clip.top, band.clip.Width(), band.clip.Height()));
            painter.drawImage(QPoint(r.left, r.top), *stretched->Image());
        }
        // The second pass draws the same key into the same rectangle again and must match to the
        // pixel.
        for (const char* pass : {"first", "from the cache"}) {
            SCOPED_TRACE(pass);
            // Each pass starts from the untouched ground, so the second cannot pass on what the
            // first left behind.
            QImage drawn = before.copy();
            {
                // The inner block ends the device context before the image is compared.
                CPainterDC dc(drawn);
                dc.IntersectClipRect(band.clip);
                cw.Manager().DrawControllerImage(key, r, dc);
            }
            EXPECT_EQ(drawn, expected);
        }
        EXPECT_EQ(cw.Manager().ImagesPainted(), painted) << "the picture is painted once";
    }
}

TEST(ControllerManager, AWindowScrolledOutOfTheViewStaysHidden)
{
    // Six systems run past the bottom of the 800-pixel view, so scrolling to the end takes the
    // first one out of sight.
    ControllerWindow cw(6, 2, 4, rising);
    cw.Show(kControllerModeFilled, kVelocity);
    CGrCtGraphWindow* window = cw.Manager().WindowOf(cw.Key(0, 0));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QScrollBar* bar = cw.view->verticalScrollBar();
    bar->setValue(bar->maximum());
    cw.Repaint();
    // Looked up again after the scroll. The manager may have removed the window or only hidden it;
    // both are accepted.
    window = cw.Manager().WindowOf(cw.Key(0, 0));
    if (window != nullptr) {
        EXPECT_FALSE(window->isVisible());
    }
    // Without this count the test would also pass if scrolling simply hid all windows.
    int shown = 0;
    for (int system = 0; system < 6; ++system)
        for (int stave = 0; stave < 2; ++stave)
            if (CGrCtGraphWindow* other = cw.Manager().WindowOf(cw.Key(system, stave)))
                shown += other->isVisible() ? 1 : 0;
    EXPECT_GT(shown, 0) << "the staves scrolled in show theirs";
}

// Bar heights on the screen in line view (window pixels) and behind the
// staves (the image stretched from a quarter of the band's size).
TEST(ControllerManager, BarsOnTheScreenStandAsHighAsTheVelocities)
{
    ControllerWindow cw(1, 1, 4, rising);
    cw.Show(kControllerModeLines, kVelocity);
    CGrCtGraphWindow* window = cw.Manager().WindowOf(cw.Key(0, 0));
    ASSERT_NE(window, nullptr);
    const QImage screen = cw.Screen();
    // Column 0 of the screen is left out because the search for bar edges below reads the pixel at
    // x - 1.
    const QRect band = window->geometry().intersected(screen.rect().adjusted(1, 0, 0, 0));
    const QRgb curve = rgb(kVelocityCurveColour);
    std::vector<int> heights;
    for (int x = band.left(); x <= band.right(); ++x) {
        // The topmost curve-coloured pixel of this column, or -1 where there is no bar.
        int top = -1;
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (screen.pixel(x, y) == curve) {
                top = y;
                break;
            }
        // A bar is several columns wide at times, so it is measured only at its first column,
        // where the pixel to the left at the band's bottom is not curve-coloured. The height
        // counts both ends: a top on the band's last row gives 1.
        if (top >= 0 && (heights.empty() || screen.pixel(x - 1, band.bottom()) != curve))
            heights.push_back(band.top() + band.height() - top);
    }
    ASSERT_EQ(heights.size(), 4u);
    // The full band stands for 127, so on a band 254 pixels high velocity 30 would be 60 pixels
    // and velocity 90 would be 180.
    for (int chord = 0; chord < 4; ++chord)
        EXPECT_NEAR(heights[chord], rising(0, 0, chord) * band.height() / 127.0, 1.0) << chord;
    // Behind the bars the staff's music, dimmed: its five lines cross the
    // band (this is the staff cursor 0 stands on).
    const QRgb dimmed = rgb(cw.view->Staves().m_Options.m_crDimmed);
    int lineRows = 0;
    // Counts the dimmed rows of a single column near the left edge; a staff line may be more than
    // one pixel thick, hence at least 5.
    for (int y = band.top(); y <= band.bottom(); ++y)
        lineRows += screen.pixel(band.left() + 5, y) == dimmed ? 1 : 0;
    EXPECT_GE(lineRows, 5) << "the staff lines behind the curve";

    cw.Show(kControllerModeImages, kVelocity);
    const QImage behind = cw.Screen();
    const QRgb image = rgb(kVelocityImageColour);
    const QRgb plot = rgb(kControllerImagePlot);
    // Image mode has no window to ask for its place, so the band is found by its colours. The
    // limits start crossed over, and if no such pixel turns up the bottom stays at -1 and the
    // assertion after the loop fails.
    int bandTop = behind.height();
    int bandBottom = -1;
    // The columns still come from the line view's window; only the top and bottom are searched for
    // anew.
    for (int y = 0; y < behind.height(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (behind.pixel(x, y) == plot || behind.pixel(x, y) == image) {
                bandTop = std::min(bandTop, y);
                bandBottom = std::max(bandBottom, y);
            }
    ASSERT_GT(bandBottom, bandTop);
    const double bandHeight = bandBottom - bandTop + 1;
    // One pixel of the image covers this many of the screen's.
    const double pixel = bandHeight / std::floor(bandHeight / 4);
    std::vector<int> imageHeights;
    for (int x = band.left(); x <= band.right(); ++x) {
        int top = -1;
        for (int y = bandTop; y <= bandBottom; ++y)
            if (behind.pixel(x, y) == image) {
                top = y;
                break;
            }
        // Again one measurement for each bar, taken at its left edge, now against the bottom of
        // the band that was found.
        if (top >= 0 && (imageHeights.empty() || behind.pixel(x - 1, bandBottom) != image))
            imageHeights.push_back(bandBottom + 1 - top);
    }
    ASSERT_EQ(imageHeights.size(), 4u);
    // A bar in the image can only end on a whole image row, so the height may be off by one
    // stretched row and a pixel of rounding.
    for (int chord = 0; chord < 4; ++chord)
        EXPECT_NEAR(imageHeights[chord], rising(0, 0, chord) * bandHeight / 127.0, pixel + 1)
            << chord;
}

// A drag in a velocity window is one stave edit: Undo gives the notes back.
TEST(ControllerCommits, AVelocityDragIsOneStaveEdit)
{
    ControllerWindow cw(1, 2, 4, rising);
    cw.Show(kControllerModeLines, kVelocity);
    CGrCtGraphWindow* window = cw.Manager().WindowOf(cw.Key(0, 1));
    ASSERT_NE(window, nullptr);
    ScoreHeader* header = cw.Doc().GetHeader();
    // Showing the controllers must not have made an undo step, or the count of 1 below would not
    // belong to the drag.
    ASSERT_EQ(CanUndo(header), 0);
    // A quarter of the way down leaves three quarters of the range: 127 * 3 / 4 is about 95.
    dragAcross(*window, window->height() / 4);
    const std::vector<int> dragged = NoteVelocities(StaveAt(cw.Score(), 0, 1));
    for (int v : dragged)
        EXPECT_NEAR(v, 95, 2);
    // The commit has to write both velocity bytes, 13 and 14, with the same value.
    EXPECT_EQ(NoteVelocities(StaveAt(cw.Score(), 0, 1), 14), dragged);
    EXPECT_TRUE(cw.Doc().IsModified());
    // The drag sends many mouse moves but may leave only one step. The count redoes what it undid,
    // so the Undo below finds that step again.
    EXPECT_EQ(undoSteps(header), 1);
    EXPECT_EQ(Undo(header, nullptr), 512) << "a stave edit";
    EXPECT_EQ(NoteVelocities(StaveAt(cw.Score(), 0, 1)), (std::vector<int>{30, 50, 70, 90}));
}

TEST(ControllerCommits, ATempoDragIsOneTransactionAndAClickThatChangesNothingNone)
{
    ControllerWindow cw(1, 1, 4, rising);
    cw.Show(kControllerModeLines, kTempo);
    CGrCtGraphWindow* window = cw.Manager().WindowOf(cw.Key(0, 0));
    ASSERT_NE(window, nullptr);
    CGrCtStaveGraph* graph = cw.Manager().Graph(cw.Key(0, 0));
    ScoreHeader* header = cw.Doc().GetHeader();

    // The height of the curve's value: a click there changes nothing.
    const int value = graph->Curve().ValueAt(0, graph->Curve().m_nStartValue);
    int px = 0;
    int py = 0;
    // The score has no tempo points yet, so the value read at x 0 also holds at x 100, where the
    // click lands.
    graph->ValueToPixel(100, value, px, py);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(px, py));
    EXPECT_EQ(CanUndo(header), 0) << "no transaction";
    EXPECT_FALSE(cw.Doc().IsModified());

    dragAcross(*window, window->height() / 4);
    // The window and graph are looked up again, and the score's context is read only now, since
    // the commit may have put others in their place.
    window = cw.Manager().WindowOf(cw.Key(0, 0));
    graph = cw.Manager().Graph(cw.Key(0, 0));
    ASSERT_NE(graph, nullptr);
    EXPECT_FALSE(graph->IsModified());
    // The graph must hold the drawn points after the commit, and the stored length below shows
    // that they reached the score as well.
    ASSERT_GT(graph->Curve().Count(), 0) << "the window shows the points it drew";
    ScoreContext* after = cw.Score().GetContext();
    EXPECT_GT(after->m_nControllerLength, 0) << "the drawn points are stored";
    EXPECT_TRUE(cw.Doc().IsModified());
    EXPECT_EQ(undoSteps(header), 1);
    ScoreContext* previous = nullptr;
    // For a tempo step Undo hands back a score context, and the earlier state is checked on that
    // one and not on the context read after the drag.
    ASSERT_NE(Undo(header, &previous), 0);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->m_nControllerLength, 0) << "Undo gives the score without them";
}

} // namespace ct_manager_test
