#pragma once
// A score of some pages in a score view window of 900 x 700 pixels at 50 %,
// shown on Qt's offscreen platform.

#include "page_drawing_fixture.h"

#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "view/ui/emf_view.h"
#include "view/zoom_table.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace view_test
{

inline constexpr int kZoom50 = 8;

// Cursor 0 on page 0 of score part 0, as a new view shows it.
inline void SelectFirstPage(ScoreContext* context)
{
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
}

// Cursor 0 on the first stave of that page, where a test writes its records.
inline void SelectFirstStave(ScoreContext* context)
{
    SelectFirstPage(context);
    SelectSystem(context, 0, 0);
    SelectStave(context, 0, 0);
}

struct WindowFixture {
    explicit WindowFixture(int pages = 1) : drawing(PageSettings(kSystemTypeSolo, 2, 3), ZoomRatio(kZoom50))
    {
        drawing.staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
        ScoreContext* context = drawing.Context();
        for (int page = 1; page < pages; ++page) {
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, page - 1);
            EXPECT_EQ(InsertPage(drawing.Score().GetHeader(), context, kSelectNext), 1);
        }
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        LastZoomIndex() = kZoom50;
        CEMFViewServices services;
        services.onFirstPaint = [this] { ++firstPaints; };
        view = std::make_unique<CEMFView>(drawing.doc, &modes, std::move(services));
        view->Staves().m_Options = drawing.staves->m_Options;
        view->resize(900, 700);
        view->show();
        view->OnUpdate(0);
    }
    QImage Screen() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    PageDrawing drawing;
    std::uint32_t modes = 0;
    std::unique_ptr<CEMFView> view;
    int firstPaints = 0;
};

} // namespace view_test
