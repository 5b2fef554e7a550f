/*
 * Runs the page analysis in dependent steps: encode the bitmap as row and column runs, allocate
 * the zeroed staff table and barline buffers, find the staves, then the barlines. Results travel
 * between steps inside the page, and the first failing step ends the analysis with 0.
 */
#include "recognition/pages/page/analyse_page.h"

#include "platform/message_box.h"
#include "recognition/pages/barlines/barline_detection.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/staff_detection/staff_detection.h"

namespace
{

// Returning 0 lets a caller show the message and fail in one statement.
int Fail(int textId, int captionId)
{
    platform::ShowMessage(textId, captionId, platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return 0;
}

} // namespace

int AnalysePage(CRecognitionPage& page, const std::uint8_t* bits, ScoreContext* context,
                ThinSymbolTest thinSymbol)
{
    if (bits == nullptr)
        return 0;
    // Each run set starts at half the page's bytes and grows while encoding.
    const auto bytes = static_cast<std::size_t>(page.Descriptor().m_nByteSize / 2);
    if (!page.RowRuns().Allocate(bytes) || !page.ColumnRuns().Allocate(bytes))
        return Fail(IDS_REC_RLE_MEMORY, IDS_REC_MESSAGE_CAPTION);
    if (BuildRowRuns(page.Descriptor(), bits, page.RowRuns()) == 0 ||
        BuildColumnRuns(page.Descriptor(), bits, page.ColumnRuns()) == 0)
        return 0;
    // Allocating zeroes records the page already holds, so a repeated analysis starts without
    // earlier staves or barlines.
    if (page.AllocStaffTable() == nullptr || page.AllocBarlineBuffer() == nullptr ||
        page.AllocSpaceBarlineBuffer() == nullptr)
        return Fail(IDS_REC_MEMORY, 0);
    if (FindStaves(page) == 0)
        return 0;
    return GetBarlines(page, context, thinSymbol);
}
