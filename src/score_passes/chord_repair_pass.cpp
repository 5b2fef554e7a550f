/*
 * Relinks and lays out again the chords where the chord's or the stem's box is empty, then pushes
 * a last "send" record that starts short of the staff's width out beyond it.
 */
#include "score_passes/chord_repair_pass.h"

#include "layout/note_column_layout.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/staff_row.h"
#include "vovdoc/score_object.h"

namespace
{

// A part record ("~", "^") has no box: it counts as an empty one.
bool hasNoBox(const std::uint8_t* record)
{
    return IsPartRecord(record) || IsSRectEmpty(RecordView<VovObject>(record).m_rcBox);
}

} // namespace

int CChordRepairPass::Process()
{
    for (int stem = m_Scan.FindNext(0, "stem"); stem >= 0; stem = m_Scan.FindNext(stem, "stem")) {
        const int chord = m_Scan.m_nChord;
        // The sign test comes first, so At never gets a negative chord offset.
        if (chord < 0 || !(hasNoBox(At(chord)) || hasNoBox(At(stem))))
            continue;
        SetChordStemNote(Context(), m_nCursor, chord, stem, -1);
        m_Score.LayoutNoteColumn(chord, kColumnRelayout, m_nCursor, 0);
    }
    const int end = LastOffset();
    if (end < 0 || !HasTag(At(end), "send"))
        return 1;
    const CStaffMetrics metrics = StaffMetricsOf(Context(), m_nCursor, nullptr);
    SRect& box = RecordView<VovObject>(At(end)).m_rcBox;
    // With width 1000 and height 40, a left of 990 becomes 1040 and right 1041; a left of 1000
    // stays.
    if (box.left < metrics.m_nWidth) {
        box.left = static_cast<std::int16_t>(metrics.m_nWidth + metrics.m_nHeight);
        box.right = static_cast<std::int16_t>(box.left + 1);
    }
    return 1;
}
