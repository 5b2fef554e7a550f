/*
 * Finds candidate columns in three horizontal bands, above, on and below the staff, and hands them
 * on for scanning. Each band is projected onto its columns, and the runs that pass the band's
 * threshold are appended to that band's own list. The three lists are then merged into the stroke
 * list before ScanColumns runs, all through the caller's shared work buffers.
 */
#include "recognition/signs/measure_columns.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/column_operations.h"
#include "recognition/signs/search_bands.h"

#include <algorithm>

namespace
{

constexpr int kBands = 3;

int BandThreshold(int band, const ProjectionStats& stats, const StaffRecord& staff)
{
    const int spacing = staff.LineSpacing;
    // Staff band: a column must carry more than the staff lines and one and
    // a half spacings of ink; the outer bands more than their mean and one
    // and a half spacings.
    if (band == 1)
        return staff.strokeBase + spacing + spacing / 2;
    // With a mean of 6 and a spacing of 21, the threshold is 6 + 10 + 21 = 37.
    return stats.mean + spacing / 2 + spacing;
}

} // namespace

int ScanMeasureBands(const CRecognitionPage& page, const StaffRowSet& rows,
                     const SignWorkBuffers& lists, const MeasureBands& bands)
{
    if (IsSRectEmpty(bands.m_Above))
        return 0;
    const StaffRecord& staff = *rows.m_pStaff;
    const SRect* band[kBands] = {&bands.m_Above, &bands.m_Staff, &bands.m_Below};
    RectList columns[kBands] = {RectList(lists.m_AboveColumns), RectList(lists.m_StaffColumns),
                                RectList(lists.m_BelowColumns)};
    const RectList chordDiagrams(lists.m_ChordDiagrams);
    for (int k = 0; k < kBands; ++k) {
        RectList& list = columns[k];
        if (!list.Valid())
            return 0;
        // Set before the empty check, so a band without counts does not keep its earlier batch
        // start.
        list.SetBatchStart(list.End());
        const ProjectionStats stats = ProjectColumns(page, *band[k], lists.m_Projection);
        if (stats.count == 0)
            continue;
        // The statistics are already taken, so the mean in the threshold does not change with this
        // subtraction.
        if (chordDiagrams.Valid())
            SubtractListRects(page, chordDiagrams, kChordDiagramRects, *band[k],
                              ExclusionReach::FromBandTop, staff.LineSpacing, lists.m_Projection,
                              lists.m_Profile);
        const int first = list.End();
        AppendProjectionRuns(list, lists.m_Projection, stats.count, band[k]->left,
                             BandThreshold(k, stats, staff));
        const int middle = (band[k]->top + band[k]->bottom) / 2;
        // Only items appended in this call get the band's middle row as their fourth value.
        for (int at = first; at < list.End(); at += kRectListItem)
            list.At(at)[3] = static_cast<std::int16_t>(middle);
    }
    RectList merged(lists.m_Strokes);
    if (!merged.Valid())
        return 1;
    MergeColumnLists(merged, columns, page.RecUnit());
    ScanColumns(page, rows, lists, bands);
    return 1;
}
