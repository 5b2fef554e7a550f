#pragma once
// The Change-mode drags (with the note sub-mode) of one record's box up or
// down: CTextDrag moves one record of a fixed tag (the view gives "text"),
// CChordDiagramDrag a chord diagram ("guch") and with it the other marked
// chord diagrams of its staff. Each drag is one undoable edit of the staff,
// left without a trace when the release finds nothing moved.

#include "geometry/staff_metrics.h"
#include "platform/rect.h"
#include "store/gesture_edit.h"

#include <cstdint>

class CScore;

class CRecordBoxDrag
{
public:
    // 1 when a record of the tag is under the page point and the drag began.
    int Begin(CScore& score, SPoint point, bool leftButton);
    // 1 when the record moved (RepaintRect grew), else 0.
    int Move(SPoint point);
    // 1 when the drag was active and moved its records (committed as one
    // edit), else 0 (nothing changed, no edit left behind).
    int End();

    bool IsActive() const { return m_bActive; }
    SPoint PressPoint() const { return m_ptPress; }
    const LRect& RepaintRect() const { return m_rcRepaint; }
    int Position() const { return m_nPosition; }

protected:
    explicit CRecordBoxDrag(std::uint32_t tag) : m_dwTag(tag) {}
    void clear();
    // The other records that move with the dragged one by `step`.
    virtual void moveFollowers(int /*step*/) {}
    // Moves the box of the record at the offset of cursor 0's staff down
    // by `step` and unites its page rectangle into the repaint rectangle.
    void moveRecord(int offset, int step);

    CScore* m_pScore = nullptr;
    CStaffMetrics m_Metrics;
    int m_nStartTop = 0;
    int m_nPosition = 0;
    SPoint m_ptPress{0, 0};
    LRect m_rcRepaint{};
    std::uint32_t m_dwTag;
    bool m_bActive = false;
    bool m_bMoved = false;
    // The staff's edit, open from the press to the release.
    CGestureEdit m_Edit;
};

class CTextDrag : public CRecordBoxDrag
{
public:
    CTextDrag();
    // Clears the record and keeps `tag` as the kind it drags.
    void Reset(std::uint32_t tag);
    std::uint32_t Tag() const { return m_dwTag; }
};

class CChordDiagramDrag : public CRecordBoxDrag
{
public:
    CChordDiagramDrag();
    void Reset() { clear(); }

private:
    void moveFollowers(int step) override;
};
