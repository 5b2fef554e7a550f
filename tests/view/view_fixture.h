#pragma once
// A score of some pages shown by a CPageView without a window, painted into
// an image through a recording device context.

#include "page_drawing_fixture.h"
#include "recording_dc.h"

#include "platform/painter_dc.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "view/page_view.h"
#include "view/zoom_table.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <optional>

namespace view_test
{

inline QRgb rgbOf(COLORREF colour)
{
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// A score of `pages` pages (a system on each added one) shown by a view on
// a client of the size, at a zoom index.
struct ViewFixture {
    ViewFixture(int zoom, LSize client, int pages = 1, NewScoreSettings settings = PageSettings(kSystemTypeSolo, 2, 3))
        : drawing(std::move(settings), ZoomRatio(zoom))
    {
        drawing.staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
        ScoreContext* context = drawing.Context();
        for (int page = 1; page < pages; ++page) {
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, page - 1);
            EXPECT_EQ(InsertPage(drawing.Score().GetHeader(), context, kSelectNext), 1);
            const SRect rect{100, 300, 2450, 401};
            EXPECT_EQ(drawing.Score().InsertSystem(0, &rect), 1);
            EXPECT_EQ(drawing.Score().InsertStave(0, &rect), 1);
        }
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        LastZoomIndex() = zoom;
        view = std::make_unique<CPageView>(drawing.Score(), *drawing.pages, *drawing.staves);
        view->m_pModeFlags = &modes;
        view->Layout(client);
        image = QImage(client.cx, client.cy, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
    }
    // Paints `update` (the whole client without one) into the image.
    void Paint(std::optional<LRect> update = std::nullopt)
    {
        CPainterDC dc(image);
        recorder = std::make_unique<CRecordingDC>(dc);
        view->Paint(*recorder, update.value_or(LRect{0, 0, image.width(), image.height()}));
    }
    PageDrawing drawing;
    std::uint32_t modes = 0;
    std::unique_ptr<CPageView> view;
    QImage image;
    std::unique_ptr<CRecordingDC> recorder;
};

} // namespace view_test
