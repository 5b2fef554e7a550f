/*
 * Routes each view drag to one of five drag records, chosen by its ViewDrag kind. A press comes in
 * through BeginDrag, the moves through MoveDrag and the release through EndDrag; what has to last
 * between these calls is kept in the records. BeginDrag and the destructor share endDrag with the
 * release, so a drag is closed the same way whichever of them ends it.
 */
#include "app/program_view_drags.h"

#include "store/obj_cursor.h"
#include "view/ui/emf_view.h"

namespace
{

bool LeftButton(int keyFlags)
{
    return (keyFlags & MK_LBUTTON) != 0;
}

} // namespace

CProgramViewDrags::CProgramViewDrags()
{
    m_noteDrag.Reset();
    m_chordDiagramDrag.Reset();
    m_textDrag.Reset(ObjTag("text"));
    m_lyricLineDrag.Reset();
    m_titleDrag.Reset();
}

CProgramViewDrags::~CProgramViewDrags()
{
    // Ends the kinds without asking which are active, so End has to accept a record with no drag
    // under way.
    for (const ViewDrag kind : kViewDrags)
        endDrag(kind);
}

int CProgramViewDrags::BeginDrag(ViewDrag kind, CScore& score, SPoint scorePoint, SPoint edit,
                                 int keyFlags)
{
    // Just the same kind is ended; a drag of another kind stays open.
    endDrag(kind);
    const bool left = LeftButton(keyFlags);
    switch (kind) {
    case ViewDrag::Change:
        return m_noteDrag.Begin(score, edit, left);
    case ViewDrag::ChordDiagram:
        return m_chordDiagramDrag.Begin(score, edit, left);
    case ViewDrag::Text:
        return m_textDrag.Begin(score, edit, left);
    case ViewDrag::LyricLine:
        return m_lyricLineDrag.Begin(score, edit, left);
    case ViewDrag::TitleArea:
        // The title block works from the score point, the other four from the edit point.
        return m_titleDrag.Begin(score, scorePoint, left);
    }
    return 0;
}

bool CProgramViewDrags::IsDragActive(ViewDrag kind) const
{
    switch (kind) {
    case ViewDrag::Change:
        return m_noteDrag.IsActive();
    case ViewDrag::ChordDiagram:
        return m_chordDiagramDrag.IsActive();
    case ViewDrag::Text:
        return m_textDrag.IsActive();
    case ViewDrag::LyricLine:
        return m_lyricLineDrag.IsActive();
    case ViewDrag::TitleArea:
        return m_titleDrag.IsActive();
    }
    return false;
}

// The note, chord diagram and text drags fill redraw, read after Move has run. For a lyric line or
// the title block it stays as the caller passed it.
int CProgramViewDrags::MoveDrag(ViewDrag kind, CScore&, SPoint point, LRect& redraw)
{
    switch (kind) {
    case ViewDrag::Change: {
        const int moved = m_noteDrag.Move(point);
        redraw = m_noteDrag.RepaintRect();
        return moved;
    }
    case ViewDrag::ChordDiagram: {
        const int moved = m_chordDiagramDrag.Move(point);
        redraw = m_chordDiagramDrag.RepaintRect();
        return moved;
    }
    case ViewDrag::Text: {
        const int moved = m_textDrag.Move(point);
        redraw = m_textDrag.RepaintRect();
        return moved;
    }
    case ViewDrag::LyricLine:
        return m_lyricLineDrag.Move(point);
    case ViewDrag::TitleArea:
        return m_titleDrag.Move(point);
    }
    return 0;
}

int CProgramViewDrags::EndDrag(ViewDrag kind, CScore&)
{
    return endDrag(kind);
}

int CProgramViewDrags::endDrag(ViewDrag kind)
{
    switch (kind) {
    case ViewDrag::Change:
        return m_noteDrag.End();
    case ViewDrag::ChordDiagram:
        return m_chordDiagramDrag.End();
    case ViewDrag::Text:
        return m_textDrag.End();
    case ViewDrag::LyricLine:
        return m_lyricLineDrag.End();
    case ViewDrag::TitleArea:
        return m_titleDrag.End();
    }
    return 0;
}
