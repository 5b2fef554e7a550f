#pragma once
// CProgramViewDrags: the drag records of one score view as the program
// makes them: a rest, a note head or the marked notes of a system; a chord
// diagram; a text; a lyric line; the title block. The view owns it (made
// through CProgramViewEdits::MakeViewDrags) and lets it go while its score
// is still whole: a drag under way then ends as its release would have
// ended it, so that the edit it opened on the score is closed once and
// never on a score that is gone.

#include "editing/box_drags.h"
#include "editing/header_drags.h"
#include "editing/note_drag.h"
#include "view/ui/view_drags.h"

class CProgramViewDrags final : public IViewDrags
{
public:
    CProgramViewDrags();
    ~CProgramViewDrags() override;
    CProgramViewDrags(const CProgramViewDrags&) = delete;
    CProgramViewDrags& operator=(const CProgramViewDrags&) = delete;

    // A press that begins a drag of a kind still under way (its release
    // went to another window) first ends that one as its release would.
    int BeginDrag(ViewDrag kind, CScore& score, SPoint scorePoint, SPoint edit,
                  int keyFlags) override;
    bool IsDragActive(ViewDrag kind) const override;
    int MoveDrag(ViewDrag kind, CScore& score, SPoint point, LRect& redraw) override;
    int EndDrag(ViewDrag kind, CScore& score) override;

    const CNoteDrag& NoteDrag() const { return m_noteDrag; }

private:
    int endDrag(ViewDrag kind);

    CNoteDrag m_noteDrag;
    CChordDiagramDrag m_chordDiagramDrag;
    CTextDrag m_textDrag;
    CLyricLineDrag m_lyricLineDrag;
    CTitleDrag m_titleDrag;
};
