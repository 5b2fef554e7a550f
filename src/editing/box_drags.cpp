/*
 * Drags one record's box vertically in three calls that share the members clear resets. Begin
 * finds the record under the pointer and opens the edit, Move shifts the box to follow the
 * pointer, and End commits or reverts that edit. Between calls the record is known by its offset
 * in cursor 0's staff, from which Move builds a fresh cursor each time.
 */
#include "editing/box_drags.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "layout/rect_union.h"
#include "layout/stave_records.h"
#include "store/obj_cursor.h"
#include "store/staff_row.h"
#include "vovdoc/score_object.h"

namespace
{

// The undoable edit of a box drag: cursor 0's staff.
constexpr int kBoxStaffEdit = 512;

LRect Grown(LRect rect, int by)
{
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

} // namespace

CTextDrag::CTextDrag() : CRecordBoxDrag(ObjTag("text")) {}

void CTextDrag::Reset(std::uint32_t tag)
{
    clear();
    m_dwTag = tag;
}

CChordDiagramDrag::CChordDiagramDrag() : CRecordBoxDrag(ObjTag("guch")) {}

// Leaves the tag, the press point and the edit as they are; End settles the edit before it comes
// here.
void CRecordBoxDrag::clear()
{
    m_pScore = nullptr;
    m_Metrics.Clear();
    m_nStartTop = m_nPosition = 0;
    m_rcRepaint = {};
    m_bActive = m_bMoved = false;
}

int CRecordBoxDrag::Begin(CScore& score, SPoint point, bool leftButton)
{
    const std::uint32_t mode = TheEditorState().ModeWord();
    if ((mode & kModeChange) == 0 || (mode & kModeEditShapeKeys) == 0 || !leftButton)
        return 0;
    clear();
    m_pScore = &score;
    m_Metrics = StaffMetricsOf(score.GetContext(), 0, nullptr);
    CObjCursor records(&score, 0, 0);
    const SPoint at = records.PageToStave(point.x, point.y);
    const int position = records.FindAt(at.x, at.y, m_dwTag);
    if (position < 0)
        return 0;
    m_nPosition = position;
    m_ptPress = point;
    LRect box{};
    records.GetBounds(box);
    // Must be read before StaveToPage converts the box in place, since Move compares it with tops
    // in stave coordinates.
    m_nStartTop = box.top;
    records.StaveToPage(box);
    m_rcRepaint = box;
    m_Edit.Open(score, kBoxStaffEdit);
    m_bActive = true;
    return 1;
}

void CRecordBoxDrag::moveRecord(int offset, int step)
{
    CObjCursor record(m_pScore, 0, offset);
    LRect box{};
    const int dx = record.GetBounds(box);
    box.Offset(0, step);
    record.SetBounds(box, dx);
    record.StaveToPage(box);
    const LRect grown = Grown(box, m_Metrics.m_nSpace);
    JoinRect(m_rcRepaint, grown);
}

int CRecordBoxDrag::Move(SPoint point)
{
    if (!m_bActive || point.y == m_ptPress.y)
        return 0;
    CObjCursor record(m_pScore, 0, m_nPosition);
    LRect box{};
    record.GetBounds(box);
    // The target top is the start top plus the whole pointer travel, so steps don't accumulate
    // errors. Press at y 100 with top 40, box now at 45, pointer at 107: the step is 107 + 40 - 45
    // - 100 = 2, giving 47.
    const int step = point.y + m_nStartTop - box.top - m_ptPress.y;
    moveRecord(m_nPosition, step);
    moveFollowers(step);
    m_bMoved = m_bMoved || step != 0;
    return 1;
}

void CChordDiagramDrag::moveFollowers(int step)
{
    CObjCursor diagrams(m_pScore, 0, 0);
    for (int at = diagrams.FindNext(m_dwTag); at >= 0; at = diagrams.FindNext(m_dwTag)) {
        // The dragged diagram may be marked too; Move has already shifted it, so it is skipped to
        // avoid a double step.
        const std::uint8_t* record = diagrams.GetObject();
        if (at != m_nPosition && record != nullptr &&
            (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0)
            moveRecord(at, step);
    }
}

int CRecordBoxDrag::End()
{
    if (!m_bActive)
        return 0;
    // Read before clear resets the flag.
    const bool moved = m_bMoved;
    if (moved)
        m_Edit.Close(true);
    else
        m_Edit.Revert();
    const SPoint press = m_ptPress;
    clear();
    m_ptPress = press;
    return moved ? 1 : 0;
}
