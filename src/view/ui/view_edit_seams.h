#pragma once
// The editing the score view's mouse and keys reach in other parts of the
// editor: the drags of the view's tracking records, the articulation tool,
// the lyric typing, the paste at a click, and the marking of the notes a
// span tool joins. The program installs its own (app/program_view_edits.h).
// Every default does nothing (a drag does not begin, a tool changes
// nothing), so a press that reaches one goes on as though nothing were
// there.

#include "platform/rect.h"
#include "platform/service_slot.h"
#include "vovdoc/selection_change.h"

class CEMFDoc;
class CScore;

// The drags the view keeps a record of, one per kind.
enum class ViewDrag {
    Change,       // marked notes moved in Change mode
    ChordDiagram, // a chord diagram moved
    Text,         // a text object moved
    LyricLine,    // a lyric line moved up or down
    TitleArea,    // the titles above the first system moved
};

class IViewEditSeams
{
public:
    virtual ~IViewEditSeams() = default;

    // ---- Tracking records --------------------------------------------------------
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

    // ---- Clicks ---------------------------------------------------------------------
    // The articulation tool at the edit point; 1 when it changed the score.
    virtual int ApplyArticulation(CScore&, SPoint /*edit*/) { return 0; }
    // With the marking key held, a span tool's click marks or unmarks the
    // note under the edit point: -1 no note there, 2 a further note became
    // marked (`rect` the span to insert over, page units), otherwise the
    // area to repaint in `rect`.
    virtual int MarkSpanNote(CScore&, SPoint /*edit*/, LRect& /*rect*/) { return -1; }
    // The clipboard's score selection pasted at the score point: 1 the view
    // repaints its area, 3 and 5 the score was laid out again; 0 nothing.
    virtual SelectionChange PasteAtClick(CEMFDoc&, SPoint /*score*/, bool /*replace*/)
    {
        return kDeletedNothing;
    }

    // ---- Lyric typing ---------------------------------------------------------------
    // A key (`isChar` 0) or character (1) for the lyric being typed, with
    // the modifiers held (kModShift, kModControl): 1 when the lyric typing
    // took it.
    virtual int OnLyricKey(CScore&, int /*key*/, int /*isChar*/, unsigned /*modifiers*/)
    {
        return 0;
    }
    // The lyric of the edited record laid out again after the editor took a key.
    virtual void UpdateLyricLayout(CScore&, int /*record*/) {}
};

// The seams in use: the installed ones, or the defaults.
IViewEditSeams& ViewEditSeams();
// Installs `seams` (null: the defaults); returns the previous ones.
IViewEditSeams* SetViewEditSeams(IViewEditSeams* seams);
platform::CServiceSlot<IViewEditSeams*>& ViewEditSeamsSlot();
