#include "print/print_run.h"

#include "print/page_device.h"
#include "print/print_dialogs.h"
#include "print/print_draw_options.h"
#include "store/page_format.h"
#include "store/score_access.h"
#include "view/page_renderer.h"
#include "view/score_renderer.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

namespace
{

// Words of a page format read here.
constexpr int kPageOrientationWord = 2;
constexpr int kPageResolutionWord = 4;
constexpr int kLandscapePage = 2;
// A format that names no resolution is read at the store's 300 dpi.
constexpr int kDefaultPageDpi = 300;

int pageResolution(const PageFormat& format)
{
    const int dpi = static_cast<std::int16_t>(format.m_awWords[kPageResolutionWord]);
    return dpi > 0 ? dpi : kDefaultPageDpi;
}

} // namespace

PdfPage PaperOfFormat(const PageFormat& format, int resolution)
{
    const double dpi = pageResolution(format);
    PdfPage paper{format.Width() / dpi, format.Height() / dpi, resolution};
    if (paper.m_dWidthInches <= 0 || paper.m_dHeightInches <= 0)
        paper = PdfPage{8.5, 11.0, resolution};
    // A page set to landscape lies on its long side even when its size was
    // kept upright.
    const bool landscape = format.m_awWords[kPageOrientationWord] == kLandscapePage;
    if (landscape && paper.m_dWidthInches < paper.m_dHeightInches)
        std::swap(paper.m_dWidthInches, paper.m_dHeightInches);
    return paper;
}

PrintRunResult PrintScorePages(CScore& score, CScoreRenderer& staves, const PrintRange& range,
                               int from, int to, IPageDevice& device, int resolution,
                               IPrintStatus* status)
{
    PrintRunResult result;
    constexpr int kCursor = 0;
    const CCursorGuard keepCursor(&score, kCursor, true);
    const CPrintDrawOptions printOptions(staves.m_Options);
    CPageRenderer pages(score, staves);
    ScoreContext* context = score.GetContext();
    PdfPage paper{8.5, 11.0, resolution};
    for (int page = from; page <= to; ++page) {
        if (status != nullptr) {
            status->SetPage(page);
            if (status->IsCancelled()) {
                result.m_bCancelled = true;
                break;
            }
        }
        // The page is chosen before its paper is set, so that it is begun in
        // its own orientation rather than the page's before it.
        if (!SelectPrintPage(context, kCursor, range, page))
            break;
        const PageFormat* format = GetEffectivePageFormat(context, kCursor);
        if (format != nullptr)
            paper = PaperOfFormat(*format, resolution);
        CDC* dc = device.BeginPage(paper);
        if (dc == nullptr)
            break;
        result.m_bStarted = true;
        ++result.m_nPages;
        if (format == nullptr)
            continue;
        const CScaleRatio ratio = PrintScaleRatio(dc->GetDeviceCaps(LOGPIXELSX),
                                                  dc->GetDeviceCaps(LOGPIXELSY),
                                                  static_cast<std::int16_t>(format->m_awWords[kPageResolutionWord]));
        if (pages.DrawPage(kCursor, dc, ratio, 0) == 0)
            break;
    }
    return result;
}
