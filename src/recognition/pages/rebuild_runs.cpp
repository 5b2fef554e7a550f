/*
 * Encodes an image into the current page's row runs, then its column runs; a failure in the
 * columns leaves the new row runs in place.
 */
#include "recognition/pages/recognition_page.h"
#include "recognition/pages/run_builders.h"

int RebuildPageRuns(const PageDescriptor& descriptor, const std::uint8_t* bits)
{
    CRecognitionPage* page = CRecognitionPage::Current();
    if (page == nullptr)
        return 0;
    if (BuildRowRuns(descriptor, bits, page->RowRuns()) == 0)
        return 0;
    return BuildColumnRuns(descriptor, bits, page->ColumnRuns()) != 0 ? 1 : 0;
}
