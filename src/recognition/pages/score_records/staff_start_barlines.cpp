// The rows at the start of every stave tidied once the barline records are
// written: a staff whose first row lies far from its start gets a row there,
// and a first row followed closely by a second is dropped.

#include "recognition/pages/score_records/barline_records.h"

#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/page/recognition_page.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <algorithm>

namespace
{

// A second row this close, in RecUnit, to the stave's left edge makes the
// first row redundant.
constexpr int kSecondRowReachUnits = 4;

void TidyBlock(const CRecognitionPage& page, BarlineBlock& block, const StaffRecord& staff,
               int staveLeft)
{
    const int u = page.RecUnit();
    int count = block.Count();
    if (count > 1 && block.rows[1].left > staveLeft + page.RecSixth() &&
        count < kBarlineRowsPerStaff) {
        std::copy_backward(block.rows + 1, block.rows + count, block.rows + count + 1);
        BarlineRow& row = block.rows[1];
        SetBarlineRect(row, staff.XStart, staff.Breaks[0].y[0], staff.XStart + u,
                       staff.Breaks[0].y[kStaffLineCount - 1]);
        row.kind = kBarAtStaffStart;
        SetBarlineCount(block, ++count);
        ++block.rows[0].right;
    }
    if (count > 2 && block.rows[2].left < staveLeft + kSecondRowReachUnits * u) {
        std::copy(block.rows + 2, block.rows + count, block.rows + 1);
        SetBarlineCount(block, count - 1);
    }
}

} // namespace

int TidyStaffStartBarlines(const CRecognitionPage& page, ScoreContext* context,
                           const PageStaffTable& table, PageBarlines& buffer)
{
    int staff = 0;
    int selected = 0;
    UnselectSystem(context, 0);
    for (int s = 0; (selected = SelectSystem(context, 0, s)) != 0; ++s) {
        for (int i = 0; staff < std::min(table.Count, kMaxPageStaves) && SelectStave(context, 0, i) != 0;
             ++i, ++staff) {
            TidyBlock(page, buffer.blocks[staff], table.Staves[staff],
                      GetStaveRect(context, 0)->left);
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return selected;
}
