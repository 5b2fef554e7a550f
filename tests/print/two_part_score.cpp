/*
 * Builds a score of two parts with three and four pages for the print tests, draws a page of it
 * offscreen and finds the staff lines in a picture. The constructor grows the one-page score of
 * its base class: pages go in after the page selected in cursor 0, so each insertion is preceded
 * by a selection. Cursor 2 writes the sample records and cursor 1 is moved by Render, so drawing
 * leaves the other two where they were.
 */
#include "two_part_score.h"

#include "store/page_format.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>

namespace
{

// The systems of the new page after the page selected in cursor 0: each a
// single stave, 400 page units apart.
void addPage(CScore& score, int systems)
{
    // The assertions return from this helper alone; the constructor goes on after a failure.
    ScoreContext* context = score.GetContext();
    ASSERT_EQ(InsertPage(score.GetHeader(), context, kSelectNext), 1);
    for (int system = 0; system < systems; ++system) {
        // The first system spans 400 to 501 and the second 800 to 901.
        const int top = 400 + system * 400;
        const SRect rect{100, static_cast<std::int16_t>(top), 2450,
                         static_cast<std::int16_t>(top + 101)};
        // An empty page has no system to follow, so the first goes in with 0 and later ones after
        // the system still selected.
        ASSERT_EQ(score.InsertSystem(system == 0 ? 0 : kSelectNext, &rect), 1);
        ASSERT_EQ(score.InsertStave(0, &rect), 1);
        UnselectStave(context, 0);
    }
    UnselectSystem(context, 0);
}

void selectPage(ScoreContext* context, int part, int page)
{
    // The selection runs from score part down to page, so it starts from a cleared cursor.
    ResetCursor(context, 0);
    SelectScorePart(context, 0, part);
    SelectPage(context, 0, page);
}

} // namespace

// Checks use EXPECT because a fatal gtest assertion returns a value-less return, which a
// constructor does not allow.
TwoPartScore::TwoPartScore() : PageDrawing(PageSettings(kSystemTypeSolo, 1, 3))
{
    CScore& score = Score();
    ScoreContext* context = Context();
    staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
    selectPage(context, 0, 0);
    addPage(score, 1);
    selectPage(context, 0, 1);
    addPage(score, 2);

    selectPage(context, 0, 0);
    // Lets go of the page so that the score part is what the new part follows.
    UnselectPage(context, 0);
    EXPECT_EQ(score.InsertScorePart(kSelectNext, "", ""), 1);
    EXPECT_EQ(InsertPage(score.GetHeader(), context, 0), 1);
    EXPECT_EQ(score.BuildScorePart(settings), 1);
    // Entries 0 to 2 of the table belong to the first part and entry 3 to the page the second part
    // already has, so the three added pages take 4 to 6.
    for (int page = 0; page < 3; ++page) {
        selectPage(context, 1, page);
        addPage(score, kSystemsPerPage[4 + page]);
    }

    // A hairpin on the first staff, coloured by voice, and a trill above it
    // in the music font.
    ResetCursor(context, 2);
    SelectScorePart(context, 2, 0);
    SelectPage(context, 2, 0);
    SelectSystem(context, 2, 0);
    SelectStave(context, 2, 0);
    StaveWriter writer(context, 2);
    writer.Record(OT_DYNA, {300, 40, 500, 90});
    // The negative top and bottom put the box above the staff; the kind is then written into the
    // finished record.
    const int trill = writer.Record(OT_TRIL, {300, -60, 400, -30});
    writer.At(trill)[18] = kTrillKind;

    // The first part's last page turned to landscape.
    selectPage(context, 0, 2);
    // A copy is changed and then applied, so the format being read is not altered in place.
    PageFormat format = *GetEffectivePageFormat(context, 0);
    std::swap(format.m_awWords[6], format.m_awWords[7]);
    format.m_awWords[2] = 2;
    EXPECT_EQ(ApplyPageFormat(context, 0, format), 1);
    selectPage(context, 0, 0);
}

QImage TwoPartScore::Render(int part, int page, CScaleRatio scale)
{
    // Stays set after the call, so a later drawing through this object uses the new ratio.
    ratio = scale;
    ScoreContext* context = Context();
    ResetCursor(context, 1);
    SelectScorePart(context, 1, part);
    SelectPage(context, 1, page);
    const PageFormat& format = *GetEffectivePageFormat(context, 1);
    QImage out(ratio.Scale(format.Width()), ratio.Scale(format.Height()),
               QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    {
        // The block ends the painting before the image is converted.
        CPainterDC painter(out);
        pages->DrawPage(1, &painter, ratio, 0);
    }
    return out.convertToFormat(QImage::Format_RGB32);
}

std::vector<int> StaffLineRows(const QImage& given)
{
    const QImage image = given.convertToFormat(QImage::Format_RGB32);
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(row[x]) < 128 ? 1 : 0;
        // More than half the width must be dark, so short marks and text drop out: 1001 pixels of
        // 2000 count, 1000 do not. A line two pixels thick gives two rows.
        if (dark > image.width() / 2)
            rows.push_back(y);
    }
    return rows;
}
