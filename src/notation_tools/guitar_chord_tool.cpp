// The guitar chord tool on cursor 0's stave.

#include "notation_tools/guitar_chord_tool.h"

#include "editing/edit_mode.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/midi_link.h"
#include "store/obj_cursor.h"
#include "store/records/mark_records.h"
#include "store/vov_object.h"
#include "notation_tools/sign_tool_support.h"
#include "notation_tools/tool_edit.h"
#include "vovdoc/score_object.h"

#include <cstring>

using namespace tool_edit;

namespace
{

// The redraw scope of every chord diagram change: its chord's measure may
// be laid out anew.
constexpr int kScope = 4;

std::uint32_t diagramTag()
{
    return TagValue("guch");
}

// The diagram under the page point; -1 when none.
int diagramAt(CScore& score, SPoint page)
{
    return CObjCursor(&score, 0, -1).FindChordDiagramAt(page.x, page.y);
}

ChordDiagramRecord& diagramRecord(CScore& score, int offset)
{
    return *reinterpret_cast<ChordDiagramRecord*>(StaveBytes(score, 0, offset));
}

void refreshMeasure(CScore& score, int offset)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(score.GetContext(), 0, offset);
}

// The chord symbol of the diagram under the page point through its dialog;
// the edited diagram becomes the next one inserted. The dialog edits a copy:
// while it waits for the user the program goes on, and the stave may move
// or change under it. The copy goes back into the diagram found under the
// point once the dialog is done, none when none is there any more.
int editSymbol(CScore& score, SPoint page, IChordDiagramDialogs& dialogs)
{
    ChordDiagramRecord edited = diagramRecord(score, diagramAt(score, page));
    if (!dialogs.EditChordSymbol(edited))
        return 0;
    const int offset = diagramAt(score, page);
    if (offset < 0 || !HasTag(StaveBytes(score, 0, offset), "guch"))
        return 0;
    // The record keeps its own header: the dialog edits the chord.
    ChordDiagramRecord& diagram = diagramRecord(score, offset);
    diagram.m_Chord = edited.m_Chord;
    score.SetDefaultChord(diagram);
    refreshMeasure(score, offset);
    return kScope;
}

// A new diagram from the dialog, started from the last one, at the point.
int insertDiagram(CScore& score, SPoint page, IChordDiagramDialogs& dialogs)
{
    ChordDiagramRecord chosen = score.DefaultChord();
    if (!dialogs.EditChordDiagram(chosen))
        return 0;
    const int offset =
        CObjCursor(&score, 0, -1)
            .InsertAt({page.x, page.y, page.x, page.y}, diagramTag(), sizeof(ChordDiagramRecord));
    if (offset < 0 || !HasTag(StaveBytes(score, 0, offset), "guch"))
        return 0;
    // The record keeps its own header; the dialog gives what follows it.
    auto* bytes = reinterpret_cast<std::uint8_t*>(&diagramRecord(score, offset));
    std::memcpy(bytes + sizeof(VovObject),
                reinterpret_cast<const std::uint8_t*>(&chosen) + sizeof(VovObject),
                sizeof(ChordDiagramRecord) - sizeof(VovObject));
    HideWhileEditingHidden(score, offset);
    PlaceChordDiagram(score, 0, offset, page.x, false, true);
    score.SetDefaultChord(diagramRecord(score, offset));
    refreshMeasure(score, offset);
    return kScope;
}

int editDiagram(CScore& score, SPoint page, IChordDiagramDialogs* dialogs)
{
    const std::uint32_t mode = ToolMode();
    if ((mode == kModeInsert || mode == kModeChange) && dialogs == nullptr)
        return 0;
    switch (mode) {
    case kModeInsert:
        return diagramAt(score, page) >= 0 ? editSymbol(score, page, *dialogs)
                                           : insertDiagram(score, page, *dialogs);
    case kModeChange:
        return diagramAt(score, page) >= 0 ? editSymbol(score, page, *dialogs) : 0;
    case kModeDeleteGroup:
        if (CObjCursor(&score, 0, -1).DeleteAt(page.x, page.y, diagramTag()) == 0)
            return 0;
        RefreshMidiFromCursor0(score);
        return kScope;
    case kModeEditShape:
        return sign_tools::SortHeldIntoRow(score) ? kScope : 0;
    default:
        return 0;
    }
}

} // namespace

int OnGuitarChordTool(CScore& score, SPoint page, IChordDiagramDialogs* dialogs)
{
    return InStaveEdit(score, [&] { return editDiagram(score, page, dialogs); });
}
