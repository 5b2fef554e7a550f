// The drag of a system's marked chords: collected at the press, moved
// together through the single-object drag step, settled one by one at the
// release inside one undoable edit of the system.

#include "vovdoc/drag_tracker.h"

#include "geometry/scale_ratio.h"
#include "layout/chord_move_room.h"
#include "layout/rect_union.h"
#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "notation_tools/tool_dispatch.h"
#include "selection/chord_move.h"
#include "selection/selection_walk.h"
#include "selection/shape_drag.h"
#include "selection/shape_kinds.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

// The tool id that stands for chords and grace chords.
constexpr int kChordItem = 16400;

// Remembers the score for the internal steps while one operation runs.
class CScoreInUse
{
public:
    CScoreInUse(CScore*& slot, CScore& score) : m_rSlot(slot) { m_rSlot = &score; }
    ~CScoreInUse() { m_rSlot = nullptr; }
    CScoreInUse(const CScoreInUse&) = delete;
    CScoreInUse& operator=(const CScoreInUse&) = delete;

private:
    CScore*& m_rSlot;
};

bool isMarked(const std::uint8_t* record)
{
    return (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
}

// A box of cursor 0's stave in page coordinates.
LRect pageBox(CScore& score, const SRect& box)
{
    LRect page{box.left, box.top, box.right, box.bottom};
    const SPoint origin = score.GetStaveOrigin(kShapeRow);
    page.Offset(origin.x, origin.y);
    return page;
}

// Whether the marked chord at `chord` of cursor 0's stave is the partner of
// a marked chord in a stave above, which was collected in its place and
// carries it. Told by the arpeggio that joins them, so that it holds however
// settling has moved the records. Leaves the work cursor on the partner's
// stave.
bool isCarriedPartner(CScore& score, int chord, const std::uint8_t* record)
{
    if (!IsTag(record, "vrte"))
        return false;
    const int partner = FindPartnerChord(score, kShapeRow, chord);
    if (partner < 0)
        return false;
    ScoreContext* context = score.GetContext();
    const std::uint8_t* other = StaveBytes(score, kWorkCursor, partner);
    return GetStaveIndex(context, kWorkCursor) < GetStaveIndex(context, kShapeRow) &&
           other != nullptr && IsTag(other, "vrte") && isMarked(other);
}

} // namespace

void CDragTracker::Reset()
{
    m_items.clear();
    m_items.shrink_to_fit();
    m_partners.clear();
    m_partners.shrink_to_fit();
    m_orderLeft.clear();
    m_orderLeft.shrink_to_fit();
    m_orderRight.clear();
    m_orderRight.shrink_to_fit();
    m_nMinStaff = INT_MAX;
    m_nMaxStaff = INT_MIN;
}

void CDragTracker::SelectStaff(int staff)
{
    ScoreContext* context = m_pScore->GetContext();
    if (GetStaveIndex(context, kShapeRow) != staff)
        SelectStave(context, kShapeRow, staff);
}

bool CDragTracker::HasPartner(const ChordKey& key) const
{
    return std::find(m_partners.begin(), m_partners.end(), key) != m_partners.end();
}

bool CDragTracker::Begin(CScore& score, int x, int y, LRect* rect)
{
    const CScoreInUse use(m_pScore, score);
    const CCursorKeep keepWork(score, kWorkCursor);
    ScoreContext* context = score.GetContext();
    const int home = GetStaveIndex(context, kShapeRow);
    Reset();
    m_nLastX = m_nDownX = x;
    m_nLastY = m_nDownY = y;
    m_Edit.Open(score, UA_SYSTEM_GROUP);

    const int staves = GetStaveCount(context, kShapeRow);
    for (int staff = 0; staff < staves; ++staff) {
        if (SelectStave(context, kShapeRow, staff) == 0)
            continue;
        ForEachStaveRecord(score, kShapeRow, [&](int at, std::uint8_t* record) {
            if (IsTag(record, "send"))
                return false;
            if (!isMarked(record) || !IsChordTag(record))
                return true;
            DragItem item;
            item.m_nStaff = staff;
            item.m_nPosition = at;
            item.m_nKind = kChordItem;
            item.m_rcPress = reinterpret_cast<const VovObject*>(record)->m_rcBox;
            if (IsTag(record, "vrte")) {
                if (HasPartner({staff, at}))
                    return true;
                if (const int partner = FindPartnerChord(score, kShapeRow, at); partner >= 0) {
                    m_partners.push_back({GetStaveIndex(context, kWorkCursor), partner});
                    item.m_rcPartnerPress = StaveRecord(score, kWorkCursor, partner)->m_rcBox;
                }
            }
            item.m_rcCurrent = item.m_rcPress;
            item.m_rcPartnerCurrent = item.m_rcPartnerPress;
            m_items.push_back(item);
            if (rect != nullptr)
                JoinRect(*rect, pageBox(score, item.m_rcPress));
            return true;
        });
    }
    if (HoldsItems()) {
        ComputeStaffRange();
        BuildOrders();
    } else {
        m_Edit.Close(false);
    }
    SelectStaff(home);
    return HoldsItems();
}

