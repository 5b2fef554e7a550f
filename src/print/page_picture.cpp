/*
 * Draws one score page into an off-screen image, cuts out the wanted rectangle and reduces it to
 * one bit per pixel. PagePicture gets the page's pixel size from its format and the ratio, lets
 * the page renderer draw through an image context, and hands the cut to blackAndWhite. Each early
 * exit gives a null image.
 */
#include "print/page_picture.h"

#include "geometry/scale_ratio.h"
#include "platform/painter_dc.h"
#include "print/print_draw_options.h"
#include "store/page_format.h"
#include "store/score_access.h"
#include "view/page_renderer.h"
#include "view/score_renderer.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

// The screen's resolution the page is drawn against.
constexpr int kScreenDpi = 96;
// A pixel at least this dark is ink in the black-and-white picture.
constexpr int kInkBelowGrey = 128;

// Expects 32-bit pixels, since it reads the rows as QRgb; PagePicture converts the cut before the
// call.
QImage blackAndWhite(const QImage& drawn)
{
    QImage picture(drawn.size(), QImage::Format_Mono);
    // Index 0 is white and 1 is black, so after the fill only ink pixels need setting.
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    picture.fill(0);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(row[x]) < kInkBelowGrey)
                picture.setPixel(x, y, 1);
    }
    return picture;
}

} // namespace

QImage PagePicture(CScore& score, CScoreRenderer& staves, int cursor, const CScaleRatio& ratio,
                   const LRect& rect)
{
    const PageFormat* format = GetEffectivePageFormat(score.GetContext(), cursor);
    if (format == nullptr)
        return {};
    const int pageWidth = ratio.Scale(format->Width());
    const int pageHeight = ratio.Scale(format->Height());
    // On a page 800 pixels wide, a rectangle from -10 to 900 is cut to 0..800.
    const LRect cut{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, pageWidth),
                    std::min(rect.bottom, pageHeight)};
    // A rectangle wholly beside the page ends up here with its edges crossed or equal.
    if (cut.right <= cut.left || cut.bottom <= cut.top)
        return {};
    std::unique_ptr<CPainterDC> dc = CPainterDC::CreateImageDC(pageWidth, pageHeight, kScreenDpi);
    if (dc == nullptr)
        return {};
    {
        const CPrintDrawOptions drawOptions(staves.m_Options);
        CPageRenderer pages(score, staves);
        pages.DrawPage(cursor, dc.get(), ratio, 0);
    }
    const QImage drawn = dc->Image()->copy(cut.left, cut.top, cut.right - cut.left,
                                           cut.bottom - cut.top);
    return blackAndWhite(drawn.convertToFormat(QImage::Format_RGB32));
}
