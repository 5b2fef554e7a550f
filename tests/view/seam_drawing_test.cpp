// What the store draws itself, now through the device context and the staff
// metrics: the glissando between two stems and the metronome mark.

#include "staff_drawing_fixture.h"

#include "store/records/mark_records.h"
#include "store/stem_cursor.h"
#include "store/tagged_cursors.h"

#include <gtest/gtest.h>

namespace
{

// A single-note chord at x with its stem up: the stem's box (x, 0)-(x+10,
// 30). The stem's offset.
int singleNote(StaveWriter& writer, int x)
{
    return writer.Chord(x, {StemPlan{}}) + 24;
}

} // namespace

TEST(GlissandoDrawing, TheLineRunsFromStemTipToStemTipOneUnitThick)
{
    for (const int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        StaffDrawing d;
        d.ratio = {1, zoom};
        d.NewImage(250);
        StaveWriter writer = d.Writer();
        const int from = singleNote(writer, 200);
        writer.Barline(500);
        singleNote(writer, 800);
        CStemCursor stem(&d.score, 1, from);
        ASSERT_GT(stem.AddGlissando(), 0);
        CStaffMetrics m = d.Metrics();
        d.dc->SetTextColor(RGB(0, 0, 0));
        stem.DrawGlissando(*d.dc, m, 0, 0);
        // From the first stem's right at its bottom to the second's left.
        const int y = (kStaffTop + 30) / zoom;
        const std::optional<QRect> ink = d.Ink({}, QRect(0, 0, 4000, 4000));
        ASSERT_TRUE(ink);
        const int half = m.m_nZoomUnit / 2;
        EXPECT_NEAR(ink->left(), (kStaffLeft + 210) / zoom - half, 1);
        EXPECT_NEAR(ink->right(), (kStaffLeft + 800) / zoom + half, 1);
        EXPECT_NEAR((ink->top() + ink->bottom()) / 2.0, y, 1);
        EXPECT_NEAR(ink->height(), m.m_nZoomUnit, 1);
    }
}

TEST(MetronomeMarkDrawing, ADottedQuarterEqualsEightyStandsOnTheBoxBottom)
{
    StaffDrawing d;
    d.NewImage(500);
    StaveWriter writer = d.Writer();
    // The box a placed mark has: 8 spaces wide, from 4 to 1 space above the
    // top line; the note is drawn a quarter of its height to the space.
    const int mark = writer.Record(OT_TEMK, {200, -400, 1000, -100});
    auto* record = reinterpret_cast<MetronomeRecord*>(writer.At(mark));
    record->m_bValue = 4;
    record->m_bDots = 1;
    record->m_wTempo = 80;
    ASSERT_EQ(d.DrawRow(), 1);
    const double space = 300 / 4;
    const int x0 = kStaffLeft + 200;
    const int y0 = kStaffTop - 100;
    const QSizeF note(1.328 * space, (2.752 + 0.564) * space);
    const std::optional<QRect> head = d.Ink({}, QRect(x0 - 20, y0 - 400, note.width() + 20, 420));
    ASSERT_TRUE(head);
    EXPECT_NEAR(head->left(), x0, 2);
    EXPECT_NEAR(head->bottom(), y0 - 1, 2);
    EXPECT_NEAR(head->height(), note.height(), 3);
    // The dot, 0.4 spaces square, sits on the same bottom right of the note.
    const std::optional<QRect> dot =
        d.Ink({}, QRect(head->right() + 2, y0 - 0.6 * space, 1.2 * space, 0.6 * space + 5));
    ASSERT_TRUE(dot);
    EXPECT_NEAR(dot->height(), 0.4 * space, 2);
    EXPECT_NEAR(dot->bottom(), y0 - 1, 2);
    // Then " = 80" in the text face, its digits standing on the same line.
    const std::optional<QRect> text = d.Ink({}, QRect(dot->right() + 2, y0 - 200, 800, 210));
    ASSERT_TRUE(text);
    EXPECT_NEAR(text->bottom(), y0 - 1, 2);
    EXPECT_GT(text->width(), space);

    // A mark without a tempo draws nothing.
    record = reinterpret_cast<MetronomeRecord*>(writer.At(mark));
    record->m_wTempo = 0;
    d.NewImage(500);
    EXPECT_EQ(CTempoMarkCursor(&d.score, 1, mark).Draw(*d.dc, {0, 0, 800, 300}, 0, TRANSPARENT),
              0);
    EXPECT_FALSE(d.Ink());
}
