#pragma once
// The drags of what stands beside the notes rather than in a record's box,
// in Edit Shape mode or with the note sub-mode: CLyricLineDrag moves the
// lyric line of a staff (its distance below the staff's top, the lyric word
// of the stave header); CTitleDrag moves the title block at the head of a
// score part's first page (the score part's header top). Each drag is one
// undoable edit, of the staff or of the whole score.

#include "geometry/staff_metrics.h"
#include "platform/rect.h"
#include "store/gesture_edit.h"

class CScore;

// The title block is this high (document units): a press must land in it,
// and its top stays this far above the page's bottom.
inline constexpr int kTitleBlockHeight = 200;

class CLyricLineDrag
{
public:
    void Reset();
    int Begin(CScore& score, SPoint point, bool leftButton);
    // 1 when the lyric word changed (the view repaints everything).
    int Move(SPoint point);
    // 1 when the drag was active and moved the line, else 0.
    int End();
    bool IsActive() const { return m_bActive; }

    // The lyric offset of cursor 0's staff: its stave header's word; when
    // that is 0, half the distance to the next staff's top, or the staff's
    // height + 20 on a last staff. 0 without a score or a staff.
    static int GetLyricOffset(CScore* score, const CStaffMetrics& metrics);

private:
    CScore* m_pScore = nullptr;
    CStaffMetrics m_Metrics;
    int m_nOffset = 0;
    SPoint m_ptPress{0, 0};
    bool m_bActive = false;
    bool m_bMoved = false;
    // The staff's edit, open from the press to the release.
    CGestureEdit m_Edit;
};

class CTitleDrag
{
public:
    void Reset();
    int Begin(CScore& score, SPoint point, bool leftButton);
    // 1 when the header top changed.
    int Move(SPoint point);
    int End();
    bool IsActive() const { return m_nStartTop > kNoTitleDrag; }

private:
    static constexpr int kNoTitleDrag = -0x8000;
    CScore* m_pScore = nullptr;
    int m_nStartTop = kNoTitleDrag;
    SPoint m_ptPress{0, 0};
    int m_nPageHeight = 0;
    bool m_bMoved = false;
    // The score's edit, open from the press to the release.
    CGestureEdit m_Edit;
};
