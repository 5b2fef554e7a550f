// Text fonts made for a device: a printer or a print preview measures at the
// screen's resolution, what the page was laid out against, not at its own.

#include "platform/painter_dc.h"
#include "store/score_cursor.h"
#include "store/text_styles.h"
#include "support/score_fixture.h"
#include "view/scaled_font.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ScaledFont, APrintingDeviceMeasuresAtTheScreensResolution)
{
    TestScore score; // pages of 300 dots per inch
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    FontDescription font{};
    font.m_nHeight = -48;
    QImage page(100, 100, QImage::Format_RGB32);
    // A device of 600 dots per inch.
    page.setDotsPerMeterY(23622);
    page.setDotsPerMeterX(23622);
    struct Row {
        const char* name;
        bool printing;
        int height;
    };
    const Row rows[] = {
        {"a printer or its preview: at 96", true, -48 * 300 / 96},
        {"an image at its own 600", false, -48 * 300 / 600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPainterDC dc(page, row.printing);
        EXPECT_EQ(MakeScaledFont(font, score.context, 0, dc, nullptr).lfHeight, row.height);
    }
}
