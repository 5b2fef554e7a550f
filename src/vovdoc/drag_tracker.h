#pragma once
// CDragTracker: the drag of every marked chord of a system at once in Edit
// Shape mode, a member of the score object. A press collects the chords, each
// mouse move moves them all sideways through the single-object drag step, and
// the release settles each into its place in its staff's stream; the whole
// drag is one undoable edit of the system.
//
// The operations drive Edit Shape's drag step and its release, and are
// defined with them in the tools library (src/notation_tools/drag_tracker.cpp,
// drag_orders.cpp): a caller of them links orvanta_tools.

#include "platform/rect.h"
#include "store/gesture_edit.h"
#include "store/srect.h"

#include <climits>
#include <vector>

class CScore;
class CScaleRatio;

// A chord by its staff in the system and its record's offset there.
struct ChordKey {
    int m_nStaff = 0;
    int m_nPosition = 0;

    bool operator==(const ChordKey&) const = default;
};

// A chord collected to be dragged with the others marked in its system: its
// box and its partner's (a chord a cross-staff arpeggio joins to it) at the
// press and before the current step, all in staff coordinates.
struct DragItem {
    int m_nStaff = 0;
    // The record's offset at the press; -1 for a record that is not a chord.
    int m_nPosition = -1;
    SRect m_rcPress{};
    SRect m_rcPartnerPress{};
    SRect m_rcCurrent{};
    SRect m_rcPartnerCurrent{};
    // 16400 for a chord or grace chord, else -1.
    int m_nKind = -1;
};

class CDragTracker
{
public:
    // At the press (page point, document units): collects every marked chord
    // of cursor 0's system and opens the system's undoable edit, which stays
    // open until the drop. True when a chord was collected; otherwise the
    // edit is rolled back at once. `rect` (when given) takes the chords'
    // boxes in page coordinates.
    bool Begin(CScore& score, int x, int y, LRect* rect);
    // At a mouse move while items are held: moves every chord by x - the last
    // x, or none of them when one is held back by its neighbours. False when
    // x is the last x or nothing is held (nothing done). `rect` takes the
    // area to repaint.
    bool Move(CScore& score, int x, int y, LRect* rect, const CScaleRatio* ratio);
    // At the release (page x): settles every chord, at its dragged place,
    // into its place in its staff's stream, commits the edit and empties the
    // tracker; nothing when nothing is held. `rect` takes the area to
    // repaint: the system, whose ties, slurs and beams settling may lay out
    // again.
    void Drop(CScore& score, int x, LRect* rect, const CScaleRatio* ratio);
    // Empties the tracker: no items, no partners, no orders. An edit still
    // open stays open for the drop.
    void Reset();
    // Ends a drag that will see no drop (its view goes): the chords stay
    // where the moves left them, the tracker holds none, and the edit
    // commits what the moves did.
    void Abandon()
    {
        m_items.clear();
        m_Edit.Close(true);
    }

    // The view drags the marked chords exactly while the tracker holds items.
    bool HoldsItems() const { return !m_items.empty(); }

    const std::vector<DragItem>& Items() const { return m_items; }
    const std::vector<int>& OrderLeft() const { return m_orderLeft; }
    const std::vector<int>& OrderRight() const { return m_orderRight; }
    int MinStaff() const { return m_nMinStaff; }
    int MaxStaff() const { return m_nMaxStaff; }

private:
    void RefreshBoxes();
    void RestoreBoxes(bool current, LRect& rect);
    void MoveItemTo(const DragItem& item, bool current, LRect& rect);
    int FindNthMarkedChord(int n);
    bool HasPartner(const ChordKey& key) const;
    void ComputeStaffRange();
    void BuildOrders();
    void SelectStaff(int staff);

    // The keys of the partner chords already covered by a collected chord.
    std::vector<ChordKey> m_partners;
    int m_nMinStaff = INT_MAX;
    int m_nMaxStaff = INT_MIN;
    // The last point the chords were moved to, and the press point.
    int m_nLastX = 0;
    int m_nLastY = 0;
    int m_nDownX = 0;
    int m_nDownY = 0;
    // Item indices in the order of a move to the left and to the right.
    std::vector<int> m_orderLeft;
    std::vector<int> m_orderRight;
    std::vector<DragItem> m_items;
    // The score worked on, only while an operation runs.
    CScore* m_pScore = nullptr;
    // The system's edit, open from the press to the drop.
    CGestureEdit m_Edit;
};