void CDragTracker::RefreshBoxes()
{
    const int home = GetStaveIndex(m_pScore->GetContext(), kShapeRow);
    for (DragItem& item : m_items) {
        SelectStaff(item.m_nStaff);
        const VovObject* record = StaveRecord(*m_pScore, kShapeRow, item.m_nPosition);
        if (record == nullptr)
            continue;
        item.m_rcCurrent = record->m_rcBox;
        if (!IsTag(reinterpret_cast<const std::uint8_t*>(record), "vrte"))
            continue;
        if (const int partner = FindPartnerChord(*m_pScore, kShapeRow, item.m_nPosition); partner >= 0)
            item.m_rcPartnerCurrent = StaveRecord(*m_pScore, kWorkCursor, partner)->m_rcBox;
    }
    SelectStaff(home);
}

void CDragTracker::MoveItemTo(const DragItem& item, bool current, LRect& rect)
{
    VovObject* record = StaveRecord(*m_pScore, kShapeRow, item.m_nPosition);
    if (record == nullptr)
        return;
    // Only chords are collected: their records move with what hangs on them.
    const SRect& target = current ? item.m_rcCurrent : item.m_rcPress;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record);
    if (!IsChordTag(bytes))
        return;
    MoveChordBy(*m_pScore, kShapeRow, item.m_nPosition, target.left - record->m_rcBox.left, 0, rect);
    // A grace chord is never joined across staves.
    if (!IsTag(bytes, "vrte"))
        return;
    const int partner = FindPartnerChord(*m_pScore, kShapeRow, item.m_nPosition);
    if (partner < 0)
        return;
    const SRect& partnerTarget = current ? item.m_rcPartnerCurrent : item.m_rcPartnerPress;
    const int left = StaveRecord(*m_pScore, kWorkCursor, partner)->m_rcBox.left;
    MoveChordBy(*m_pScore, kWorkCursor, partner, partnerTarget.left - left, 0, rect);
}

void CDragTracker::RestoreBoxes(bool current, LRect& rect)
{
    const int home = GetStaveIndex(m_pScore->GetContext(), kShapeRow);
    for (const DragItem& item : m_items) {
        SelectStaff(item.m_nStaff);
        MoveItemTo(item, current, rect);
    }
    SelectStaff(home);
}

