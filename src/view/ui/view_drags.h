#pragma once
// IViewDrags: the drags a score view keeps a record of, from the press that
// begins one to its release. Each view owns its own (made by the view-edit
// seams, view_edit_seams.h) and lets it go with itself, while its score is
// still whole: a drag of one window never sees the presses of another, and
// a drag whose window goes before its release ends with the window. Every
// default does nothing: a drag does not begin.

#include "platform/rect.h"

class CScore;

// The drags the view keeps a record of, one per kind.
enum class ViewDrag {
    Change,       // marked notes moved in Change mode
    ChordDiagram, // a chord diagram moved
    Text,         // a text object moved
    LyricLine,    // a lyric line moved up or down
    TitleArea,    // the titles above the first system moved
};

// Every kind, in the order the view keeps them.
inline constexpr ViewDrag kViewDrags[] = {ViewDrag::Change, ViewDrag::ChordDiagram, ViewDrag::Text,
                                          ViewDrag::LyricLine, ViewDrag::TitleArea};

class IViewDrags
{
public:
    virtual ~IViewDrags() = default;

    // 1 when the drag took the press at the point (score or edit point, by
    // the kind), 0 otherwise. `keyFlags` are the press event's button and
    // key bits (MK_LBUTTON, ...): only a left-button press drags.
    virtual int BeginDrag(ViewDrag, CScore&, SPoint /*score*/, SPoint /*edit*/, int /*keyFlags*/)
    {
        return 0;
    }
    virtual bool IsDragActive(ViewDrag) const { return false; }
    // 1 when it moved; `redraw` the area (page units).
    virtual int MoveDrag(ViewDrag, CScore&, SPoint /*point*/, LRect& /*redraw*/) { return 0; }
    // The Change-mode drag answers 0 when marked notes moved, 1 for a press
    // that moved none, -1 when it was not active; the others 1 when they
    // were active and changed the score, else 0.
    virtual int EndDrag(ViewDrag kind, CScore&)
    {
        return kind == ViewDrag::Change ? -1 : 0;
    }
};
