// The signs every system of a new score starts with, as the editing
// operations insert them: a plain barline at both edges of the system, and
// the clefs of a system type's template at the start of each staff.

#include "layout/edit_layout_seams.h"

#include "editops/clef_edits.h"
#include "editops/system_barlines.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

#include <algorithm>
#include <array>
#include <span>

namespace
{

// A plain single barline.
constexpr int kPlainBarline = 129;
// A clef starts this far right of the stave's origin when the staff-table
// entry's first byte is set (a staff of its own template), else one space.
constexpr int kEntryFlagClefX = 20;

// The opening clef of each staff, by system type: "Solo / Part" a treble
// clef, "Piano" treble and bass. A staff past the table takes its last clef.
constexpr std::array<int, 1> kSoloClefs = {kTrebleClef};
constexpr std::array<int, 2> kPianoClefs = {kTrebleClef, kBassClef};

std::span<const int> templateClefs(int number)
{
    if (number == 1)
        return kPianoClefs;
    return kSoloClefs;
}

bool isRecordOf(IScoreHost& score, int offset, int type)
{
    const VovObject* record = StaveRecord(score, 0, offset);
    return record != nullptr && GetObjectType(record) == type;
}

} // namespace

void CEditLayoutSeams::InsertEdgeBarlines(IScoreHost& score)
{
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const int right = metrics.m_nOrgX + metrics.m_nWidth - metrics.m_nUnit;
    for (const int x : {metrics.m_nOrgX, right}) {
        const SPoint at{x, metrics.m_nOrgY};
        const int offset = InsertBarlineAt(score.GetContext(), at, kPlainBarline);
        if (offset >= 0 && isRecordOf(score, offset, OT_BARL))
            PlaceBarline(score, offset);
    }
}

void CEditLayoutSeams::InsertDefaultClefs(IScoreHost& score, int number)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    UnselectStave(context, 0);
    const std::span<const int> clefs = templateClefs(number);
    for (int stave = 0; SelectStave(context, 0, stave) != 0; ++stave) {
        const CStaffMetrics metrics = StaveMetrics(score, 0);
        const int x = metrics.m_nOrgX + (metrics.m_bEntryFlag != 0 ? kEntryFlagClefX : metrics.m_nSpace);
        const int code = clefs[std::min<std::size_t>(static_cast<std::size_t>(stave), clefs.size() - 1)];
        const SPoint at{x, metrics.m_nOrgY};
        const int offset = InsertClefAt(context, at, code);
        if (offset >= 0 && isRecordOf(score, offset, OT_CLEF))
            PlaceObjectGlyph(score, offset, StaveRecord(score, 0, offset)->m_rcBox.left, 0);
        UnselectStave(context, 0);
    }
}
