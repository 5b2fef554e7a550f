/*
 * Rows are encoded first; if that fails, the columns keep their earlier encoding and the two sets
 * can disagree.
 */
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"

int RebuildPageRuns(CRecognitionPage& page, const std::uint8_t* bits)
{
    if (BuildRowRuns(page.Descriptor(), bits, page.RowRuns()) == 0)
        return 0;
    return BuildColumnRuns(page.Descriptor(), bits, page.ColumnRuns()) != 0 ? 1 : 0;
}
