/*
 * Builds a new score from settings, draws its pages into an offscreen image and reads the result
 * back by scanning pixels. Drawing goes through cursor 1 and stave lookup through cursor 2, so
 * finding a stave leaves the drawing cursor alone. Ink searches whatever the latest draw left in
 * the image.
 */
#include "page_drawing_fixture.h"

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/page_layout.h"

#include <gtest/gtest.h>

NewScoreSettings PageSettings(int systemType, int parts, int systems)
{
    NewScoreSettings settings;
    SetPageFormatDefaults(settings.m_Format);
    settings.m_nSystemType = systemType;
    settings.m_nSystems = systems;
    settings.m_nStavesPerSystem = parts;
    SystemStaffTable& table = settings.m_StaffTable;
    table.m_nDefined = 1;
    table.m_nCount = static_cast<std::int16_t>(parts);
    for (int n = 0; n < parts; ++n) {
        StaffEntry& entry = table.m_aEntries[n];
        entry = {};
        entry.m_bPart = static_cast<std::uint8_t>(n);
        entry.m_bStaveSlot = static_cast<std::uint8_t>(n);
        entry.m_nGapBelow = 200;
    }
    settings.m_strTitle = "Sonata";
    settings.m_strSubtitle = "Composer";
    settings.m_nTempo = 0;
    return settings;
}

// Members are destroyed in reverse order of declaration, so the renderers go before the document
// they refer to, and the device context before its image.
PageDrawing::PageDrawing(NewScoreSettings given, CScaleRatio scale)
    : settings(std::move(given)), ratio(scale)
{
    EXPECT_TRUE(doc.CreateScore());
    EXPECT_EQ(Score().CreateNewScore(settings), 1);
    staves = std::make_unique<CScoreRenderer>(Score());
    pages = std::make_unique<CPageRenderer>(Score(), *staves);
}

void PageDrawing::NewImage()
{
    // The old device context paints on the image, so it must end before the image is replaced.
    dc.reset();
    const PageFormat& format = Context()->m_Format;
    image = QImage(ratio.Scale(format.Width()), ratio.Scale(format.Height()),
                   QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    dc = std::make_unique<CPainterDC>(image);
}

int PageDrawing::Draw(int scorePart, int page)
{
    NewImage();
    ScoreContext* context = Context();
    ResetCursor(context, 1);
    SelectScorePart(context, 1, scorePart);
    SelectPage(context, 1, page);
    return pages->DrawPage(1, dc.get(), ratio, 0);
}

std::optional<QRect> PageDrawing::Ink(const std::function<bool(QRgb)>& test,
                                      std::optional<QRect> within) const
{
    const QRect area = within.value_or(image.rect()).intersected(image.rect());
    // The bounds start inside out: for columns 0 to 99, left is 100 and right is -1. If no pixel
    // passes, or the clipped area is empty, left stays above right.
    int left = area.right() + 1, right = area.left() - 1, top = area.bottom() + 1,
        bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!test(row[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (left > right)
        return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Leaves cursor 2 on the stave, which callers may go on using.
QRect PageDrawing::StaveRect(int system, int stave)
{
    ScoreContext* context = Context();
    ResetCursor(context, 2);
    SelectScorePart(context, 2, 0);
    SelectPage(context, 2, 0);
    SelectSystem(context, 2, system);
    SelectStave(context, 2, stave);
    const SRect& rect = *GetStaveRect(context, 2);
    // QRect corners are inclusive: at ratio 1:1, edges 100 and 2450 give columns 100 to 2449.
    return QRect(QPoint(ratio.Scale(rect.left), ratio.Scale(rect.top)),
                 QPoint(ratio.Scale(rect.right) - 1, ratio.Scale(rect.bottom) - 1));
}

bool PageDark(QRgb pixel)
{
    // Strong colours count too: magenta has a grey value of 127.
    return qGray(pixel) < 160;
}

bool AnyInkOf(QRgb pixel)
{
    return qGray(pixel) < 250;
}