bool CDragTracker::Move(CScore& score, int x, int y, LRect* rect, const CScaleRatio* ratio)
{
    if (x == m_nLastX || !HoldsItems())
        return false;
    const CScoreInUse use(m_pScore, score);
    const CCursorKeep keepWork(score, kWorkCursor);
    ScoreContext* context = score.GetContext();
    const int home = GetStaveIndex(context, kShapeRow);
    RefreshBoxes();
    LRect scratch{};
    LRect& out = rect != nullptr ? *rect : scratch;
    ShapeState& shape = score.Interaction().Shape();
    bool refused = false;
    int metricsStaff = -1;
    CStaffMetrics metrics;
    for (const int n : x < m_nLastX ? m_orderLeft : m_orderRight) {
        const DragItem& item = m_items[n];
        SelectStaff(item.m_nStaff);
        if (metricsStaff != item.m_nStaff) {
            metrics = StaffMetricsOf(context, kShapeRow, ratio);
            metricsStaff = item.m_nStaff;
        }
        shape.m_nState = kShapeWhole;
        shape.m_nLastX = m_nLastX;
        shape.m_nLastY = m_nLastY;
        shape.m_nHeldObject = item.m_nPosition;
        shape.m_nKind = item.m_nKind;
        const SRect& press = item.m_rcPress;
        StoreHeldBox(shape, {press.left, press.top, press.right, press.bottom});
        LRect step{};
        bool clamped = false;
        {
            const CCursorKeep keepRow(score, kShapeRow);
            ShapeDrag(score, x, y, step, metrics, clamped);
        }
        refused = refused || clamped;
        JoinRect(out, step);
    }
    // A chord held back by its neighbours would leave the chords moved by
    // different amounts: every one goes back to where this move found it.
    if (refused) {
        RestoreBoxes(true, out);
    } else {
        m_nLastX = x;
        m_nLastY = y;
    }
    shape.m_nHeldObject = -1;
    SelectStaff(home);
    return true;
}

// The n-th marked chord of cursor 0's stave, counted from 1 in stream order;
// a partner carried by a chord of another stave does not count. Settling
// moves records, so an item is found again by its ordinal: chords never
// pass one another. -1 when there are fewer. The work cursor is left where
// the last partner lookup put it.
int CDragTracker::FindNthMarkedChord(int n)
{
    int count = 0;
    int found = -1;
    ForEachStaveRecord(*m_pScore, kShapeRow, [&](int at, std::uint8_t* record) {
        if (IsTag(record, "send"))
            return false;
        if (!isMarked(record) || !IsChordTag(record) || isCarriedPartner(*m_pScore, at, record))
            return true;
        if (++count != n)
            return true;
        found = at;
        return false;
    });
    return found;
}

void CDragTracker::Drop(CScore& score, int x, LRect* rect, const CScaleRatio* ratio)
{
    if (!HoldsItems())
        return;
    const CScoreInUse use(m_pScore, score);
    const CCursorKeep keepWork(score, kWorkCursor);
    LRect scratch{};
    LRect& out = rect != nullptr ? *rect : scratch;
    RefreshBoxes();
    RestoreBoxes(false, out);
    ScoreContext* context = score.GetContext();
    const int home = GetStaveIndex(context, kShapeRow);

    // Each staff's ordinal of its next chord: counted up from the first when
    // moving left, down from the last when moving right.
    const bool left = x < m_nDownX;
    std::vector<int> counts(m_nMaxStaff - m_nMinStaff + 1, left ? 1 : 0);
    if (!left)
        for (const DragItem& item : m_items)
            ++counts[item.m_nStaff - m_nMinStaff];
    ShapeState& shape = score.Interaction().Shape();
    ToolViewExtras extras;
    extras.pRatio = ratio;
    for (const int n : left ? m_orderLeft : m_orderRight) {
        DragItem item = m_items[n];
        SelectStaff(item.m_nStaff);
        JoinRect(out, pageBox(score, item.m_rcPress));
        int& count = counts[item.m_nStaff - m_nMinStaff];
        // The chord is found before it is moved: an offset taken at the
        // press may no longer name it once others of its stave settled.
        const int found = FindNthMarkedChord(count);
        if (found >= 0) {
            item.m_nPosition = found;
            MoveItemTo(item, true, out);
        }
        shape.m_nState = kShapeWhole;
        shape.m_nKind = item.m_nKind;
        shape.m_nHeldObject = found;
        {
            const CCursorKeep keepRow(score, kShapeRow);
            LRect step{};
            FinishShapeDrag(score, 1, step, extras);
            JoinRect(out, step);
        }
        count += left ? 1 : -1;
    }
    shape.m_nHeldObject = -1;
    shape.m_nState = kShapeArmed;
    // Settling may lay out ties, slurs and beams anywhere in the system.
    if (const ScoreCursor* row = GetScoreCursor(context, kShapeRow);
        row != nullptr && row->m_pSystem != nullptr)
        JoinRect(out, SystemPageRect(*row->m_pSystem));
    Reset();
    m_Edit.Close(true);
    SelectStaff(home);
}
