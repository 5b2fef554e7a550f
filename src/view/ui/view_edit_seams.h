#pragma once
// The editing the score view's mouse and keys reach in other parts of the
// editor: the view's drag records (made here, one set per view, owned by
// the view: view_drags.h), the articulation tool, the lyric typing, the
// paste at a click, and the marking of the notes a span tool joins. The
// program installs its own (app/program_view_edits.h). Every default does
// nothing (a drag does not begin, a tool changes nothing), so a press that
// reaches one goes on as though nothing were there.

#include "platform/rect.h"
#include "platform/service_slot.h"
#include "view/ui/view_drags.h"
#include "vovdoc/selection_change.h"

#include <memory>

class CEMFDoc;
class CScore;

class IViewEditSeams
{
public:
    virtual ~IViewEditSeams() = default;

    // ---- Drag records -------------------------------------------------------------
    // The drag records of one new view, which owns them.
    virtual std::unique_ptr<IViewDrags> MakeViewDrags() const
    {
        return std::make_unique<IViewDrags>();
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
