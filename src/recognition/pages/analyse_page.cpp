/*
 * Runs the page analysis stages in a fixed order and stops at the first that fails. Both run sets
 * are encoded from the bitmap before the staff table and barline buffers are made, and the stave
 * and barline searches come last, since they are handed no bitmap or buffers and need them in
 * place.
 */
#include "recognition/pages/analyse_page.h"

#include "platform/message_box.h"
#include "recognition/pages/barline_detection.h"
#include "recognition/pages/recognition_page.h"
#include "recognition/pages/page_descriptor.h"
#include "recognition/pages/recognition_strings.h"
#include "recognition/pages/run_builders.h"
#include "recognition/pages/staff_detection.h"

namespace
{

// Returns 0, the failure result of AnalysePage, so a caller can report and leave in one statement.
int Fail(int textId, int captionId)
{
    platform::ShowMessage(textId, captionId, platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return 0;
}

} // namespace

int AnalysePage(const std::uint8_t* bits, ScoreContext* context)
{
    CRecognitionPage* page = CRecognitionPage::Current();
    if (page == nullptr || bits == nullptr)
        return 0;
    // Each run set starts at half the page's bytes and grows while encoding.
    const auto bytes = static_cast<std::size_t>(g_PageDescriptor.m_nByteSize / 2);
    if (!page->RowRuns().Allocate(bytes) || !page->ColumnRuns().Allocate(bytes))
        return Fail(IDS_REC_RLE_MEMORY, IDS_REC_MESSAGE_CAPTION);
    if (BuildRowRuns(g_PageDescriptor, bits, page->RowRuns()) == 0 ||
        BuildColumnRuns(g_PageDescriptor, bits, page->ColumnRuns()) == 0)
        return 0;
    if (page->AllocStaffTable() == nullptr || page->AllocBarlineBuffer() == nullptr ||
        page->AllocSpaceBarlineBuffer() == nullptr)
        return Fail(IDS_REC_MEMORY, 0);
    if (FindStaves() == 0)
        return 0;
    return GetBarlines(context);
}
