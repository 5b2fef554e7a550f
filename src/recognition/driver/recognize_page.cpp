// One page recognised, stage after stage.

#include "recognition/driver/recognize_page.h"

#include "images/bitmap_layout.h"
#include "images/image_record.h"
#include "platform/progress.h"
#include "recognition/driver/recognition_host.h"
#include "recognition/driver/recognition_units.h"
#include "recognition/driver/store_handover.h"
#include "recognition/pages/page/analyse_page.h"
#include "recognition/pages/score_records/barline_records.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/score_records/system_objects.h"
#include "recognition/signs/sign_recognition.h"
#include "recognition/symbols/wavy_stroke.h"
#include "store/page_format.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"

#include <cstring>

namespace
{

// Progress of one page over 0..1000: before the analysis, and for it.
constexpr int kProgressBeforeAnalysis = 10;
constexpr int kProgressOfAnalysis = 80;
// The format of a recognised page: defined, staff-size class 4, inches, and
// margins of 100 on every side.
constexpr std::uint16_t kRecognisedStaffSizeClass = 4;
constexpr std::uint16_t kInchUnit = 3;
constexpr std::uint16_t kRecognisedWord5 = 4;
constexpr std::uint16_t kRecognisedMargin = 100;
// A SpaceBarLines row belongs to a barline whose left lies within this many
// RecUnit of its own.
constexpr int kSpaceRowReachUnits = 2;

std::int64_t PixelsPerMetre(const ImageRecord& image)
{
    return image.m_pDib != nullptr ? DecodeInfoHeader(image.m_pDib.get()).biXPelsPerMeter : 0;
}

void FillPageFormat(PageFormat& format, int dpi, int width, int height)
{
    const std::uint16_t words[12] = {1,
                                     kRecognisedStaffSizeClass,
                                     0,
                                     kInchUnit,
                                     static_cast<std::uint16_t>(dpi),
                                     kRecognisedWord5,
                                     static_cast<std::uint16_t>(width),
                                     static_cast<std::uint16_t>(height),
                                     kRecognisedMargin,
                                     kRecognisedMargin,
                                     kRecognisedMargin,
                                     kRecognisedMargin};
    std::memcpy(format.m_awWords, words, sizeof words);
}

SRect RowRect(const BarlineRow& row)
{
    return {row.left, row.top, row.right, row.bottom};
}

// Every barline row of every staff, each followed by the rows of the spaces
// between staves that lie within 2u of it.
void HandOverBarlines(ISignRecognizer& signs, const CRecognitionPage& page,
                      const PageStaffTable& table, const PageBarlines& barlines,
                      const PageBarlines& spaces)
{
    const int reach = kSpaceRowReachUnits * page.RecUnit();
    for (int j = 0; j < table.Count; ++j) {
        const BarlineBlock& block = barlines.blocks[j];
        const BarlineBlock& space = spaces.blocks[j];
        for (int i = 1; i < block.Count(); ++i) {
            const BarlineRow& row = block.rows[i];
            signs.AddBarline(j, RowRect(row), 0);
            for (int k = 1; k < space.Count() && space.rows[k].left <= row.left + reach; ++k)
                if (space.rows[k].left >= row.left - reach)
                    signs.AddBarline(j, RowRect(space.rows[k]), 1);
        }
    }
}

} // namespace

int RecognizePage(ScoreHeader* header, ScoreContext* context, RecognitionJob& job, IRecognitionHost& host,
                  ISignRecognizer& signs, bool& pageInserted)
{
    pageInserted = false;
    // Every buffer of the page lives in it and goes with it.
    CRecognitionPage page;
    if (job.m_pImage == nullptr || !SetRecognitionUnits(page, PixelsPerMetre(*job.m_pImage)))
        return 0;
    HandResolutionToStore(page);
    if (GetCursorLevel(context, 0) >= SL_SYSTEM)
        UnselectSystem(context, 0);
    // After the page recognised before, else as the score part's first.
    const int where = GetCursorLevel(context, 0) >= SL_PAGE ? kSelectNext : 0;
    if (InsertPage(header, context, where) == 0)
        return 0;
    pageInserted = true;
    const int width = ImageGetWidth(job.m_pImage);
    const int height = ImageGetHeight(job.m_pImage);
    PageFormat* format = GetPageFormat(context, 0);
    if (format == nullptr)
        return 0;
    FillPageFormat(*format, page.RecDpi(), width, height);
    std::strncpy(GetPageName(context, 0), job.m_szPath, sizeof job.m_szPath - 1);
    SetPageTag(context, 0, job.m_nPageNumber);
    // The image library keeps a set bit black.
    SetPageDescriptor(page.Descriptor(), width, height, 0);
    HandPageSizeToStore(page);

    ProgressDeltaPos(kProgressBeforeAnalysis);
    // Barline detection asks the arpeggio's wavy-stroke test whether a
    // candidate between staves is a thin symbol.
    int result = AnalysePage(page, ImageGetBits(job.m_pImage), context, &IsWavyStrokeRect);
    if (ProgressDeltaPos(kProgressOfAnalysis) == 0)
        result = 0;
    PageStaffTable* table = page.StaffTable();
    if (result != 0 && table != nullptr) {
        if (table->SkewRatio != 0 && job.m_nStopOnSkew == 1) {
            job.m_nSkewRatio = table->SkewRatio;
            result = 0;
        } else {
            result = BuildSystemObjects(page, header, context, *table, page.BarlineBuffer(),
                                        page.SpaceBarlineBuffer());
        }
    }
    if (GetCursorLevel(context, 0) >= SL_SYSTEM)
        UnselectSystem(context, 0);
    if (result == 0)
        return 0;
    if (WriteSystemBarlines(page, context, *table, *page.BarlineBuffer(),
                            job.m_nEndingOption != 0) == 0)
        return 0;
    HandOverBarlines(signs, page, *table, *page.BarlineBuffer(), *page.SpaceBarlineBuffer());
    result = signs.RecognizeSigns(page, context, *table, *page.BarlineBuffer(), job);
    host.RecalcPartStaves(context, GetScorePartIndex(context, 0));
    return result;
}
